/*
 * Exercises how page number and page count fields are found in a package, addressed, read and
 * rewritten. Small XML strings become packages, PageFields::collect turns them into a list of
 * kinds and paths, and text_at and set_text_at follow such a path in whichever document they are
 * given. The layout tests go further: an update fills layout.page_fields and writes results into
 * both the model and its styled copy, and reframe_field_blocks then brings the framed stage up to
 * date. A path counts positions, so it holds only while the blocks before its field stay where
 * they were.
 */
#include "docx/elements/run/T.h"
#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutUpdate.h"
#include "rendering/PageFields.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/Framer.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A complex field with its instruction split over instruction texts, and its result.
std::string complex_field(std::vector<std::string> const& instructions, std::string const& result)
{
    // Each piece is a run of its own, and the paths expected below rely on that. The result stands
    // in run 2 + the number of instruction texts: run 3 for one instruction, run 4 for two. The
    // strings go into the XML unescaped, so callers must pass text without markup characters.
    std::string xml = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    for (auto const& instruction : instructions)
        xml += "<w:r><w:instrText xml:space=\"preserve\">" + instruction + "</w:instrText></w:r>";
    xml += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result + "</w:t></w:r>";
    xml += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    return xml;
}

std::string page_break_paragraph(std::string const& text)
{
    // The break follows the text in the same run, so the text stays on the current page and
    // whatever comes next starts a new one. Two such paragraphs and one more block make three
    // pages.
    return "<w:p><w:r><w:t>" + text + "</w:t><w:br w:type=\"page\"/></w:r></w:p>";
}

void update(LayoutContext& context, DocumentLayout& layout, docx::Docx& document)
{
    // The canvas takes no pages and lives for this call alone, so tests read their results from
    // the layout and the document.
    NullCanvas canvas;
    LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
}

}

TEST(PageFields, InstructionKinds)
{
    struct Case {
        char const* instruction;
        std::optional<PageFieldKind> kind;
    };
    // The name is matched as a whole word, in either case, with spaces around it dropped, those
    // outside ASCII too, and switches after it ignored. PAGEREF shows why a prefix test would not
    // do: it begins with PAGE yet is no page number field. Empty and blank instructions give no
    // kind instead of failing.
    Case const cases[] = {
        { " numpages  \\* MERGEFORMAT ", PageFieldKind::PageCount },
        { "NUMPAGES", PageFieldKind::PageCount },
        { "Page", PageFieldKind::Page },
        { "\xC2\xA0PAGE\xE2\x80\x83", PageFieldKind::Page },
        { "\tPAGE\t\\* Arabic", PageFieldKind::Page },
        { "PAGEREF _Toc123 \\h", std::nullopt },
        { "NUMWORDS", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(PageFields::kind_of(c.instruction), c.kind) << c.instruction;
}

TEST(PageFields, CollectsFieldsWithTheirPaths)
{
    PackageParts parts;
    // Four blocks, of which three yield a field: the last one's PAGEREF is passed over. With one
    // footnote and one header that makes the five expected below, in the order body, footnotes,
    // headers.
    parts.body = "<w:p>" + complex_field({ "PAGEREF x ", "NUMPAGES" }, "9") + "</w:p>"
        + "<w:tbl><w:tr><w:tc><w:p>" + complex_field({ " PAGE " }, "1") + "</w:p></w:tc></w:tr></w:tbl>"
        + "<w:p><w:fldSimple w:instr=\" PAGE \\* Arabic \"><w:r><w:t>4</w:t></w:r></w:fldSimple></w:p>"
        + "<w:p>" + complex_field({ "PAGEREF x" }, "3") + "</w:p>";
    // The separator note comes first and holds no field, so the note with w:id 5 stands second. A
    // path that kept the position instead of the id would not give the 5 expected below.
    parts.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
                      "<w:footnote w:id=\"5\"><w:p>"
        + complex_field({ "PAGE" }, "0") + "</w:p></w:footnote>";
    parts.headers = { { "rIdH", "<w:p>" + complex_field({ "PAGE" }, "7") + "</w:p>" } };
    auto document = open_package(parts);
    auto fields = PageFields::collect(document);
    ASSERT_EQ(fields.size(), 5u);

    // The split instruction is classified by its second part only.
    EXPECT_EQ(fields[0].kind, PageFieldKind::PageCount);
    // Block 0, then run 4 (begin, two instructions and separate come before it), then the run's
    // first child, the text.
    EXPECT_EQ(fields[0].path.indices, (std::vector<uint32_t> { 0, 4, 0 }));
    EXPECT_EQ(PageFields::text_at(fields[0].path, document), "9");

    // A field in a table cell: table, row, cell, paragraph, run, text.
    EXPECT_EQ(fields[1].kind, PageFieldKind::Page);
    EXPECT_EQ(fields[1].path.indices.size(), 6u);
    EXPECT_EQ(fields[1].path.indices.front(), 1u);
    EXPECT_EQ(PageFields::text_at(fields[1].path, document), "1");

    // A simple field: its own path; its first text is marked.
    EXPECT_EQ(fields[2].kind, PageFieldKind::Page);
    EXPECT_EQ(fields[2].path.indices, (std::vector<uint32_t> { 2, 0 }));
    EXPECT_EQ(PageFields::text_at(fields[2].path, document), "4");

    // The note by its w:id, the header by its relationship id.
    EXPECT_EQ(fields[3].path.story, FieldStory::Footnote);
    EXPECT_EQ(fields[3].path.note_id, 5);
    EXPECT_EQ(PageFields::text_at(fields[3].path, document), "0");
    EXPECT_EQ(fields[4].path.story, FieldStory::Header);
    EXPECT_EQ(fields[4].path.part_id, "rIdH");
    EXPECT_EQ(PageFields::text_at(fields[4].path, document), "7");

    // PAGE results are marked, the NUMPAGES result is not.
    auto const& body = document.document.body.children;
    // The same steps as the path 0, 4, 0 above, taken by hand to reach the text element and its
    // mark.
    auto const* count_text = body[0].children()->data()[4].children()->data()[0].as<docx::T>();
    ASSERT_NE(count_text, nullptr);
    EXPECT_FALSE(count_text->marked());
    // One step deeper than the field's path 2, 0: that path stops at the simple field, while the
    // text lies in a run inside it.
    auto const* simple_text = body[2].children()->data()[0].children()->data()[0].children()->data()[0].as<docx::T>();
    ASSERT_NE(simple_text, nullptr);
    EXPECT_TRUE(simple_text->marked());
}

// A field's section is the one the section walk gives its top-level block: a section break in
// a table cell ends none, one inside a block content control ends the control's (two in one
// control end one).
TEST(PageFields, AFieldsSectionIsItsTopLevelBlocks)
{
    // Section properties inside a paragraph's own properties end the section with that paragraph.
    std::string const section_end = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr></w:p>";
    std::string const field = "<w:p>" + complex_field({ "PAGE" }, "1") + "</w:p>";
    PackageParts parts;
    parts.body = field + "<w:tbl><w:tr><w:tc>" + section_end + "</w:tc></w:tr></w:tbl>" + field
        + "<w:sdt><w:sdtContent>" + section_end + field + section_end + "</w:sdtContent></w:sdt>" + field;
    auto document = open_package(parts);
    auto fields = PageFields::collect(document);
    ASSERT_EQ(fields.size(), 4u);
    std::vector<uint64_t> sections;
    for (auto const& found : fields)
        sections.push_back(found.path.section_i);
    // Block 0 and block 2 are in section 0, as the break in the table's cell does not count. The
    // field in the control also gets 0, although a break stands before it there, because the
    // control as a whole belongs to section 0. The last block follows the control and gets 1.
    EXPECT_EQ(sections, (std::vector<uint64_t> { 0, 0, 0, 1 }));
}

TEST(PageFields, FieldsDeeperThanTwentyLevelsAreFound)
{
    // Each nested control adds at least one step to the path, so 24 of them take it past twenty.
    // Finding the field is not enough: the long path must also lead back to the text for writing
    // and reading.
    std::string body;
    for (int i = 0; i < 24; ++i)
        body += "<w:sdt><w:sdtContent>";
    body += "<w:p>" + complex_field({ "NUMPAGES" }, "x") + "</w:p>";
    for (int i = 0; i < 24; ++i)
        body += "</w:sdtContent></w:sdt>";
    PackageParts parts;
    parts.body = body;
    auto document = open_package(parts);
    auto fields = PageFields::collect(document);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_GT(fields[0].path.indices.size(), 20u);
    EXPECT_TRUE(PageFields::set_text_at(fields[0].path, document, "1"));
    EXPECT_EQ(PageFields::text_at(fields[0].path, document), "1");
}

TEST(PageFields, AStalePathChangesNothing)
{
    PackageParts parts;
    parts.body = "<w:p>" + complex_field({ "NUMPAGES" }, "2") + "</w:p>";
    auto document = open_package(parts);
    auto fields = PageFields::collect(document);
    ASSERT_EQ(fields.size(), 1u);
    // The bytes saved here are compared after the three refused writes, so a partial change
    // anywhere in the package would show, not just one in the field's text.
    auto const before = document.save_to_bytes();
    FieldPath stale = fields[0].path;
    // The body has a single paragraph, so a first step of 3 points past its end.
    stale.indices[0] = 3;
    EXPECT_FALSE(PageFields::set_text_at(stale, document, "8"));
    stale = fields[0].path;
    // One step further than the text element, which has no children to step into.
    stale.indices.push_back(0);
    EXPECT_FALSE(PageFields::set_text_at(stale, document, "8"));
    stale = fields[0].path;
    // Both assignments together make the path 0, 0, 0, which does exist: it leads to the begin
    // mark of the field in the first run.
    stale.indices.back() = 0;
    // An element that is no text is left alone.
    stale.indices[1] = 0;
    EXPECT_FALSE(PageFields::set_text_at(stale, document, "8"));
    EXPECT_EQ(document.save_to_bytes().value(), before.value());
}

TEST(PageFields, PageCountAndPageNumbersAreWrittenIntoTheModelAndTheStyledCopy)
{
    PackageParts parts;
    // The count and "one" fill page 1, "two" page 2 and the number field page 3. Both stored
    // results start as 1, so a 3 in either place can only have been written by the update.
    parts.body = "<w:p>" + complex_field({ " NUMPAGES " }, "1") + "</w:p>" + page_break_paragraph("one") + page_break_paragraph("two")
        + "<w:p>" + complex_field({ "PAGE" }, "1") + "</w:p>";
    parts.footers = { { "rIdF", "<w:p>" + complex_field({ "PAGE" }, "1") + "</w:p>" } };
    auto document = open_package(parts);
    LayoutContext context = builtin_font_context();
    FontSet::prepare_frame(context, 1.0f, 1024);
    DocumentLayout layout;
    update(context, layout, document);
    ASSERT_EQ(layout.package.stage(), LayoutStage::Paginated);
    ASSERT_EQ(layout.package.paginated()->pages.size(), 3u);
    ASSERT_TRUE(layout.page_fields);
    ASSERT_EQ(layout.page_fields->size(), 3u);
    auto const& fields = *layout.page_fields;
    EXPECT_EQ(PageFields::text_at(fields[0].path, document), "3");
    EXPECT_EQ(PageFields::text_at(fields[1].path, document), "3");
    // The footer's page number is drawn per page, not written.
    EXPECT_EQ(PageFields::text_at(fields[2].path, document), "1");
    // The later stages are built from the styled copy, so results written into the model alone
    // would not reach the pages.
    auto* styled = layout.package.styled_document();
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(PageFields::text_at(fields[0].path, *styled), "3");
    EXPECT_EQ(PageFields::text_at(fields[1].path, *styled), "3");
    EXPECT_EQ(layout.page_count_written, 3u);

    // After an edit that adds pages, the count is written again.
    auto& body = document.document.body.children;
    PackageParts more;
    more.body = page_break_paragraph("three") + page_break_paragraph("four");
    auto extra = open_package(more);
    auto& added = extra.document.body.children;
    // Keeps just the two page break paragraphs, so nothing that follows them in the other package
    // is carried into this body.
    added.erase(added.begin() + 2, added.end());
    // Put in after block 0, so the count field keeps its place while the number field moves from
    // block 3 to block 5.
    body.insert(body.begin() + 1, std::move(added));
    // The layout gets no edit summary here, so the old stages are dropped and the update starts
    // again from the changed model.
    layout.package.clear_stages();
    update(context, layout, document);
    ASSERT_EQ(layout.package.paginated()->pages.size(), 5u);
    // Paths are collected anew because the insertion shifted the blocks; the old path of the page
    // number would now lead to another paragraph.
    auto fresh = PageFields::collect(document);
    EXPECT_EQ(PageFields::text_at(fresh[0].path, document), "5");
    EXPECT_EQ(layout.page_count_written, 5u);
}

namespace {

// A body under a header showing "of" and the page count and a footer showing the page number.
PackageParts with_field_header_and_footer(std::string body)
{
    PackageParts parts;
    // The references must use the same ids as the header and footer parts below. The section
    // properties are put at the end, so the body passed in must not bring its own.
    parts.body = std::move(body) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
    parts.headers = { { "rIdH", "<w:p><w:r><w:t>of </w:t></w:r>" + complex_field({ "NUMPAGES" }, "1") + "</w:p>" } };
    parts.footers = { { "rIdF", "<w:p>" + complex_field({ "PAGE" }, "1") + "</w:p>" } };
    return parts;
}

}

TEST(PageFields, OnlyTheBlocksHoldingFieldsAreFramedAgainAndTheyMatchAWholeFraming)
{
    // Count fields stand in block 0, in the footnote and in the header; blocks 1 and 2 hold none
    // and serve as the ones to be left alone.
    PackageParts parts = with_field_header_and_footer("<w:p>" + complex_field({ "NUMPAGES" }, "1") + "</w:p>" + page_break_paragraph("one") + page_break_paragraph("two")
        + "<w:p><w:r><w:t>note</w:t></w:r><w:r><w:footnoteReference w:id=\"5\"/></w:r></w:p>");
    parts.footnotes = "<w:footnote w:id=\"5\"><w:p><w:r><w:footnoteRef/></w:r>" + complex_field({ "NUMPAGES" }, "1") + "</w:p></w:footnote>";
    auto document = open_package(parts);
    LayoutContext context = builtin_font_context();
    FontSet::prepare_frame(context, 1.0f, 1024);
    DocumentLayout layout;
    update(context, layout, document);
    ASSERT_EQ(layout.package.stage(), LayoutStage::Paginated);
    ASSERT_EQ(layout.package.paginated()->pages.size(), 3u);
    ASSERT_TRUE(layout.page_fields);
    for (auto const& field : *layout.page_fields) {
        if (field.kind == PageFieldKind::PageCount) {
            EXPECT_EQ(PageFields::text_at(field.path, document), "3");
        }
    }

    // New results in the styled copy: only the blocks holding fields are framed again (the
    // others keep their segments), and the stage is the one a whole framing gives.
    auto* styled = layout.package.styled_document();
    ASSERT_NE(styled, nullptr);
    for (auto const& field : *layout.page_fields) {
        if (field.kind == PageFieldKind::PageCount) {
            // Three pages can never give 77, so wherever it turns up later it was read from the
            // styled copy and not counted.
            EXPECT_TRUE(PageFields::set_text_at(field.path, *styled, "77"));
        }
    }
    // The address of this paragraph's segments is the probe: framing block 1 again would build new
    // segments elsewhere, even with equal content. The address is only compared later, never read
    // through.
    auto const* kept = layout.package.framed()->sections[0].body[1].as_paragraph();
    ASSERT_NE(kept, nullptr);
    auto const* kept_segments = kept->segments.data();
    // A point is 20 twips, so a unit of one point gives 20 and a unit of half a point gives 10.
    float const twips_per_unit = 20.0f * context.points_per_unit;
    ASSERT_TRUE(LayoutUpdate::reframe_field_blocks(context, layout.package, *layout.page_fields, twips_per_unit));
    // A body block changed, so the stages after framing no longer fit and are given up.
    EXPECT_EQ(layout.package.stage(), LayoutStage::Framed);
    auto const* framed = layout.package.framed();
    EXPECT_EQ(framed->sections[0].body[1].as_paragraph()->segments.data(), kept_segments);
    StyledBody styled_body(layout.package.framed()->numbered.styled, document);
    // Frames everything from the same numbered stage as a yardstick. Equal dumps show that the
    // partial framing missed no block and left no old text behind.
    auto whole = Framer::frame(framed->numbered, context, false, twips_per_unit, &styled_body);
    std::string const dumped = FramedDump::dump(framed->sections, framed->even_and_odd_headers);
    EXPECT_EQ(dumped, FramedDump::dump(whole.sections, whole.even_and_odd_headers));
    EXPECT_EQ(paragraph_text(*paragraphs_of(framed->sections[0].body).front()), "77");
    EXPECT_EQ(paragraph_text(*paragraphs_of(*framed->sections[0].header_default).front()), "of 77");

    // A field whose block is gone leaves the stage as it was.
    auto stale = *layout.page_fields;
    // The list is copied first, so the layout's own paths stay intact. Block 99 does not exist,
    // and this one bad path makes the whole call fail although the others still lead somewhere.
    stale[0].path.indices[0] = 99;
    EXPECT_FALSE(LayoutUpdate::reframe_field_blocks(context, layout.package, stale, twips_per_unit));
    EXPECT_EQ(FramedDump::dump(framed->sections, framed->even_and_odd_headers), dumped);
}

TEST(PageFields, FieldsOnlyInHeadersAndFootersKeepTheShapedBody)
{
    // The body holds no field at all, unlike in the test before, so the stage can stay at Shaped
    // instead of falling back to Framed.
    PackageParts parts = with_field_header_and_footer(page_break_paragraph("one") + page_break_paragraph("two"));
    auto document = open_package(parts);
    LayoutContext context = builtin_font_context();
    FontSet::prepare_frame(context, 1.0f, 1024);
    DocumentLayout layout;
    update(context, layout, document);
    ASSERT_EQ(layout.package.stage(), LayoutStage::Paginated);
    ASSERT_TRUE(layout.page_fields);

    auto* styled = layout.package.styled_document();
    ASSERT_NE(styled, nullptr);
    for (auto const& field : *layout.page_fields) {
        if (field.kind == PageFieldKind::PageCount) {
            EXPECT_TRUE(PageFields::set_text_at(field.path, *styled, "77"));
        }
    }
    // Taken before the call: if the body were shaped again, its nodes would be in a new buffer and
    // the address would differ.
    auto const* body = layout.package.shaped()->sections[0].body.data();
    float const twips_per_unit = 20.0f * context.points_per_unit;
    ASSERT_TRUE(LayoutUpdate::reframe_field_blocks(context, layout.package, *layout.page_fields, twips_per_unit));
    // The header is framed again; the shaped body stands and only pagination follows.
    EXPECT_EQ(layout.package.stage(), LayoutStage::Shaped);
    EXPECT_EQ(layout.package.shaped()->sections[0].body.data(), body);
    auto const* framed = layout.package.framed();
    EXPECT_EQ(paragraph_text(*paragraphs_of(*framed->sections[0].header_default).front()), "of 77");
    StyledBody styled_body(layout.package.framed()->numbered.styled, document);
    auto whole = Framer::frame(framed->numbered, context, false, twips_per_unit, &styled_body);
    // The shaped body was kept, yet the framed stage under it must still equal a whole framing,
    // header included.
    EXPECT_EQ(FramedDump::dump(framed->sections, framed->even_and_odd_headers), FramedDump::dump(whole.sections, whole.even_and_odd_headers));
}
