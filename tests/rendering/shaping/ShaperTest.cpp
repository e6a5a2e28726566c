/*
 * Builds framed paragraphs, boxes and sections by hand, shapes them, and checks the resulting
 * nodes field by field. Most tests take a slot from test_slot() and a Shaper at one pixel per
 * point without formatting marks, so expected positions can be worked out from the framed edges
 * and indents. Others call substitute_page_number directly on a text and its sections, or
 * shape_sections on a whole section. Several rest on character counts, by which notes and comments
 * find their line and page numbers keep their places. The slot holds the text cache, so what one
 * shaping leaves there can serve the next shaping in the same test.
 */
#include "rendering/LayoutDump.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/ShapingFixture.h"
#include "rendering/shaping/Shaper.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The usual options: section index 0 and page fields left with their framed text, so the last
// number, the page, has no effect on the text.
ShapeOptions const body { 0, PageNumbers::AsFramed, 0 };

// A reference lies anchor characters into the segment with the given index. The text carries the
// id, as in "note 2", so a test can tell from the shaped nodes which note it has.
FramedNote note_at(int64_t id, uint64_t segment, uint64_t anchor)
{
    FramedNote note;
    note.id = id;
    note.segment = segment;
    note.anchor = anchor;
    note.blocks = text_blocks("note " + std::to_string(id));
    return note;
}

// Like note_at, but with the same text whatever the id, and with a header paragraph of its own,
// "Author", which is shaped apart from the blocks.
FramedComment comment_at(int64_t id, uint64_t segment, uint64_t anchor)
{
    FramedComment comment;
    comment.id = id;
    comment.segment = segment;
    comment.anchor = anchor;
    comment.blocks = text_blocks("comment");
    comment.header = std::make_shared<FramedParagraph const>(mono_paragraph({ "Author" }));
    return comment;
}

// The index among the paragraph's lines of the line that holds each footnote, endnote and
// comment.
std::vector<size_t> hung_on(ShapedParagraph const& paragraph)
{
    // Gives one entry for each note or comment, in the order of the lines and not of the
    // references: one on the first line and two on the second give 0, 1, 1.
    std::vector<size_t> lines;
    size_t line_index = 0;
    for (auto const& item : paragraph.items) {
        auto const* line = item.as_line();
        if (!line)
            continue;
        for (size_t n = 0; n < line->footnotes().size() + line->endnotes().size() + line->comments().size(); ++n)
            lines.push_back(line_index);
        ++line_index;
    }
    return lines;
}

}

// The x of a line is the point its text is aligned to, not its left edge. With edges 100 and 500
// and a left indent of 20, centred text gets (120 + 500) / 2 = 310; a right indent of 40 makes
// that (120 + 460) / 2 = 290. Right-aligned text gets 500 or 460, and the other values get 120.
TEST(Shaper, LinesStartAtTheAnchorOfTheirJustification)
{
    struct Case {
        uint8_t justification;
        float indent_right;
        float x;
    };
    // Edges 100 and 500, left indent 20.
    Case const cases[] = {
        { 1, 0, 310 },   // centred on 120..500
        { 1, 40, 290 },  // centred on 120..460
        { 11, 0, 500 },  // right-aligned text ends at the right edge
        { 11, 40, 460 }, // or at the right indent
        { 10, 0, 120 },
        { 0, 0, 120 },
        { 2, 0, 120 },
        { 3, 0, 120 },
    };
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    for (auto const& c : cases) {
        FramedParagraph framed = mono_paragraph({ "abcd" });
        framed.change_format([&](ParagraphFormat& format) { format.indent_left = 20; format.indent_right = c.indent_right; format.justification = c.justification; });
        // The origin worked out from the framed paragraph and the x of the shaped line must agree
        // exactly.
        EXPECT_EQ(line_origin(framed), c.x) << int(c.justification);
        ShapedParagraph paragraph = shaper.shape_paragraph(framed, body);
        ASSERT_EQ(paragraph.items.size(), 1u);
        auto const& line = paragraph.items[0];
        EXPECT_EQ(line.as_line()->x, c.x) << int(c.justification);
        // Checks that the text really lies as x says: its middle, right edge or left edge falls on
        // x, depending on the justification. These sums involve the text's width, hence the
        // comparison with a float tolerance.
        Rect const bounds = line.bounds();
        if (c.justification == 1)
            EXPECT_FLOAT_EQ((bounds.min_x + bounds.max_x) * 0.5f, c.x);
        else if (c.justification == 11)
            EXPECT_FLOAT_EQ(bounds.max_x, c.x);
        else
            EXPECT_FLOAT_EQ(bounds.min_x, c.x);
    }
}

TEST(Shaper, ParagraphFieldsAndSegmentsBecomeItems)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    FramedParagraph framed = mono_paragraph({ "one", "two", "three" });
    // Closing segment 0 is what sets closes_segment on its line; segment 1 stays open, and its
    // line must not have the flag.
    framed.close(0);
    // Objects of a segment come before its line: the image hung on segment 1 becomes item 1,
    // between "one" and "two".
    framed.objects_of(1).objects.push_back(FramedBlock::image(FramedImage { "bytes://i", nullptr, FramedRect { 100, 0, 150, 40 } }));
    framed.change_format([&](ParagraphFormat& format) { format.style = quarvel::stdx::SharedConst<std::string>::make("Quote"); });
    framed.block_id = 12;
    // The flags are set so that each can be told from its neighbours: widow control off, the
    // others on, and unequal spaces of 3 and 4.
    framed.change_format([&](ParagraphFormat& format) { format.space_before = 3; format.space_after = 4; format.contextual_spacing = true; format.widow_control = false; format.keep_lines = true; format.page_break_before = true; });
    framed.extras().shading = quarvel::stdx::Color { 1, 2, 3, 255 };
    // The first option is the section index, which the paragraph must hand back as 5.
    ShapedParagraph paragraph = shaper.shape_paragraph(framed, ShapeOptions { 5, PageNumbers::AsFramed, 0 });
    ASSERT_EQ(paragraph.items.size(), 4u);
    EXPECT_TRUE(paragraph.items[0].as_line());
    EXPECT_TRUE(paragraph.items[0].as_line()->closes_segment);
    EXPECT_TRUE(paragraph.items[1].as_image());
    EXPECT_FALSE(paragraph.items[2].as_line()->closes_segment);
    // item_texts gives the lines' texts only, so the image leaves no gap among the three.
    EXPECT_EQ(item_texts(paragraph), (std::vector<std::string> { "one", "two", "three" }));
    EXPECT_EQ(paragraph.style_id(), "Quote");
    EXPECT_EQ(paragraph.block_id, 12u);
    EXPECT_EQ(paragraph.section_index(), 5u);
    EXPECT_EQ(paragraph.space_before, 3);
    EXPECT_EQ(paragraph.space_after(), 4);
    EXPECT_TRUE(paragraph.contextual_spacing());
    EXPECT_FALSE(paragraph.widow_control());
    EXPECT_TRUE(paragraph.keep_lines());
    EXPECT_TRUE(paragraph.page_break_before());
    EXPECT_FALSE(paragraph.is_split);
    EXPECT_EQ(paragraph.shading(), framed.shading());

    // One empty segment gives one line; no segments, no items.
    EXPECT_EQ(shaper.shape_paragraph(mono_paragraph({ "" }), body).items.size(), 1u);
    EXPECT_TRUE(shaper.shape_paragraph(mono_paragraph({}), body).items.empty());
}

// A line takes the references up to and including its running count of characters. The first line
// counts 12, so anchors 0 and 12 hang there; 15 lies past 12 and hangs on the second line, which
// ends at 22.
TEST(Shaper, NotesAndCommentsHangOnTheLineThatHoldsTheirReference)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    // Twelve counted characters on the first line (the newline included), ten on the second.
    FramedParagraph framed = mono_paragraph({ "abcdefghijk\nlmnopqrstu" });
    // The note further on is added first, so the result can't rest on the references being in
    // order of their anchors.
    framed.extras().footnotes.push_back(note_at(1, 0, 15));
    framed.extras().footnotes.push_back(note_at(2, 0, 0));
    framed.extras().endnotes.push_back(note_at(3, 0, 12));
    framed.extras().comments.push_back(comment_at(4, 0, 15));
    ShapedParagraph paragraph = shaper.shape_paragraph(framed, body);
    ASSERT_EQ(paragraph.items.size(), 2u);
    auto const& first = *paragraph.items[0].as_line();
    auto const& second = *paragraph.items[1].as_line();
    ASSERT_EQ(second.footnotes().size(), 1u);
    EXPECT_EQ(second.footnotes()[0].note_id, 1);
    // The offset stays the anchor within the segment; it is not made relative to the line.
    EXPECT_EQ(second.footnotes()[0].offset, 15u);
    ASSERT_EQ(first.footnotes().size(), 1u);
    EXPECT_EQ(first.footnotes()[0].note_id, 2);
    // Looks for the note's own text in the dump, which shows that its blocks were shaped and that
    // this is note 2.
    EXPECT_EQ(LayoutDump::dump_nodes(first.footnotes()[0].nodes).find("\"note 2\"") != std::string::npos, true);
    ASSERT_EQ(first.endnotes().size(), 1u);
    ASSERT_EQ(second.comments().size(), 1u);
    auto const& comment = *second.comments()[0].as_comment();
    EXPECT_EQ(comment.comment_id, 4u);
    // The distance runs from the anchor to the end of the line that holds it: 22 characters up to
    // the end of the second line, less 15, is 7.
    EXPECT_EQ(comment.anchor_distance, 22u - 15u);
    ASSERT_TRUE(comment.header);
    EXPECT_EQ(item_texts(*comment.header), (std::vector<std::string> { "Author" }));
    ASSERT_EQ(comment.blocks.size(), 1u);
}

TEST(Shaper, ReferencesInLaterSegmentsCountFromTheirSegmentsFirstLine)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    // A page break closed the first segment: a reference 2 characters into the second segment
    // hangs there, not on the first line.
    FramedParagraph framed = mono_paragraph({ "abcdef", "ghijkl" });
    framed.close(0);
    framed.extras().footnotes.push_back(note_at(1, 1, 2));
    framed.extras().comments.push_back(comment_at(2, 1, 2));
    framed.extras().footnotes.push_back(note_at(3, 0, 2));
    ShapedParagraph paragraph = shaper.shape_paragraph(framed, body);
    EXPECT_EQ(hung_on(paragraph), (std::vector<size_t> { 0, 1, 1 }));
    // The second segment has 6 characters and the anchor is 2, so 4 remain; the first segment's
    // characters do not enter the count.
    EXPECT_EQ(paragraph.items[1].as_line()->comments()[0].as_comment()->anchor_distance, 4u);
}

TEST(Shaper, NotesAndCommentsAreNeverDropped)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    // Beyond the count: the paragraph's last line.
    FramedParagraph beyond = mono_paragraph({ "ab", "cd" });
    beyond.extras().footnotes.push_back(note_at(1, 0, 100));
    beyond.extras().comments.push_back(comment_at(2, 7, 0));
    ShapedParagraph paragraph = shaper.shape_paragraph(beyond, body);
    EXPECT_EQ(hung_on(paragraph), (std::vector<size_t> { 1, 1 }));

    // A paragraph without segments (a section break's mark removed) holds them on an empty line.
    FramedParagraph no_segments = mono_paragraph({});
    no_segments.extras().comments.push_back(comment_at(5, 0, 0));
    no_segments.extras().endnotes.push_back(note_at(6, 0, 0));
    ShapedParagraph empty = shaper.shape_paragraph(no_segments, body);
    ASSERT_EQ(empty.items.size(), 1u);
    auto const& line = *empty.items[0].as_line();
    // The line made to carry them has no text, so any reader of row_text must allow for null.
    EXPECT_FALSE(line.row_text);
    EXPECT_EQ(line.comments().size(), 1u);
    EXPECT_EQ(line.endnotes().size(), 1u);
    // The paragraph is moved into the node here, so the checks through line, which refers into it,
    // have to come first.
    LayoutNode node(std::move(empty));
    // The line made for the references takes no room: the paragraph is as high as one without
    // lines.
    EXPECT_EQ(node.height(), 0);
}

// A header with two page fields, each framed as "1", so that a substitution reaching only the
// first would show as "Page 7 of 1.".
TEST(Shaper, PageNumbersAreSubstitutedInEveryPageField)
{
    // A run is a page field by its format alone; its text is the result to be replaced.
    auto page_field = [] {
        RunFormat f = format("mono", 10);
        f.page_field = true;
        return f;
    };
    FramedParagraph header;
    header.x0 = 0;
    header.x1 = 400;
    FramedSegment& segment = header.segments.emplace_back();
    segment.append_run("Page ", format("mono", 10));
    segment.append_run("1", page_field());
    segment.append_run(" of ", format("mono", 10));
    segment.append_run("1", page_field());
    segment.append_run(".", format("mono", 10));

    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    ShapedParagraph page7 = shaper.shape_paragraph(header, ShapeOptions { 0, PageNumbers::Substituted, 7 });
    EXPECT_EQ(item_texts(page7), (std::vector<std::string> { "Page 7 of 7." }));
    // The same framed header, shaped as framed after page 7, still reads "1": substitution works
    // on the shaped text and leaves the framed runs as they were.
    ShapedParagraph framed_text = shaper.shape_paragraph(header, body);
    EXPECT_EQ(item_texts(framed_text), (std::vector<std::string> { "Page 1 of 1." }));

    // Text shaped for pages 9 and 10 gives two cache entries; page 9 again takes the first.
    slot->text_cache.clear();
    auto page9 = shaper.shape_paragraph(header, ShapeOptions { 0, PageNumbers::Substituted, 9 });
    auto page10 = shaper.shape_paragraph(header, ShapeOptions { 0, PageNumbers::Substituted, 10 });
    auto page9_again = shaper.shape_paragraph(header, ShapeOptions { 0, PageNumbers::Substituted, 9 });
    EXPECT_EQ(slot->text_cache.size(), 2u);
    EXPECT_EQ(item_texts(page10), (std::vector<std::string> { "Page 10 of 10." }));
    // An equal job shows that the second shaping for page 9 was served by the first one's entry.
    EXPECT_EQ(page9.items[0].as_line()->row_text->job, page9_again.items[0].as_line()->row_text->job);
}

// The field "1" holds one character and becomes "12". Its section keeps bytes 0 to 1 with the
// first digit, a new section takes 1 to 2 for the second, and the section after them moves by one
// byte, from 1..4 to 2..5.
TEST(Shaper, SubstitutionMovesTheRangesAfterAField)
{
    std::string text = "1 ab";
    std::vector<TextSection> sections(2);
    RunFormat field = format("mono", 10);
    field.page_field = true;
    // The two sections cover the text without a gap, as bytes 0 to 1 and 1 to 4 of "1 ab".
    sections[0] = TextSection { field, 0, 1, 0 };
    sections[1] = TextSection { format("mono", 10), 1, 4, 0 };
    substitute_page_number(text, sections, 12);
    EXPECT_EQ(text, "12 ab");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].byte_start, 0u);
    EXPECT_EQ(sections[0].byte_end, 1u);
    EXPECT_EQ(sections[1].byte_start, 1u);
    EXPECT_EQ(sections[1].byte_end, 2u);
    EXPECT_EQ(sections[2].byte_start, 2u);
    EXPECT_EQ(sections[2].byte_end, 5u);

    // A range off the characters' boundaries stays as it is.
    std::string accented = "\xC3\xA9x";
    std::vector<TextSection> off(1);
    // The accented letter takes two bytes, so a range from byte 1 begins in the middle of it.
    // Replacing there would break the UTF-8, so neither the text nor the range changes.
    off[0] = TextSection { format("mono", 10), 1, 3, 0 };
    off[0].format.edit().page_field = true;
    substitute_page_number(accented, off, 3);
    EXPECT_EQ(accented, "\xC3\xA9x");
    EXPECT_EQ(off[0].byte_end, 3u);
    // So does a range beyond the text.
    std::vector<TextSection> beyond(1);
    // The text has 3 bytes and the range ends at 9. The text is still the one from the case above,
    // since that call changed nothing.
    beyond[0] = TextSection { format("mono", 10), 2, 9, 0 };
    beyond[0].format.edit().page_field = true;
    substitute_page_number(accented, beyond, 3);
    EXPECT_EQ(accented, "\xC3\xA9x");
}

// A page number takes the places of the result's characters that it replaces, as the model
// counts them: digits beyond them continue the last place (or take none), markers hold the rest.
TEST(Shaper, APageNumberTakesThePlacesOfTheResultItReplaces)
{
    struct Case {
        std::string result;
        uint64_t page;
        std::string text;
        // Per section after the substitution: its byte range and what its characters are.
        std::vector<std::string> sections;
    };
    std::vector<Case> const cases {
        { "1", 7, "7 ab", { "0-1 text", "1-4 text" } },
        { "1", 12, "12 ab", { "0-1 text", "1-2 continues", "2-5 text" } },
        { "1", 123, "123 ab", { "0-1 text", "1-3 continues", "3-6 text" } },
        { "10", 7, "7 ab", { "0-1 text", "1-1 marker", "1-4 text" } },
        { "100", 7, "7 ab", { "0-1 text", "1-1 marker", "1-1 marker", "1-4 text" } },
        { "", 7, "7 ab", { "0-1 no place", "1-4 text" } },
    };
    for (auto const& c : cases) {
        std::string text = c.result + " ab";
        RunFormat field = format("mono", 10);
        field.page_field = true;
        // The results are plain digits or empty, so their length in bytes is also their count of
        // characters.
        auto const end = static_cast<uint32_t>(c.result.size());
        // The second section covers " ab", three bytes right after the field. For an empty result
        // the field's section is 0 to 0, yet it must still receive the digit.
        std::vector<TextSection> sections { TextSection { field, 0, end, 0 }, TextSection { format("mono", 10), end, end + 3, 0 } };
        substitute_page_number(text, sections, c.page);
        EXPECT_EQ(text, c.text) << c.result << " on page " << c.page;
        std::vector<std::string> seen;
        for (auto const& section : sections) {
            // Turns each section into a short string, so that a failed case prints its whole
            // layout. A marker is recognised first, then a continuation, then a run without a
            // place; whatever is left is ordinary text.
            std::string what = section.format->glyph_kind == static_cast<uint8_t>(GlyphKind::EmptyMarker) ? "marker"
                : section.format->continues_character                                                  ? "continues"
                : section.format->no_position                                                          ? "no place"
                                                                                                       : "text";
            seen.push_back(std::to_string(section.byte_start) + "-" + std::to_string(section.byte_end) + " " + what);
        }
        EXPECT_EQ(seen, c.sections) << c.result << " on page " << c.page;
    }
}

TEST(Shaper, BlocksOfEveryKind)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    FramedRun run;
    run.text = "stray";
    // A run outside any paragraph gives an Empty node instead of a failure, the same as an empty
    // block; its text does not appear.
    EXPECT_EQ(shaper.shape_block(FramedBlock::run(run), body).kind(), LayoutNodeKind::Empty);
    EXPECT_EQ(shaper.shape_block(FramedBlock::empty(), body).kind(), LayoutNodeKind::Empty);

    auto bytes = std::make_shared<std::string const>("PNG");
    LayoutNode image = shaper.shape_block(FramedBlock::image(FramedImage { "bytes://p", bytes, FramedRect { 1, 2, 3, 4 } }), body);
    ASSERT_TRUE(image.as_image());
    EXPECT_EQ(image.as_image()->source, "bytes://p");
    // Compares the pointers, not the contents: the node must share the image's bytes with the
    // framed block.
    EXPECT_EQ(image.as_image()->bytes, bytes);
    EXPECT_EQ(image.as_image()->rect, (Rect { 1, 2, 3, 4 }));

    std::vector<FramedBlock> listed;
    listed.push_back(FramedBlock::paragraph(mono_paragraph({ "x" })));
    LayoutNode list = shaper.shape_block(FramedBlock::list(std::move(listed)), body);
    ASSERT_TRUE(list.as_container());
    EXPECT_EQ(list.as_container()->children.size(), 1u);
    // The list was given no vertical reference, yet its container has 2; the cell further down
    // keeps the 1 set on its box.
    EXPECT_EQ(list.as_container()->v_reference, 2);

    // The numbers are mostly distinct, so that a field copied to the wrong place shows up: margins
    // 1 to 4, heights 5 and 50, offset 7.
    FramedBox box;
    box.children.push_back(FramedBlock::paragraph(mono_paragraph({ "cell" })));
    box.fill = quarvel::stdx::Color { 9, 9, 9, 255 };
    box.min_height = 5;
    box.max_height = 50;
    box.offset_y = 7;
    // Only the left border is set; the top one must stay absent instead of being filled in from
    // it.
    box.border_left = FramedBorder { 1, { 0, 0, 0, 255 } };
    box.block_id = 33;
    box.margin_top = 1;
    box.margin_right = 2;
    box.margin_bottom = 3;
    box.margin_left = 4;
    box.x0 = 10;
    box.x1 = 90;
    box.in_flow = false;
    box.vertical_alignment = 2;
    box.vertical_reference = 1;
    // The box is passed without a move, because the checks below read its fill and border again.
    LayoutNode cell = shaper.shape_block(FramedBlock::box(FramedBlockKind::Cell, box), body);
    auto const& container = *cell.as_container();
    EXPECT_EQ(container.children.size(), 1u);
    EXPECT_EQ(container.fill, box.fill);
    EXPECT_EQ(container.min_height, 5);
    EXPECT_EQ(container.max_height, 50);
    EXPECT_EQ(container.offset_y, 7);
    EXPECT_EQ(container.border_left, box.border_left);
    EXPECT_FALSE(container.border_top);
    EXPECT_EQ(container.block_id, 33u);
    EXPECT_EQ(container.margin_left, 4);
    EXPECT_EQ(container.x1, 90);
    EXPECT_EQ(container.in_flow, 0);
    EXPECT_EQ(container.v_align, 2);
    EXPECT_EQ(container.v_reference, 1);
}

TEST(Shaper, SectionsCarryTheirGeometrySeparatorsAndBody)
{
    FramedSection framed;
    // Width and height, the content rectangle, then the header and footer distances. The shaped
    // page rectangle is built from the first two, with its origin at 0, 0.
    framed.geometry = SectionGeometry { 612, 792, FramedRect { 72, 90, 540, 700 }, 36, 30 };
    framed.title_page = true;
    // Set against title_page, which is true, so that the two flags can't be exchanged unseen.
    framed.new_page = false;
    framed.body.push_back(FramedBlock::paragraph(mono_paragraph({ "body" })));
    FramedNote separator;
    // The id -1 must come through unchanged, which needs a signed note id.
    separator.id = -1;
    separator.separator = true;
    separator.blocks = text_blocks("----");
    // Only the footnote separator is given; the endnote separator has to remain absent, not borrow
    // this one.
    framed.footnote_separator = separator;
    auto slot = test_slot();
    // Shapes whole sections from the slot alone, without a Shaper made by the caller.
    auto sections = shape_sections({ framed }, *slot);
    ASSERT_EQ(sections.size(), 1u);
    auto const& section = sections[0];
    EXPECT_EQ(section.page_rect, (Rect { 0, 0, 612, 792 }));
    EXPECT_EQ(section.content_rect, (Rect { 72, 90, 540, 700 }));
    EXPECT_EQ(section.header_distance, 36);
    EXPECT_EQ(section.footer_distance, 30);
    EXPECT_TRUE(section.title_page);
    EXPECT_FALSE(section.starts_new_page);
    ASSERT_TRUE(section.footnote_separator);
    EXPECT_EQ(section.footnote_separator->note_id, -1);
    EXPECT_TRUE(section.footnote_separator->separator);
    EXPECT_EQ(section.footnote_separator->nodes.size(), 1u);
    EXPECT_FALSE(section.endnote_separator);
    EXPECT_TRUE(section.endnotes.empty());
    ASSERT_EQ(section.body.size(), 1u);
}

// The first line counts three characters, "ab" and the newline, so an anchor of 4 lies past it.
// Were the marker counted too, the first line would reach 4 and keep the note.
TEST(Shaper, EmptyMarkersAreNoCharactersWhenReferencesAreCounted)
{
    // A comment reference's marker, then "ab" and a newline on the first line, "cd" on the
    // second: a note after "ab\nc" (four characters) hangs on the second line.
    FramedParagraph framed = mono_paragraph({});
    FramedSegment& segment = framed.segments.emplace_back();
    RunFormat marker = format("mono", 10);
    marker.glyph_kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
    segment.append_run("", marker);
    segment.append_run("ab\ncd", format("mono", 10));
    framed.extras().footnotes.push_back(note_at(1, 0, 4));
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    ShapedParagraph paragraph = shaper.shape_paragraph(framed, body);
    // Makes sure of the line break first, since the expected line index rests on it.
    ASSERT_EQ(item_texts(paragraph), (std::vector<std::string> { "ab\n", "cd" }));
    EXPECT_EQ(hung_on(paragraph), (std::vector<size_t> { 1 }));
}

// Neighbouring paragraphs with equal formats hold the same record of their look, so changing the
// look of one must give it a record of its own and not touch the shared one.
TEST(Shaper, ParagraphsOfEqualLooksShareOneRecord)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    // Sets auto_after along with the space. In the plain runs of blocks this changes nothing and
    // the given space is kept; it matters for the cell at the end.
    auto spaced = [](float after) {
        FramedParagraph paragraph = mono_paragraph({ "p" });
        paragraph.change_format([&](ParagraphFormat& format) { format.space_after = after; format.auto_after = true; });
        return FramedBlock::paragraph(std::move(paragraph));
    };
    // Each case: the space after of each paragraph, and which of them share the record of
    // the paragraph before them.
    struct Case {
        std::vector<float> after;
        // One entry for each paragraph. The first is never read, as there is no paragraph before
        // it.
        std::vector<bool> shares_previous;
    };
    // Sharing is checked against the previous paragraph only. In 4, 6, 4 each differs from the one
    // before it, so none shares; the test says nothing of the first and third.
    Case const cases[] = {
        { { 4, 4, 4 }, { false, true, true } },
        { { 4, 6, 6 }, { false, false, true } },
        { { 4, 6, 4 }, { false, false, false } },
    };
    for (auto const& one : cases) {
        std::vector<FramedBlock> blocks;
        for (float after : one.after)
            blocks.push_back(spaced(after));
        // A new vector for each case, since the nodes are matched to the case's values by index.
        std::vector<LayoutNode> nodes;
        shaper.shape_blocks(blocks, body, nodes);
        ASSERT_EQ(nodes.size(), one.after.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto const& paragraph = *nodes[i].as_paragraph();
            EXPECT_EQ(paragraph.space_after(), one.after[i]);
            if (i > 0) {
                EXPECT_EQ(paragraph.shared_look() == nodes[i - 1].as_paragraph()->shared_look(), one.shares_previous[i]) << i;
            }
        }
    }

    // A cell's last paragraph loses its automatic space after: it takes a record of its own,
    // and the paragraphs before it keep theirs.
    FramedBox box;
    // Three paragraphs of equal format, which would all share one record outside a cell.
    for (int i = 0; i < 3; ++i)
        box.children.push_back(spaced(4));
    LayoutNode cell = shaper.shape_block(FramedBlock::box(FramedBlockKind::Cell, box), body);
    auto const& children = cell.as_container()->children;
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].as_paragraph()->space_after(), 4);
    EXPECT_EQ(children[1].as_paragraph()->space_after(), 4);
    // Its automatic space of 4 is gone, while the two before it still have theirs: the 0 must not
    // be written into the record they share.
    EXPECT_EQ(children[2].as_paragraph()->space_after(), 0);
    EXPECT_TRUE(children[0].as_paragraph()->shared_look() == children[1].as_paragraph()->shared_look());
    // The third paragraph has left the shared record, and the check above shows that the first two
    // still hold one between them.
    EXPECT_FALSE(children[1].as_paragraph()->shared_look() == children[2].as_paragraph()->shared_look());
}
