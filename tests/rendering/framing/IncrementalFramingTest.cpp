/*
 * Frames one small package whole, then looks up, removes and reframes single blocks of it, and
 * expects the stage to end up as the whole framing left it. Each test starts from its own staged
 * copy: the framed sections are changed, while the styled document and labels they came from stay
 * as the source for reframing. Stories (headers, footers, notes, comments) are found by page, part
 * id or note id, and body blocks by section and index. Comparisons go through a text dump or
 * through the joined paragraph texts, so a test sees content and not addresses.
 */
#include "rendering/framing/Framer.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string text_paragraph(std::string const& text)
{
    // The text goes into the XML unescaped, so callers pass no markup characters.
    return "<w:p>" + run_xml("<w:t>" + text + "</w:t>") + "</w:p>";
}

std::string note_paragraph(std::string const& text, int note_id)
{
    return "<w:p>" + run_xml("<w:t>" + text + "</w:t>") + run_xml("<w:footnoteReference w:id=\"" + std::to_string(note_id) + "\"/>") + "</w:p>";
}

// Six body blocks in two sections: the third block carries the w:sectPr that ends section 0, and
// the closing w:sectPr ends section 1. The body refers to note 9, then 4, then 9 again, while the
// footnotes part stores 4 before 9, so that numbering by reference, by id and by stored order give
// different results.
PackageParts document_with_notes()
{
    PackageParts parts;
    parts.headers = { { "rH1", text_paragraph("head one") }, { "rH2", text_paragraph("head two") } };
    parts.footers = { { "rF1", text_paragraph("foot") } };
    parts.settings = "<w:evenAndOddHeaders/>";
    parts.footnotes = "<w:footnote w:id=\"4\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>four</w:t></w:r></w:p></w:footnote>"
                      "<w:footnote w:id=\"9\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>nine</w:t></w:r></w:p></w:footnote>";
    parts.comments = "<w:comment w:id=\"3\" w:author=\"A\"><w:p><w:r><w:t>remark</w:t></w:r></w:p></w:comment>";
    parts.body = note_paragraph("a", 9) + text_paragraph("b")
        + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/><w:headerReference w:type=\"even\" r:id=\"rH2\"/>"
          "<w:footerReference w:type=\"first\" r:id=\"rF1\"/><w:titlePg/></w:sectPr></w:pPr></w:p>"
        + note_paragraph("c", 4) + "<w:p>" + run_xml("<w:t>d</w:t>") + run_xml("<w:commentReference w:id=\"3\"/>") + "</w:p>" + note_paragraph("e", 9)
        + "<w:sectPr/>";
    return parts;
}

// The context a document was framed with, the stages that came out, and the copy of the framed
// stage that tests edit. Reframing reads labels and elements from `stages`, so edits go to
// `framed` alone.
struct Staged {
    LayoutContext context;
    FramedStages stages;
    Framed framed;
};

// The context is set before framing takes it by reference, and the pointer leaves it at the same
// address for the framers the tests make later.
std::unique_ptr<Staged> staged(PackageParts const& parts)
{
    auto result = std::make_unique<Staged>();
    result->context = builtin_font_context();
    result->stages = frame_document(open_package(parts), result->context);
    // The document is cloned, and the labels and sections are copied and not moved, because the
    // tests still read all of them from `stages` afterwards.
    result->framed = Framed { Numbered { Styled { result->stages.numbered.styled.document.clone() }, result->stages.numbered.labels }, {}, false };
    result->framed.sections = result->stages.framed.sections;
    result->framed.even_and_odd_headers = result->stages.framed.even_and_odd_headers;
    return result;
}

std::string dump(Framed const& framed)
{
    return FramedDump::dump(framed.sections, framed.even_and_odd_headers);
}

// A null list gives "none" and a list without paragraphs gives "", so a story that does not exist
// can be told from one whose blocks were removed. Each paragraph stands in brackets: two of them
// give "[a][b]".
std::string texts(std::vector<FramedBlock> const* blocks)
{
    if (!blocks)
        return "none";
    std::string joined;
    for (auto const* paragraph : paragraphs_of(*blocks))
        joined.append("[").append(paragraph_text(*paragraph)).append("]");
    return joined;
}

}

TEST(IncrementalFraming, StoryBlocksOfHeadersByPageAndById)
{
    auto s = staged(document_with_notes());
    Framed& framed = s->framed;
    // The body is no story to look up here: its blocks are reached through the section's own
    // `body` list.
    EXPECT_EQ(framed.story_blocks(Story::body(), 0), nullptr);
    // Section 0 has a title page: page 1 shows the first header (it has none), page 2 the even
    // one, page 3 the default one.
    EXPECT_EQ(texts(framed.story_blocks(Story::header_on_page(1), 0)), "none");
    EXPECT_EQ(texts(framed.story_blocks(Story::footer_on_page(1), 0)), "[foot]");
    // Page 2 takes the even header only because the package's settings turn on
    // w:evenAndOddHeaders.
    EXPECT_EQ(texts(framed.story_blocks(Story::header_on_page(2), 0)), "[head two]");
    EXPECT_EQ(texts(framed.story_blocks(Story::header_on_page(3), 0)), "[head one]");
    EXPECT_EQ(texts(framed.story_blocks(Story::header_part("rH2"), 0)), "[head two]");
    // Section 1 has no references of its own and takes section 0's.
    EXPECT_EQ(texts(framed.story_blocks(Story::header_on_page(1), 1)), "[head one]");
    EXPECT_EQ(texts(framed.story_blocks(Story::header_on_page(2), 1)), "[head two]");
    // There are only sections 0 and 1, and no header has the id rNone. Both lookups answer null
    // and not an empty list.
    EXPECT_EQ(framed.story_blocks(Story::header_on_page(1), 2), nullptr);
    EXPECT_EQ(framed.story_blocks(Story::header_part("rNone"), 0), nullptr);
}

TEST(IncrementalFraming, TheFirstPageOfEverySectionAndEvenPagesChooseTheirHeaders)
{
    using docx::HeaderFooterSide;
    // `page` counts through the document and `place` tells whether the page opens its section; the
    // two vary independently, so page 7 can be a first page.
    struct Case {
        char const* name;
        bool title_page;
        bool even_header;
        bool even_and_odd;
        uint64_t page;
        SectionPage place;
        HeaderFooterKind kind;
    };
    // The order of the choice: with a title page, the section's first page or document page 1
    // gives First, even where the page number is even (page 4 below). Otherwise Even needs three
    // things together: an even page, an even header and the setting. Everything else gives
    // Default.
    Case const cases[] = {
        { "a later section's first page", true, false, false, 7, SectionPage::First, HeaderFooterKind::First },
        { "its next page", true, false, false, 8, SectionPage::Later, HeaderFooterKind::Default },
        { "document page 1", true, false, false, 1, SectionPage::Later, HeaderFooterKind::First },
        { "first page without a title page", false, false, false, 7, SectionPage::First, HeaderFooterKind::Default },
        { "an even first page", true, true, true, 4, SectionPage::First, HeaderFooterKind::First },
        { "an even page", false, true, true, 4, SectionPage::Later, HeaderFooterKind::Even },
        { "an even page without an even header", false, false, true, 4, SectionPage::Later, HeaderFooterKind::Default },
        { "an even page without the setting", false, true, false, 4, SectionPage::Later, HeaderFooterKind::Default },
        { "an odd page", false, true, true, 5, SectionPage::Later, HeaderFooterKind::Default },
    };
    for (auto const& c : cases) {
        FramedSection section;
        section.title_page = c.title_page;
        // An empty list is enough, as the choice goes by whether a header is present and not by
        // what it holds. No first header is set, yet a title page still gives First: such a page
        // shows no header and does not fall back to the default one.
        section.header_default = std::vector<FramedBlock> {};
        if (c.even_header)
            section.header_even = std::vector<FramedBlock> {};
        EXPECT_EQ(header_footer_kind_for_page(section, HeaderFooterSide::Header, c.page, c.place, c.even_and_odd), c.kind) << c.name;
        // The footer has no even one of its own.
        HeaderFooterKind const footer = c.kind == HeaderFooterKind::Even ? HeaderFooterKind::Default : c.kind;
        EXPECT_EQ(header_footer_kind_for_page(section, HeaderFooterSide::Footer, c.page, c.place, c.even_and_odd), footer) << c.name;
    }

    // Section 0 has a title page, a first footer and no default one: its first page shows the
    // footer wherever it falls, a later page does not.
    auto s = staged(document_with_notes());
    EXPECT_EQ(texts(s->framed.story_blocks(Story::footer_on_page(3, SectionPage::First), 0)), "[foot]");
    // Without a place, page 3 counts as a later page of its section; page 1 is a first page even
    // then.
    EXPECT_EQ(texts(s->framed.story_blocks(Story::footer_on_page(3), 0)), "none");
    // An even page of section 0 without an even footer shows its (absent) default one.
    EXPECT_EQ(texts(s->framed.story_blocks(Story::footer_on_page(4), 0)), "none");
}

TEST(IncrementalFraming, NoteAndCommentStoriesResolveByTheirId)
{
    auto s = staged(document_with_notes());
    Framed& framed = s->framed;
    // The leading 1 is the note's mark: note 9 is the first one the body refers to. The body's
    // second reference to it, in the last block, does not change the mark.
    EXPECT_EQ(texts(framed.story_blocks(Story::footnote(9), 0)), "[1nine]");
    EXPECT_EQ(texts(framed.story_blocks(Story::footnote(4), 0)), "[2four]");
    // Lookup goes by the id in the file and not by the number shown, so 1 finds nothing although
    // note 9 is marked 1. Footnotes and endnotes are looked up apart: endnote 9 does not find
    // footnote 9.
    EXPECT_EQ(texts(framed.story_blocks(Story::footnote(1), 0)), "none");
    EXPECT_EQ(texts(framed.story_blocks(Story::comment(3), 0)), "[remark]");
    EXPECT_EQ(texts(framed.story_blocks(Story::endnote(9), 0)), "none");
}

TEST(IncrementalFraming, RemovingAndReframingEveryBodyBlockGivesTheWholeFraming)
{
    auto s = staged(document_with_notes());
    std::string const whole = dump(s->framed);
    auto const& body = s->stages.numbered.styled.document.document.body.children;
    // The section and index worked out below rest on this count; the closing w:sectPr is not among
    // the children.
    ASSERT_EQ(body.size(), 6u);
    for (uint64_t index = 0; index < body.size(); ++index) {
        // The index counts through the whole body and does not restart in a section: the first
        // block of section 1 has index 3.
        uint64_t section = index < 3 ? 0 : 1;
        BlockReference reference { Story::body(), section, index };
        Framer::remove_block(reference, s->framed);
        // Shows that the removal took effect; without it, a removal and a reframing that both did
        // nothing would pass the comparison below.
        EXPECT_NE(dump(s->framed), whole) << index;
        // A new framer for each block has framed none of the blocks before it, yet the note
        // references must come back as 1, 2 and 3. As the stage is whole again after each round,
        // every index starts from the same state.
        Framer framer(s->stages.numbered.labels, s->stages.numbered.styled.document, s->context, false, 16);
        framer.reframe_block(reference, s->framed, body[index]);
        EXPECT_EQ(dump(s->framed), whole) << index;
    }
}

TEST(IncrementalFraming, ReframingInStoriesAndOutOfRange)
{
    auto s = staged(document_with_notes());
    std::string const whole = dump(s->framed);
    auto const& styled = s->stages.numbered.styled.document;
    // Each call makes its own framer, so nothing carries over from one reframing to the next.
    auto reframe = [&](BlockReference const& reference, docx::Element const& element) {
        Framer framer(s->stages.numbered.labels, styled, s->context, false, 16);
        framer.reframe_block(reference, s->framed, element);
    };

    auto const* header = docx::as_part_root(*styled.header_footer("rH2"));
    // The story is named by page: page 2 of section 0 resolves to the even header, rH2, whose
    // element was fetched by its part id.
    BlockReference even_header { Story::header_on_page(2), 0, 0 };
    Framer::remove_block(even_header, s->framed);
    // The emptied header is still there, hence "" and not "none"; the reframed block needs that
    // list to go back into.
    EXPECT_EQ(texts(s->framed.story_blocks(even_header.story, 0)), "");
    reframe(even_header, header->children[0]);
    EXPECT_EQ(dump(s->framed), whole);

    // The note's mark keeps the number of its reference.
    auto const* note = styled.footnotes.children[1].children()->data();
    // Note 9 stands second in the footnotes part, and its only paragraph is block 0 of its story.
    BlockReference nine { Story::footnote(9), 0, 0 };
    Framer::remove_block(nine, s->framed);
    reframe(nine, *note);
    EXPECT_EQ(dump(s->framed), whole);

    // Section 1 is where the body refers to the comment.
    BlockReference comment { Story::comment(3), 1, 0 };
    Framer::remove_block(comment, s->framed);
    reframe(comment, *styled.comments.children[0].children()->data());
    EXPECT_EQ(dump(s->framed), whole);

    // Nothing happens for references the stage does not hold.
    Framer::remove_block(BlockReference { Story::body(), 0, 99 }, s->framed);
    Framer::remove_block(BlockReference { Story::footnote(77), 0, 0 }, s->framed);
    reframe(BlockReference { Story::header_part("rMissing"), 0, 0 }, header->children[0]);
    // A section that does not exist is ignored, while an index past the end of an existing section
    // appends, as below.
    reframe(BlockReference { Story::body(), 5, 99 }, header->children[0]);
    EXPECT_EQ(dump(s->framed), whole);
    // A body block past the end of its section goes at the section's end.
    reframe(BlockReference { Story::body(), 1, 99 }, header->children[0]);
    // Each reference takes the next number, also one to a note met before: the second reference to
    // note 9 shows 3.
    EXPECT_EQ(texts(&s->framed.sections[1].body), "[c2][d][e3][head two]");
}

TEST(IncrementalFraming, EditSummaryLocationsBecomeReferences)
{
    // A location holds its id as text. For a footnote it is read as a number, "12" becoming note
    // 12, and the last two values become section and index.
    auto reference = BlockReference::from_location(BlockLocation { StoryKind::Footnote, "12", 1, 2 });
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->story, Story::footnote(12));
    EXPECT_EQ(reference->section_i, 1u);
    EXPECT_EQ(reference->index, 2u);
    // A header's id stays text, since it is a relationship id.
    EXPECT_EQ(BlockReference::from_location(BlockLocation { StoryKind::Header, "rId4", 0, 0 })->story, Story::header_part("rId4"));
    // A comment id that is not a number gives no reference at all, so callers have to check the
    // result before using it.
    EXPECT_FALSE(BlockReference::from_location(BlockLocation { StoryKind::Comment, "x1", 0, 0 }));
}
