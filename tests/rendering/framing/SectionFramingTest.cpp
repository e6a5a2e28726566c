/*
 * Checks how a document body is cut into sections and what each section then carries: page
 * geometry, whether it starts a new page, headers and footers, and note separators. The tests
 * build WordprocessingML as strings, hand them to frame_document through PackageParts, and read
 * the result from framed.sections. In that markup a section's properties come at its end, in the
 * paragraph that closes it or, for the last section, directly in the body. Markup lengths are
 * twips and framed ones are units of 16 twips, so 1440 becomes 90. The tests share no state, and a
 * section's index follows document order.
 */
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The paragraph has no run, so it reads as empty text and shows up as "[]" in texts_of. It belongs
// to the section it closes, and the properties passed in describe that section, not the one after
// it.
std::string section_break(std::string const& properties)
{
    return "<w:p><w:pPr><w:sectPr>" + properties + "</w:sectPr></w:pPr></w:p>";
}

// Brackets keep paragraph boundaries visible: "a" and "b" give "[a][b]", where one paragraph "ab"
// would give "[ab]", and an empty paragraph still leaves "[]". Paragraphs inside tables and groups
// are included, in document order.
std::string texts_of(std::vector<FramedBlock> const& blocks)
{
    std::string texts;
    for (auto const* paragraph : paragraphs_of(blocks))
        texts.append("[").append(paragraph_text(*paragraph)).append("]");
    return texts;
}

}

TEST(SectionFraming, WholeBodyInOneSectionWithoutBreaks)
{
    auto stages = frame_document(PackageParts { run_paragraph("a") + run_paragraph("b") });
    // ASSERT rather than EXPECT, because a wrong count must end the test before the section is
    // indexed.
    ASSERT_EQ(stages.framed.sections.size(), 1u);
    EXPECT_EQ(texts_of(stages.framed.sections[0].body), "[a][b]");
    auto const& geometry = stages.framed.sections[0].geometry;
    // These are the values a section gets when the markup gives no properties at all. The divisor
    // is a float on purpose: 11906 / 16 in integers would be 744, not 744.125.
    EXPECT_FLOAT_EQ(geometry.page_width, 11906 / 16.0f);
    EXPECT_FLOAT_EQ(geometry.content.y0, 90);
    EXPECT_FLOAT_EQ(geometry.header_distance, 708 / 16.0f);
}

TEST(SectionFraming, ABreakParagraphEndsItsSectionAndNestedBreaksEndNone)
{
    // The first break stands directly in the body and closes section 0 with its own page size. The
    // second sits in a table cell, where it must neither split the body nor change the page, so
    // "b", the table and "c" stay together.
    std::string body = run_paragraph("a") + section_break("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>") + run_paragraph("b")
        + "<w:tbl><w:tr><w:tc>" + section_break("<w:type w:val=\"continuous\"/>") + "</w:tc></w:tr></w:tbl>" + run_paragraph("c");
    auto stages = frame_document(PackageParts { body });
    ASSERT_EQ(stages.framed.sections.size(), 2u);
    EXPECT_EQ(texts_of(stages.framed.sections[0].body), "[a][]");
    EXPECT_EQ(stages.framed.sections[1].body.size(), 3u);
    // The middle "[]" is the break paragraph inside the cell, kept as ordinary empty content.
    EXPECT_EQ(texts_of(stages.framed.sections[1].body), "[b][][c]");
    EXPECT_FLOAT_EQ(stages.framed.sections[0].geometry.page_width, 12240 / 16.0f);
    // Section 1 has no properties of its own and falls back to the default width; it does not take
    // over the 12240 of the section before it.
    EXPECT_FLOAT_EQ(stages.framed.sections[1].geometry.page_width, 11906 / 16.0f);
    // The right text edge follows the section's own page: 12240 less the default right margin of
    // 1440 is 10800 twips, or 675 units.
    EXPECT_FLOAT_EQ(stages.framed.sections[0].body[0].as_paragraph()->x1, (12240 - 1440) / 16.0f);
}

TEST(SectionFraming, WhichSectionsStartANewPage)
{
    struct Case {
        char const* type;
        bool new_page;
    };
    // A missing type counts as nextPage. The last row is the exception to continuous: its page is
    // 16838 twips wide while the section before has the default 11906, and two page sizes cannot
    // share a page.
    Case const cases[] = {
        { "", true },
        { "<w:type w:val=\"nextPage\"/>", true },
        { "<w:type w:val=\"evenPage\"/>", true },
        { "<w:type w:val=\"oddPage\"/>", true },
        { "<w:type w:val=\"nextColumn\"/>", true },
        { "<w:type w:val=\"continuous\"/>", false },
        { "<w:type w:val=\"continuous\"/><w:pgSz w:w=\"16838\" w:h=\"11906\"/>", true },
    };
    for (auto const& c : cases) {
        // The empty break closes a first section with default properties, so the type under test
        // belongs to the second section, which is the one checked.
        auto stages = frame_document(PackageParts { section_break("") + run_paragraph("x") + "<w:sectPr>" + c.type + "</w:sectPr>" });
        ASSERT_EQ(stages.framed.sections.size(), 2u);
        EXPECT_EQ(stages.framed.sections[1].new_page, c.new_page) << c.type;
    }
}

TEST(SectionFraming, GutterGoesLeftOrTop)
{
    // All four margins are equal, so the side that grows shows where the gutter went: 1440 + 720 =
    // 2160 twips, or 135 units, against 90 for a side without it.
    std::string body = run_paragraph("x") + "<w:sectPr><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"720\"/></w:sectPr>";
    auto left = frame_document(PackageParts { body });
    EXPECT_FLOAT_EQ(left.framed.sections[0].geometry.content.x0, 135);
    EXPECT_FLOAT_EQ(left.framed.sections[0].geometry.content.y0, 90);
    PackageParts top { body };
    // The gutter's side is a document setting, not a section property, so the same body is framed
    // again with only the settings changed.
    top.settings = "<w:gutterAtTop/>";
    auto at_top = frame_document(top);
    EXPECT_FLOAT_EQ(at_top.framed.sections[0].geometry.content.x0, 90);
    EXPECT_FLOAT_EQ(at_top.framed.sections[0].geometry.content.y0, 135);
}

TEST(SectionFraming, HeadersAndFootersByReferenceWithInheritance)
{
    PackageParts parts;
    parts.headers = { { "rH1", run_paragraph("first header") }, { "rH2", run_paragraph("default header") } };
    parts.footers = { { "rF1", run_paragraph("first footer") } };
    parts.settings = "<w:evenAndOddHeaders/>";
    // The first section mixes good and bad references: rMissing names no part, and rH2 exists only
    // among the headers although a footer asks for it. The second section refers to a default
    // header and nothing else.
    parts.body = run_paragraph("one")
        + section_break("<w:headerReference w:type=\"default\" r:id=\"rMissing\"/><w:headerReference w:type=\"first\" r:id=\"rH1\"/>"
                        "<w:footerReference w:type=\"first\" r:id=\"rF1\"/><w:footerReference w:type=\"default\" r:id=\"rH2\"/><w:titlePg/>")
        + run_paragraph("two") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH2\"/></w:sectPr>";
    auto stages = frame_document(parts);
    ASSERT_EQ(stages.framed.sections.size(), 2u);
    EXPECT_TRUE(stages.framed.even_and_odd_headers);
    auto const& first = stages.framed.sections[0];
    EXPECT_TRUE(first.title_page);
    // The missing default header and the footer reference naming a header part are skipped
    // alone; the first-page header and footer stay.
    EXPECT_FALSE(first.header_default);
    ASSERT_TRUE(first.header_first);
    EXPECT_EQ(texts_of(*first.header_first), "[first header]");
    EXPECT_FALSE(first.footer_default);
    ASSERT_TRUE(first.footer_first);
    EXPECT_EQ(texts_of(*first.footer_first), "[first footer]");
    // The second section has its own default header and takes the first-page ones over.
    auto const& second = stages.framed.sections[1];
    // The title page flag is not inherited, unlike the first-page header and footer themselves:
    // the second section has no titlePg of its own.
    EXPECT_FALSE(second.title_page);
    ASSERT_TRUE(second.header_default);
    EXPECT_EQ(texts_of(*second.header_default), "[default header]");
    ASSERT_TRUE(second.header_first);
    // Slot 1 holds the first-page header's id. Only the first section refers to rH1, so the id is
    // carried over together with the content.
    EXPECT_EQ(second.header_ids[1], "rH1");
    ASSERT_TRUE(second.footer_first);
    // The evenAndOddHeaders setting alone creates no even header; no section refers to one.
    EXPECT_FALSE(second.header_even);
}

TEST(SectionFraming, NoteSeparators)
{
    PackageParts parts;
    parts.body = run_paragraph("x");
    parts.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                      "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>";
    auto stages = frame_document(parts);
    auto const& separator = stages.framed.sections[0].footnote_separator;
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->id, -1);
    EXPECT_TRUE(separator->separator);
    EXPECT_EQ(separator->blocks.size(), 1u);
    // Only the footnotes part was filled in, and its separator does not stand in for the endnotes'
    // one.
    EXPECT_FALSE(stages.framed.sections[0].endnote_separator);

    // With the formatting marks shown, the separator is its line alone: no paragraph mark.
    auto marked = frame_document(parts, true);
    ASSERT_TRUE(marked.framed.sections[0].footnote_separator);
    auto const separator_paragraphs = paragraphs_of(marked.framed.sections[0].footnote_separator->blocks);
    ASSERT_EQ(separator_paragraphs.size(), 1u);
    EXPECT_EQ(paragraph_text(*separator_paragraphs.front()), "");
    // The body paragraph does end in its mark, which proves that marks are on in this run and that
    // the empty separator text above is not just the result of leaving them off.
    EXPECT_EQ(paragraph_text(*body_paragraphs(marked.framed).front()), "x\u00B6");
}

// The separator is known by its w:type whatever its id (older files number it 0 and the
// continuation separator 1), or, untyped, by the id -1; a reference to any separator lays out
// no note text.
TEST(SectionFraming, NoteSeparatorsByTypeOrId)
{
    // An empty type leaves the w:type attribute out altogether, which is how the untyped notes in
    // the cases are made.
    auto note = [](char const* type, int id, char const* text) {
        std::string attributes = type[0] ? std::string(" w:type=\"") + type + "\"" : std::string();
        return "<w:footnote" + attributes + " w:id=\"" + std::to_string(id) + "\">" + run_paragraph(text) + "</w:footnote>";
    };
    auto reference = [](int id) { return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; };
    struct Case {
        char const* name;
        std::string notes;
        std::string references;
        // The separator's text; empty for none.
        char const* separator;
        // The texts of the notes laid out under the body's paragraph.
        char const* body_notes;
    };
    Case const cases[] = {
        { "Word's ids", note("separator", -1, "sep") + note("continuationSeparator", 0, "cont") + note("", 1, "one"), reference(1), "[sep]", "[one]" },
        { "older ids", note("separator", 0, "sep") + note("continuationSeparator", 1, "cont") + note("", 2, "two"), reference(2), "[sep]", "[two]" },
        { "untyped -1", note("", -1, "sep") + note("continuationSeparator", 0, "cont") + note("normal", 1, "one"), reference(1), "[sep]", "[one]" },
        { "references to separators", note("separator", 0, "sep") + note("continuationSeparator", 1, "cont") + note("", -1, "untyped") + note("", 2, "two"),
            reference(0) + reference(1) + reference(-1) + reference(2), "[sep]", "[two]" },
        { "no separator", note("continuationSeparator", 0, "cont") + note("", 1, "one"), reference(0) + reference(1), "", "[one]" },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        // One paragraph holds all the references, so every note laid out hangs on the single body
        // paragraph checked below.
        parts.body = "<w:p>" + c.references + "</w:p>";
        parts.footnotes = c.notes;
        auto stages = frame_document(parts);
        auto const& separator = stages.framed.sections[0].footnote_separator;
        EXPECT_EQ(separator ? texts_of(separator->blocks) : std::string(), c.separator) << c.name;
        auto const paragraphs = body_paragraphs(stages.framed);
        ASSERT_EQ(paragraphs.size(), 1u) << c.name;
        std::string notes;
        for (auto const& framed : paragraphs.front()->footnotes()) {
            EXPECT_FALSE(framed.separator) << c.name;
            notes += texts_of(framed.blocks);
        }
        EXPECT_EQ(notes, c.body_notes) << c.name;
    }
}

TEST(SectionFraming, EveryTopLevelElementGivesOneBlock)
{
    // Six elements stand at the top level. The bookmark and the graphicData have nothing to lay
    // out but still give an Empty block, so block positions match element positions.
    std::string body = run_paragraph("a") + "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
        + "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc>" + run_paragraph("cell") + "</w:tc></w:tr></w:tbl>"
        + "<w:sdt><w:sdtPr/><w:sdtContent>" + run_paragraph("control") + "</w:sdtContent></w:sdt>"
        + "<a:graphicData uri=\"x\"/><w:customXml w:element=\"c\">" + run_paragraph("custom") + "</w:customXml>";
    auto stages = frame_document(PackageParts { body });
    auto const& blocks = stages.framed.sections[0].body;
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[0].kind, FramedBlockKind::Paragraph);
    EXPECT_EQ(blocks[1].kind, FramedBlockKind::Empty);
    EXPECT_EQ(blocks[2].kind, FramedBlockKind::Table);
    EXPECT_EQ(blocks[3].kind, FramedBlockKind::Group);
    EXPECT_EQ(blocks[4].kind, FramedBlockKind::Empty);
    EXPECT_EQ(blocks[5].kind, FramedBlockKind::Group);
    // The text is gathered through the table and both groups, while the Empty blocks add nothing,
    // not even "[]".
    EXPECT_EQ(texts_of(blocks), "[a][cell][control][custom]");
}

TEST(SectionFraming, ShiftsMoveBoxesAndEverythingInThem)
{
    auto stages = frame_document(PackageParts { "<w:tbl><w:tr><w:tc>" + run_paragraph("cell") + "</w:tc></w:tr></w:tbl>" });
    // A copy of the table block, so that the shifts have something of their own to change.
    FramedBlock table = stages.framed.sections[0].body[0];
    table.shift_left(10);
    // Each shift moves one edge by a signed distance: the left goes from 90 to 100, the right from
    // 654.125 to 649.125. The table gets narrower rather than moving as a whole.
    table.shift_right(-5);
    EXPECT_FLOAT_EQ(table.as_box()->x0, 100);
    // The cell's text within its default margins of 108 twips each side, moved with it.
    auto const* paragraph = paragraphs_of(std::span(&table, 1)).front();
    EXPECT_FLOAT_EQ(paragraph->x0, 100 + 108 / 16.0f);
    // The cell's right margin is 6.75 units, so the paragraph ends at 649.125 - 6.75 = 642.375,
    // having followed the table's right edge.
    EXPECT_FLOAT_EQ(paragraph->x1, 90 + (11906 - 2880) / 16.0f - 5 - 108 / 16.0f);
}
