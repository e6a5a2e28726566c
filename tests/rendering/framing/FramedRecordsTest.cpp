/*
 * Checks how framed paragraphs store their segments, notes, comments, borders, shading and
 * drawings, and that editing a copied block leaves the original as it was. Each test builds
 * WordprocessingML from strings, runs it through the fixture's frame_document and reads the first
 * block of the first section. The paragraph and block pointers refer into the returned stages, so
 * the stages stay in a local for as long as they are read. Where a segment record lies in memory
 * is tested as well as what it contains.
 */
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;
using quarvel::stdx::Color;

namespace {

FramedStages records_framed(std::string const& body, std::string const& footnotes = {}, std::string const& comments = {})
{
    PackageParts parts;
    parts.body = body;
    parts.footnotes = footnotes;
    parts.comments = comments;
    return frame_document(parts);
}

// Without xml:space the blank ending "plain " could be dropped, and the two-run case expects
// "plain bold". The value goes in unescaped, so it must already be valid XML text.
std::string plain_run(std::string const& value)
{
    return run_xml("<w:t xml:space=\"preserve\">" + value + "</w:t>");
}

std::string drawing_in_line(long cx, long cy)
{
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>"
        + "<a:graphic><a:graphicData uri=\"u\"><pic:pic/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// The references in the test bodies must name these ids, 7 and 3. The strings are built before
// main; run_xml uses only its arguments and literals, so the order in which source files are
// initialised does not matter.
std::string const note_seven = "<w:footnote w:id=\"7\"><w:p>" + plain_run("note") + "</w:p></w:footnote>";
std::string const comment_three = "<w:comment w:id=\"3\" w:author=\"a\"><w:p>" + plain_run("remark") + "</w:p></w:comment>";

// std::less and std::less_equal order pointers even when they belong to different objects, which
// the built-in operators do not promise. The range is half open: the record's own address counts
// as inside, the one just past its end does not.
bool held_within(void const* address, void const* record, size_t size)
{
    auto const* at = static_cast<char const*>(address);
    auto const* begin = static_cast<char const*>(record);
    return std::less_equal<char const*>()(begin, at) && std::less<char const*>()(at, begin + size);
}

}

// The address of the first segment is compared with the bytes of the FramedBlock, so a segment
// list allocated elsewhere would fail even with the right text.
TEST(FramedRecords, AParagraphOfOneSegmentHoldsItInPlace)
{
    struct Case {
        char const* what;
        std::string body;
        std::string text;
    };
    // A change of format does not split a segment, and a paragraph without runs still has one,
    // with empty text. In the 300-character case only the segment record has to lie in the block;
    // its characters may be elsewhere.
    Case const cases[] = {
        { "a short paragraph", "<w:p>" + plain_run("123") + "</w:p>", "123" },
        { "runs of two formats", "<w:p>" + plain_run("plain ") + run_xml("<w:t>bold</w:t>", "<w:b/>") + "</w:p>", "plain bold" },
        { "an empty paragraph", "<w:p/>", "" },
        { "a long text", "<w:p>" + plain_run(std::string(300, 'x')) + "</w:p>", std::string(300, 'x') },
    };
    for (auto const& c : cases) {
        auto stages = records_framed(c.body);
        auto const& block = stages.framed.sections.at(0).body.at(0);
        auto const* paragraph = block.as_paragraph();
        ASSERT_NE(paragraph, nullptr) << c.what;
        ASSERT_EQ(paragraph->segments.size(), 1u) << c.what;
        EXPECT_EQ(paragraph->segments[0].text, c.text) << c.what;
        EXPECT_TRUE(held_within(paragraph->segments.data(), &block, sizeof(FramedBlock))) << c.what;
    }
    // A paragraph broken by a page break holds its segments in a block of their own, in order.
    auto stages = records_framed("<w:p>" + plain_run("a") + run_xml("<w:br w:type=\"page\"/>") + plain_run("b") + "</w:p>");
    auto const& block = stages.framed.sections.at(0).body.at(0);
    auto const& segments = block.as_paragraph()->segments;
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, "a");
    EXPECT_TRUE(block.as_paragraph()->closed(0));
    EXPECT_EQ(segments[1].text, "b");
    EXPECT_FALSE(held_within(segments.data(), &block, sizeof(FramedBlock)));
}

TEST(FramedRecords, NotesCommentsBordersShadingAndObjectsAreHeldApart)
{
    constexpr Color yellow { 255, 255, 0, 255 };
    struct Case {
        char const* what;
        std::string content;
        size_t footnotes;
        size_t comments;
        bool borders;
        std::optional<Color> shading;
        size_t inline_objects;
    };
    Case const cases[] = {
        { "plain text", plain_run("plain"), 0, 0, false, std::nullopt, 0 },
        { "a footnote", plain_run("a") + run_xml("<w:footnoteReference w:id=\"7\"/>"), 1, 0, false, std::nullopt, 0 },
        { "a comment", "<w:commentRangeStart w:id=\"3\"/>" + plain_run("b") + "<w:commentRangeEnd w:id=\"3\"/>" + run_xml("<w:commentReference w:id=\"3\"/>"), 0, 1, false, std::nullopt, 0 },
        { "borders", "<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"000000\"/></w:pBdr></w:pPr>" + plain_run("c"), 0, 0, true, std::nullopt, 0 },
        { "shading", "<w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/></w:pPr>" + plain_run("d"), 0, 0, false, yellow, 0 },
        { "an inline drawing", plain_run("e") + drawing_in_line(635 * 16 * 10, 635 * 16 * 5), 0, 0, false, std::nullopt, 1 },
    };
    for (auto const& c : cases) {
        // The same footnote and comment parts go into each case, so a count of zero shows that a
        // note reaches the paragraph through its reference and not merely by being in the package.
        auto stages = records_framed("<w:p>" + c.content + "</w:p>", note_seven, comment_three);
        auto const* paragraph = stages.framed.sections.at(0).body.at(0).as_paragraph();
        ASSERT_NE(paragraph, nullptr) << c.what;
        EXPECT_EQ(paragraph->footnotes().size(), c.footnotes) << c.what;
        EXPECT_EQ(paragraph->comments().size(), c.comments) << c.what;
        EXPECT_EQ(paragraph->borders() != nullptr, c.borders) << c.what;
        EXPECT_EQ(paragraph->shading(), c.shading) << c.what;
        EXPECT_EQ(paragraph->inline_objects(0).size(), c.inline_objects) << c.what;
        // The three counts are summed before the comparison, so a footnote gives 1 + 0 + 0 != 0.
        // Shading counts by being present, whatever its colour.
        bool const holds_any = c.footnotes + c.comments + c.inline_objects != 0 || c.borders || c.shading;
        // A paragraph with none of them holds no record for them.
        EXPECT_EQ(paragraph->extras_held.get() != nullptr, holds_any) << c.what;
        if (c.footnotes != 0) {
            EXPECT_EQ(paragraph->footnotes()[0].id, 7) << c.what;
            EXPECT_EQ(paragraph_text(*paragraphs_of(paragraph->footnotes()[0].blocks).at(0)), "note") << c.what;
        }
        if (c.comments != 0) {
            EXPECT_EQ(paragraph->comments()[0].id, 3) << c.what;
        }
    }
}

TEST(FramedRecords, ACopiedParagraphHoldsItsOwnNotesAndObjects)
{
    std::string const borders = "<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"000000\"/></w:pBdr></w:pPr>";
    auto stages = records_framed("<w:p>" + borders + plain_run("a") + run_xml("<w:footnoteReference w:id=\"7\"/>") + drawing_in_line(635 * 16 * 10, 635 * 16 * 5) + "</w:p>", note_seven);
    auto const& original = stages.framed.sections.at(0).body.at(0);
    // Taken before the copy is edited, this text is the reference for the later comparison, which
    // can catch changes to the original beyond the three values checked one by one.
    std::string const dumped = FramedDump::dump(stages.framed.sections, false);

    FramedBlock copy = original;
    auto* copied = copy.as_paragraph();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->extras_held.get(), original.as_paragraph()->extras_held.get());
    // The borders stay shared by the copies.
    EXPECT_EQ(copied->borders(), original.as_paragraph()->borders());
    ASSERT_EQ(copied->footnotes().size(), 1u);
    ASSERT_EQ(copied->inline_objects(0).size(), 1u);

    // The edits go through the copy's mutable accessors. If the extras were shared, the original
    // would now show id 99, no drawing and a shading.
    copied->extras().footnotes[0].id = 99;
    copied->objects_of(0).inline_objects.clear();
    copied->extras().shading = Color { 1, 2, 3, 255 };
    EXPECT_EQ(copied->footnotes()[0].id, 99);
    EXPECT_TRUE(copied->inline_objects(0).empty());
    EXPECT_EQ(original.as_paragraph()->footnotes()[0].id, 7);
    EXPECT_EQ(original.as_paragraph()->inline_objects(0).size(), 1u);
    EXPECT_FALSE(original.as_paragraph()->shading());
    EXPECT_EQ(FramedDump::dump(stages.framed.sections, false), dumped);

    // Assigned over, the copy takes the original's again.
    copy = original;
    // Assignment replaces and does not merge: the id returns from 99 to 7, the cleared drawing is
    // back, and the shading set only on the copy is gone.
    EXPECT_EQ(copy.as_paragraph()->footnotes()[0].id, 7);
    EXPECT_EQ(copy.as_paragraph()->inline_objects(0).size(), 1u);
    EXPECT_FALSE(copy.as_paragraph()->shading());
}

TEST(FramedRecords, ObjectsStayWithTheSegmentTheyCameIn)
{
    std::string const page_break = run_xml("<w:br w:type=\"page\"/>");
    struct Case {
        char const* what;
        std::string content;
        // Both lists hold one entry per segment and must be equally long, as the loop takes its
        // bound from texts and indexes inline_objects with it. Each U+FFFC in a text marks one
        // inline drawing, so { 1, 2, 0 } goes with one, two and no such characters.
        std::vector<size_t> inline_objects;
        std::vector<std::string> texts;
    };
    Case const cases[] = {
        { "in the first", plain_run("a") + drawing_in_line(635 * 160, 635 * 80) + page_break + plain_run("b"), { 1, 0 }, { "a\uFFFC", "b" } },
        { "in the second", plain_run("a") + page_break + plain_run("b") + drawing_in_line(635 * 160, 635 * 80), { 0, 1 }, { "a", "b\uFFFC" } },
        { "in both", drawing_in_line(635 * 160, 635 * 80) + page_break + drawing_in_line(635 * 160, 635 * 80) + drawing_in_line(635 * 320, 635 * 80) + page_break + plain_run("c"),
            { 1, 2, 0 }, { "\uFFFC", "\uFFFC\uFFFC", "c" } },
    };
    for (auto const& c : cases) {
        auto stages = records_framed("<w:p>" + c.content + "</w:p>");
        auto const* paragraph = stages.framed.sections.at(0).body.at(0).as_paragraph();
        ASSERT_NE(paragraph, nullptr) << c.what;
        ASSERT_EQ(paragraph->segments.size(), c.texts.size()) << c.what;
        for (size_t s = 0; s < c.texts.size(); ++s) {
            EXPECT_EQ(paragraph->segments[s].text, c.texts[s]) << c.what << ", segment " << s;
            EXPECT_EQ(paragraph->inline_objects(s).size(), c.inline_objects[s]) << c.what << ", segment " << s;
            EXPECT_TRUE(paragraph->objects(s).empty()) << c.what << ", segment " << s;
        }
        // Past the last segment there are none.
        EXPECT_TRUE(paragraph->inline_objects(c.texts.size()).empty()) << c.what;
    }
    // The wider drawing of "in both" is the second of its segment.
    auto stages = records_framed("<w:p>" + cases[2].content + "</w:p>");
    auto const objects = stages.framed.sections.at(0).body.at(0).as_paragraph()->inline_objects(1);
    ASSERT_EQ(objects.size(), 2u);
    auto width = [](FramedBlock const& block) { return block.as_box()->x1 - block.as_box()->x0; };
    // Extents are in EMU, 635 to a twip. 635 * 160 is thus 160 twips and comes out 10 wide, which
    // makes 16 twips to the unit; 635 * 320 is 320 twips, hence 20.
    EXPECT_FLOAT_EQ(width(objects[0]), 10);
    EXPECT_FLOAT_EQ(width(objects[1]), 20);
}
