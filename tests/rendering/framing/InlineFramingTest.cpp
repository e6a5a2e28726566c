/*
 * Frames single paragraphs of inline markup and checks where each piece ends up. Text joins the
 * paragraph's segment, with a format for each stretch. Inline drawings stand in that text as
 * object characters, with their boxes in `inline_objects`. Anchored drawings, VML pictures and the
 * empty groups some wrappers leave go to `objects`. The tests build their XML from small helpers
 * and read the first body paragraph of the result.
 */
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;
using quarvel::stdx::Color;

namespace {

// Inserted and moved-in text is expected in blue, deleted and moved-away text in red.
constexpr Color blue { 0, 0, 255, 255 };
constexpr Color red { 255, 0, 0, 255 };

FramedStages framed(std::string const& paragraph_content)
{
    return frame_document(PackageParts { "<w:p>" + paragraph_content + "</w:p>" });
}

// The reference points into `stages`, which has to outlive it. Passing a temporary works only
// within a single expression, as the fallback tests do.
FramedParagraph const& only(FramedStages const& stages)
{
    return *body_paragraphs(stages.framed).front();
}

// Extents are in EMUs. There are 635 to a twip and framing takes 16 twips to a unit, so a `cx` of
// 90 * 635 * 16 = 914400, one inch, comes out 90 units wide. `frame` chooses between a drawing in
// the line (wp:inline) and a floating one (wp:anchor).
std::string drawing(long cx, long cy, char const* frame = "wp:inline")
{
    return std::string("<w:drawing><") + frame + "><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>"
        + "<a:graphic><a:graphicData uri=\"u\"><pic:pic/></a:graphicData></a:graphic></" + frame + "></w:drawing>";
}

// How deep groups nest at the start of a block: 1 for a group without a group inside.
int group_depth(FramedBlock const& block)
{
    int depth = 0;
    FramedBlock const* at = &block;
    while (at && at->kind == FramedBlockKind::Group) {
        ++depth;
        auto const& children = at->as_box()->children;
        // The walk goes on only through an only child: a group with no children or several is
        // counted itself and ends it.
        at = children.size() == 1 ? &children[0] : nullptr;
    }
    return depth;
}

}

TEST(InlineFraming, HyperlinkTextFlowsAndLeavesAnEmptyGroup)
{
    auto stages = framed("<w:hyperlink r:id=\"rId9\">" + text_run("one ") + text_run("two") + "</w:hyperlink>" + text_run(" after"));
    auto const& p = only(stages);
    EXPECT_EQ(p.segments[0].text, "one two after");
    // The link's text has gone into the segment, but its group stays as an object without
    // children. Code that indexes `objects(0)` has to reckon with it.
    ASSERT_EQ(p.objects(0).size(), 1u);
    EXPECT_EQ(p.objects(0)[0].kind, FramedBlockKind::Group);
    EXPECT_TRUE(p.objects(0)[0].as_box()->children.empty());
    EXPECT_EQ(p.objects(0)[0].as_box()->x0, p.x0);
}

TEST(InlineFraming, TrackedChangesShowInColour)
{
    std::string content = "<w:ins w:id=\"1\" w:author=\"a\">" + text_run("new") + "</w:ins><w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>old</w:delText></w:r></w:del>"
        + "<w:moveTo w:id=\"3\" w:author=\"a\">" + text_run("here") + "</w:moveTo><w:moveFrom w:id=\"4\" w:author=\"a\">" + text_run("there") + "</w:moveFrom>" + text_run("same");
    auto stages = framed(content);
    auto const& segment = only(stages).segments[0];
    EXPECT_EQ(segment.text, "newoldheretheresame");
    struct Expected {
        Color color;
        bool strike;
    };
    // One entry for each run in order: new, old, here, there, same. Neighbouring runs differ in
    // format, so each keeps a section of its own and `sections[i]` is run i.
    Expected const expected[] = { { blue, false }, { red, true }, { blue, false }, { red, true }, { Color { 0, 0, 0, 255 }, false } };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(segment.sections[i].format->color, expected[i].color) << i;
        EXPECT_EQ(segment.sections[i].format->strikethrough.is_present(), expected[i].strike) << i;
    }
    // The document's own runs are not changed.
    auto const& paragraph = *stages.numbered.styled.document.document.body.children[0].as<quarvel::docx::P>();
    // Children 0 and 1 are the w:ins and the w:del. Their colour and strike belong to the framed
    // formats only; had framing written them into the styled document, they would show here as run
    // properties.
    for (size_t i = 0; i < 2; ++i) {
        auto const& run_element = paragraph.children[i].children()->front();
        auto const* properties = run_element.as<quarvel::docx::R>()->rpr();
        EXPECT_TRUE(!properties || (!properties->color() && !properties->strike())) << i;
    }
}

TEST(InlineFraming, DeletedRunWithADrawingPutsTheDrawingWithTheText)
{
    auto stages = framed("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:t>gone</w:t>" + drawing(635 * 16 * 10, 635 * 16 * 5) + "</w:r></w:del>");
    auto const& p = only(stages);
    // The drawing stands in the line after the text, as one object character.
    EXPECT_EQ(p.segments[0].text, "gone\uFFFC");
    EXPECT_EQ(p.segments[0].sections[0].format->color, red);
    ASSERT_EQ(p.inline_objects(0).size(), 1u);
    // An inline drawing makes two groups, one inside the other.
    EXPECT_EQ(group_depth(p.inline_objects(0)[0]), 2);
    // The deletion's own empty group.
    ASSERT_EQ(p.objects(0).size(), 1u);
    EXPECT_TRUE(p.objects(0)[0].as_box()->children.empty());
}

TEST(InlineFraming, AnInlineDrawingStandsInTheLineAsOneObjectOfItsExtent)
{
    auto stages = framed("<w:r><w:t>a</w:t>" + drawing(90 * 635 * 16, 45 * 635 * 16) + drawing(30 * 635 * 16, 20 * 635 * 16) + "</w:r>");
    auto const& p = only(stages);
    EXPECT_TRUE(p.objects(0).empty());
    // `inline_objects` holds one entry for each U+FFFC of the segment, in the same order, so text
    // and list have to change together.
    ASSERT_EQ(p.inline_objects(0).size(), 2u);
    EXPECT_EQ(p.segments[0].text, "a\uFFFC\uFFFC");
    // Section 0 is the "a" and sections 1 and 2 are the drawings. Object characters side by side
    // are not merged, because each section's format carries the size of its own object.
    ASSERT_GE(p.segments[0].sections.size(), 3u);
    RunFormat const& first = p.segments[0].sections[1].format;
    EXPECT_EQ(first.glyph_kind, 5);
    EXPECT_FLOAT_EQ(first.object_width, 90);
    EXPECT_FLOAT_EQ(first.object_height, 45);
    EXPECT_FLOAT_EQ(p.segments[0].sections[2].format->object_width, 30);
    // The drawing's group spans its extent from the paragraph's left edge, and so do the
    // frame's children.
    auto const& group = p.inline_objects(0)[0];
    EXPECT_EQ(group.as_box()->x0, p.x0);
    EXPECT_FLOAT_EQ(group.as_box()->x1, p.x0 + 90);
    auto const& frame = group.as_box()->children.at(0);
    EXPECT_FLOAT_EQ(frame.as_box()->x1 - frame.as_box()->x0, 90);
}

TEST(InlineFraming, AnAbsurdExtentIsTakenAsThePages)
{
    auto stages = framed("<w:r>" + drawing(int64_t(1) << 40, -5) + "</w:r>");
    auto const& p = only(stages);
    ASSERT_EQ(p.inline_objects(0).size(), 1u);
    RunFormat const& format = p.segments[0].sections.at(0).format;
    // The bound is a page width of 12240 twips, 765 units. Unbounded, 2^40 EMUs would come to
    // about 108 million units.
    EXPECT_LE(format.object_width, 12240 / 16.0f);
    // The negative height must not reach the layout as a negative size.
    EXPECT_GE(format.object_height, 0);
}

TEST(InlineFraming, AlternateContentDrawingNestsFiveGroups)
{
    std::string content = "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" + drawing(90 * 635 * 16, 45 * 635 * 16, "wp:anchor")
        + "</mc:Choice><mc:Fallback>" + "<w:pict/>" + "</mc:Fallback></mc:AlternateContent></w:r>";
    auto stages = framed(content);
    auto const& p = only(stages);
    // A wp:anchor drawing floats, so it is found here and not among the inline objects. The
    // fallback's w:pict adds no second object, as the choice was taken.
    ASSERT_EQ(p.objects(0).size(), 1u);
    EXPECT_EQ(group_depth(p.objects(0)[0]), 5 + 1); // and the anchor's own group
    FramedBlock const* at = &p.objects(0)[0];
    // The five outer groups span the whole paragraph; only the sixth, the anchor's, is narrowed to
    // the drawing's 90 units.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at->as_box()->x0, p.x0);
        EXPECT_EQ(at->as_box()->x1, p.x1);
        at = &at->as_box()->children[0];
    }
    EXPECT_FLOAT_EQ(at->as_box()->x1, p.x0 + 90);
}

TEST(InlineFraming, AlternateContentWithoutADrawingChoiceShowsItsFallback)
{
    std::string content = "<mc:AlternateContent><mc:Choice Requires=\"w14\">" + text_run("choice") + "</mc:Choice><mc:Fallback>" + text_run("fallback")
        + "</mc:Fallback></mc:AlternateContent>";
    EXPECT_EQ(only(framed(content)).segments[0].text, "fallback");
    EXPECT_EQ(only(framed("<mc:AlternateContent><mc:Fallback>" + text_run("only") + "</mc:Fallback></mc:AlternateContent>")).segments[0].text, "only");
    // A choice that is passed over does not stand in for a missing fallback: the paragraph comes
    // out empty.
    EXPECT_EQ(only(framed("<mc:AlternateContent><mc:Choice Requires=\"w14\">" + text_run("choice") + "</mc:Choice></mc:AlternateContent>")).segments[0].text, "");
}

TEST(InlineFraming, WrappersLetTheirTextFlow)
{
    std::string content = "<w:sdt><w:sdtPr/><w:sdtContent>" + text_run("control ") + "</w:sdtContent></w:sdt>"
        + "<w:smartTag w:uri=\"u\" w:element=\"place\"><w:smartTagPr/>" + text_run("tag ") + "<w:smartTag w:element=\"city\">" + text_run("nested ") + "</w:smartTag></w:smartTag>"
        + "<w:customXml w:element=\"c\">" + text_run("custom ") + "</w:customXml>" + "<w:dir w:val=\"rtl\">" + text_run("dir ") + "</w:dir>"
        + "<w:bdo w:val=\"ltr\">" + text_run("bdo") + "</w:bdo>";
    // Each run keeps its trailing space, so the joined text shows that no run was lost, doubled or
    // moved. The property elements add no text, and right-to-left content stays in document order.
    EXPECT_EQ(only(framed(content)).segments[0].text, "control tag nested custom dir bdo");
}

TEST(InlineFraming, SimpleFieldClearsAnOpenField)
{
    // The complex field is begun and never ended. The simple field after it shows its stored
    // result, 4, in the reference colour, and the x that follows must be plain text again and not
    // part of the open field.
    auto stages = framed("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:fldSimple w:instr=\"PAGE\">" + text_run("4") + "</w:fldSimple>" + text_run("x"));
    auto const& segment = only(stages).segments[0];
    EXPECT_EQ(segment.text, "4x");
    EXPECT_EQ(segment.sections[0].format->color, reference_color);
    EXPECT_EQ(segment.sections[1].format->glyph_kind, 0);
}

TEST(InlineFraming, CommentRangesCountBytes)
{
    auto stages = framed(text_run("abc") + "<w:commentRangeStart w:id=\"1\"/>" + text_run("d\u00e9") + "<w:commentRangeEnd w:id=\"1\"/>" + "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>");
    auto const& p = only(stages);
    ASSERT_EQ(p.comments().size(), 1u);
    EXPECT_EQ(p.comments()[0].range_start, 3u);
    EXPECT_EQ(p.comments()[0].range_end, 6u);
    EXPECT_FALSE(p.comments()[0].header);
    // Comment range marks and bookmarks leave no group behind, unlike a hyperlink.
    EXPECT_TRUE(p.objects(0).empty());
}

TEST(InlineFraming, VmlPictureIsAGroupOfItsChildren)
{
    auto stages = framed("<w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + std::string("<w:p>") + text_run("boxed") + "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
    auto const& p = only(stages);
    // Text inside the box stays out of the line: the outer segment is empty, and the boxed
    // paragraph is reached only through the picture's group.
    EXPECT_EQ(p.segments[0].text, "");
    ASSERT_EQ(p.objects(0).size(), 1u);
    auto inner = paragraphs_of(p.objects(0));
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(paragraph_text(*inner[0]), "boxed");
}
