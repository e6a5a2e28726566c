/*
 * Reads wp:anchor and wp:inline frames and checks three things: the text they are written as, the
 * values their accessors give, and what edits change. A test parses its own XML with read();
 * read_as<>() then gives a typed reference into that result, which must stay in scope while the
 * reference is used. Edits go through result.root, and written() shows the tree as it stands after
 * them. The two sample frames at the top are already in the writer's form, so they serve as input
 * and as expected output.
 */
#include "../theme/ThemeTestSupport.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/wp/Drawings.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// A floating frame as Word writes it, every child in the schema's order.
constexpr char const* word_anchor
    = "<wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"251659264\" "
      "behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\" wp14:anchorId=\"1C2D\" xmlns:wp14=\"urn:wp14\">"
      "<wp:simplePos x=\"0\" y=\"0\" />"
      "<wp:positionH relativeFrom=\"page\"><wp:posOffset>-12700</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:align>top</wp:align></wp:positionV>"
      "<wp:extent cx=\"2374265\" cy=\"1403985\" />"
      "<wp:effectExtent l=\"-6350\" t=\"0\" r=\"3175\" b=\"5715\" />"
      "<wp:wrapSquare wrapText=\"bothSides\" />"
      "<wp:docPr id=\"307\" name=\"Text Box 2\" />"
      "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"urn:a\" /></wp:cNvGraphicFramePr>"
      "<a:graphic xmlns:a=\"urn:a\"><a:graphicData uri=\"urn:pic\" /></a:graphic>"
      "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>"
      "<wp14:sizeRelV relativeFrom=\"margin\"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV>"
      "</wp:anchor>";

// Attribute spacing, the " />" endings and the order of the children must stay as the writer makes
// them. Any other layout would fail the byte comparison even if the meaning were the same.
constexpr char const* word_inline
    = "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" wp14:editId=\"5A\">"
      "<wp:extent cx=\"5486400\" cy=\"3200400\" />"
      "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\" />"
      "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"a &amp; b\" />"
      "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"urn:a\" noChangeAspect=\"1\" /></wp:cNvGraphicFramePr>"
      "<a:graphic xmlns:a=\"urn:a\"><a:graphicData uri=\"urn:pic\" /></a:graphic>"
      "</wp:inline>";

}

TEST(DrawingFrame, FramesInOrderComeBackByteForByte)
{
    // Input and expected output are the same string, so a moved child, a lost attribute or a
    // changed space shows up here.
    for (char const* xml : { word_anchor, word_inline }) {
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_EQ(result.written(), xml);
        EXPECT_TRUE(result.messages().empty()) << xml;
    }
}

TEST(DrawingFrame, NothingIsAddedDroppedOrMovedOutOfItsPlace)
{
    // Input, expected output and, where there are any, the expected messages. Typed children are
    // sorted into the schema's order, repeats of one type keep their own order, and other children
    // travel with the one they followed. An empty anchor closes itself while an empty inline gets
    // both tags. In the last case </w:r> arrives while wp:docPr is open: it is reported as
    // unexpected and closes nothing, so wp:docPr, wp:inline and w:r are then reported as unclosed,
    // from the inside out.
    WriteCase const cases[] = {
        // No child is invented for a frame that lacks one.
        { "<wp:anchor behindDoc=\"0\"/>", "<wp:anchor behindDoc=\"0\" />" },
        { "<wp:anchor></wp:anchor>", "<wp:anchor />" },
        { "<wp:inline/>", "<wp:inline></wp:inline>" },
        // Repeated typed children are all kept, in their order.
        { "<wp:anchor><wp:wrapSquare a=\"1\"/><wp:wrapSquare a=\"2\"/><wp:docPr id=\"1\"/></wp:anchor>",
            "<wp:anchor><wp:wrapSquare a=\"1\" /><wp:wrapSquare a=\"2\" /><wp:docPr id=\"1\" /></wp:anchor>" },
        { "<wp:inline><wp:extent cx=\"1\" cy=\"1\"/><wp:extent cx=\"2\" cy=\"2\"/></wp:inline>",
            "<wp:inline><wp:extent cx=\"1\" cy=\"1\" /><wp:extent cx=\"2\" cy=\"2\" /></wp:inline>" },
        { "<wp:inline><wp:cNvGraphicFramePr/><wp:cNvGraphicFramePr a=\"1\"/></wp:inline>",
            "<wp:inline><wp:cNvGraphicFramePr /><wp:cNvGraphicFramePr a=\"1\" /></wp:inline>" },
        // Alternate content and unknown children stay behind the child they followed.
        { "<wp:anchor><wp:simplePos x=\"0\" y=\"0\"/><mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:positionH relativeFrom=\"page\">"
          "<wp14:pctPosHOffset>5900</wp14:pctPosHOffset></wp:positionH></mc:Choice><mc:Fallback><wp:positionH relativeFrom=\"page\">"
          "<wp:posOffset>458470</wp:posOffset></wp:positionH></mc:Fallback></mc:AlternateContent><wp:positionV relativeFrom=\"margin\">"
          "<wp:align>top</wp:align></wp:positionV><x:ext/><wp:extent cx=\"1\" cy=\"2\"/></wp:anchor>",
            "<wp:anchor><wp:simplePos x=\"0\" y=\"0\" /><mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:positionH relativeFrom=\"page\">"
            "<wp14:pctPosHOffset>5900</wp14:pctPosHOffset></wp:positionH></mc:Choice><mc:Fallback><wp:positionH relativeFrom=\"page\">"
            "<wp:posOffset>458470</wp:posOffset></wp:positionH></mc:Fallback></mc:AlternateContent><wp:positionV relativeFrom=\"margin\">"
            "<wp:align>top</wp:align></wp:positionV><x:ext /><wp:extent cx=\"1\" cy=\"2\" /></wp:anchor>" },
        // Children out of the schema's order are written in it.
        { "<wp:anchor><wp14:sizeRelV/><a:graphic/><wp14:sizeRelH/><wp:docPr id=\"1\"/><wp:extent cx=\"1\" cy=\"1\"/><wp:simplePos x=\"0\" y=\"0\"/><wp:cNvGraphicFramePr/></wp:anchor>",
            "<wp:anchor><wp:simplePos x=\"0\" y=\"0\" /><wp:extent cx=\"1\" cy=\"1\" /><wp:docPr id=\"1\" /><wp:cNvGraphicFramePr /><a:graphic />"
            "<wp14:sizeRelH /><wp14:sizeRelV /></wp:anchor>" },
        { "<wp:inline><a:graphic/><wp:docPr id=\"1\"/><wp:extent cx=\"1\" cy=\"1\"/></wp:inline>",
            "<wp:inline><wp:extent cx=\"1\" cy=\"1\" /><wp:docPr id=\"1\" /><a:graphic /></wp:inline>" },
        { "<wp:anchor><wp:wrapTopAndBottom/><wp:wrapNone/></wp:anchor>", "<wp:anchor><wp:wrapNone /><wp:wrapTopAndBottom /></wp:anchor>" },
        // Text between the children is not content.
        { "<wp:inline>\n  <wp:extent cx=\"1\" cy=\"1\"/>\n  <!--c--></wp:inline>", "<wp:inline><wp:extent cx=\"1\" cy=\"1\" /></wp:inline>" },
        { "<wp:anchor a=\"x\"><wp:simplePos x=\"1\" y=\"2\"/>", "<wp:anchor a=\"x\"><wp:simplePos x=\"1\" y=\"2\" /></wp:anchor>",
            { "expected to see a closing tag for: wp:anchor" } },
        { "<w:r><wp:inline><wp:docPr id=\"1\"></w:r>", "<w:r><wp:inline><wp:docPr id=\"1\" /></wp:inline></w:r>",
            { "unexpected end tag: w:r, expected: wp:docPr", "expected to see a closing tag for: wp:docPr", "expected to see a closing tag for: wp:inline",
                "expected to see a closing tag for: w:r" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(DrawingFrame, AnchorGivesTheLayoutWhatItNeeds)
{
    auto result = read(word_anchor);
    // The reference points into result, so the two have to share a scope.
    auto const& anchor = read_as<WpAnchor>(result);
    EXPECT_EQ(anchor.extent_emu(), (EmuSize { 2374265, 1403985 }));
    EXPECT_TRUE(anchor.behind_doc());
    // The answer comes from the simplePos attribute, which is "0" here. The wp:simplePos child is
    // present all the same and does not count.
    EXPECT_FALSE(anchor.uses_simple_pos());
    EXPECT_EQ(anchor.wrap(), WrapKind::Square);
    ASSERT_NE(anchor.position_h(), nullptr);
    EXPECT_EQ(anchor.position_h()->relative_from(), ST_RelFromH::Page);
    // Offsets are signed: -12700 EMU is one point to the left of the page edge.
    EXPECT_EQ(anchor.position_h()->offset(), -12700);
    // A position holds an offset or an alignment here, and the one that is not given reads as
    // nullopt. That keeps a missing offset apart from an offset of 0.
    EXPECT_EQ(anchor.position_h()->alignment(), std::nullopt);
    ASSERT_NE(anchor.position_v(), nullptr);
    EXPECT_EQ(anchor.position_v()->relative_from(), ST_RelFromV::Paragraph);
    EXPECT_EQ(anchor.position_v()->alignment(), "top");
    EXPECT_EQ(anchor.position_v()->offset(), std::nullopt);
    ASSERT_NE(anchor.simple_pos(), nullptr);
    ASSERT_NE(anchor.effect_extent(), nullptr);
    EXPECT_EQ(anchor.effect_extent()->left(), -6350);
    ASSERT_NE(anchor.doc_pr(), nullptr);
    EXPECT_NE(anchor.c_nv_graphic_frame_pr(), nullptr);
    EXPECT_NE(anchor.size_rel_h(), nullptr);
    EXPECT_NE(anchor.size_rel_v(), nullptr);
    ASSERT_NE(anchor.graphic(), nullptr);
    // The graphic is handed out as a plain Element and not as a typed record, so its kind is
    // checked.
    EXPECT_TRUE(anchor.graphic()->is(Kind::AGraphic));
}

TEST(DrawingFrame, AnchorWithoutItsChildrenHasNeutralValues)
{
    // The flags are read in both spellings, "1" and "false". simplePos counts as set although
    // there is no wp:simplePos child to go with it.
    auto result = read("<wp:anchor simplePos=\"1\" behindDoc=\"false\"/>");
    auto const& anchor = read_as<WpAnchor>(result);
    // Without a wp:extent both sides are 0, so a caller needs no null check to ask for the size.
    EXPECT_EQ(anchor.extent_emu(), EmuSize {});
    // Unspecified means that no wrap child was found. It differs from None, which needs a
    // wp:wrapNone.
    EXPECT_EQ(anchor.wrap(), WrapKind::Unspecified);
    EXPECT_EQ(anchor.wrap_element(), nullptr);
    EXPECT_FALSE(anchor.behind_doc());
    EXPECT_TRUE(anchor.uses_simple_pos());
    EXPECT_EQ(anchor.position_h(), nullptr);
    EXPECT_EQ(anchor.position_v(), nullptr);
    EXPECT_EQ(anchor.graphic(), nullptr);
}

TEST(DrawingFrame, TheLastOfARepeatedChildIsTheOneInEffect)
{
    // The later of two wraps wins even when they are of different types: wp:wrapSquare followed by
    // wp:wrapTight gives Tight. For extents of 1 by 2 and 3 by 4 the result is 3 by 4. An empty
    // extent in the table stands for a size of 0 by 0.
    struct Case {
        char const* xml;
        WrapKind wrap;
        EmuSize extent;
    };
    Case const cases[] = {
        { "<wp:anchor><wp:wrapNone/></wp:anchor>", WrapKind::None, {} },
        { "<wp:anchor><wp:wrapSquare/><wp:wrapTight/></wp:anchor>", WrapKind::Tight, {} },
        { "<wp:anchor><wp:wrapThrough/></wp:anchor>", WrapKind::Through, {} },
        { "<wp:anchor><wp:wrapTopAndBottom/><wp:extent cx=\"1\" cy=\"2\"/><wp:extent cx=\"3\" cy=\"4\"/></wp:anchor>", WrapKind::TopAndBottom, { 3, 4 } },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const& anchor = read_as<WpAnchor>(result);
        EXPECT_EQ(anchor.wrap(), c.wrap) << c.xml;
        EXPECT_EQ(anchor.extent_emu(), c.extent) << c.xml;
    }
}

TEST(DrawingFrame, PositionInAlternateContentIsFoundInTheFallback)
{
    // The two branches differ in relativeFrom, page in the Choice and margin in the Fallback, so
    // the result tells which one was used. The Fallback also has the plain wp:posOffset, where the
    // Choice has only a percentage.
    auto result = read("<wp:anchor><mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:positionH relativeFrom=\"page\">"
                       "<wp14:pctPosHOffset>5900</wp14:pctPosHOffset></wp:positionH></mc:Choice><mc:Fallback>"
                       "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>458470</wp:posOffset></wp:positionH></mc:Fallback>"
                       "</mc:AlternateContent></wp:anchor>");
    auto const& anchor = read_as<WpAnchor>(result);
    ASSERT_NE(anchor.position_h(), nullptr);
    EXPECT_EQ(anchor.position_h()->relative_from(), ST_RelFromH::Margin);
    EXPECT_EQ(anchor.position_h()->offset(), 458470);

    // With no Fallback to turn to, the position in the Choice is used, so the accessor does not
    // give null just because one branch is absent.
    auto choice_only = read("<wp:anchor><mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:positionV relativeFrom=\"line\">"
                            "<wp:posOffset>7</wp:posOffset></wp:positionV></mc:Choice></mc:AlternateContent></wp:anchor>");
    auto const& second = read_as<WpAnchor>(choice_only);
    ASSERT_NE(second.position_v(), nullptr);
    EXPECT_EQ(second.position_v()->relative_from(), ST_RelFromV::Line);
    EXPECT_EQ(second.position_v()->offset(), 7);
}

TEST(DrawingFrame, InlineGivesItsSize)
{
    auto result = read(word_inline);
    auto const& frame = read_as<WpInline>(result);
    // At 914400 EMU to the inch this is 6 by 3.5 inches.
    EXPECT_EQ(frame.extent_emu(), (EmuSize { 5486400, 3200400 }));
    ASSERT_NE(frame.doc_pr(), nullptr);
    ASSERT_NE(frame.graphic(), nullptr);
    EXPECT_NE(frame.effect_extent(), nullptr);
}

TEST(DrawingFrame, SettingTheSizeKeepsEverythingElse)
{
    // The extent starts with an unknown attribute, an unreadable height and the sizes in reverse
    // order. Setting the size replaces cx and cy, keeps q and leaves the other child and the
    // attributes of the frame alone.
    auto result = read("<wp:inline a=\"1\"><wp:extent q=\"z\" cy=\"bad\" cx=\"1\"/><wp:docPr id=\"1\"/></wp:inline>");
    ASSERT_TRUE(result.root);
    result.root->as<WpInline>()->set_extent(20, 30);
    EXPECT_EQ(result.written(), "<wp:inline a=\"1\"><wp:extent cx=\"20\" cy=\"30\" q=\"z\" /><wp:docPr id=\"1\" /></wp:inline>");

    // This frame has no extent, so one is created. It is written in its schema place, after
    // wp:positionH and before wp:docPr, although the input had those two in the opposite order.
    auto without = read("<wp:anchor><wp:docPr id=\"1\"/><wp:positionH relativeFrom=\"page\"/></wp:anchor>");
    ASSERT_TRUE(without.root);
    without.root->as<WpAnchor>()->set_extent(5, 6);
    EXPECT_EQ(without.written(), "<wp:anchor><wp:positionH relativeFrom=\"page\" /><wp:extent cx=\"5\" cy=\"6\" /><wp:docPr id=\"1\" /></wp:anchor>");
}

TEST(DrawingFrame, ImportBuildsAnInlinePicture)
{
    // 635 EMU is a twentieth of a point, so the frame is one by two twentieths. Only the extent
    // and the graphic are built: nothing adds a wp:docPr or a wp:effectExtent.
    auto frame = WpInline::make(635, 1270, Element::make<AGraphic>());
    // The size is checked before the frame is moved into the element, because its contents can no
    // longer be relied on after the move.
    EXPECT_EQ(frame.extent_emu(), (EmuSize { 635, 1270 }));
    Element element = Element::make<WpInline>(std::move(frame));
    EXPECT_EQ(write_element_to_string(element), "<wp:inline><wp:extent cx=\"635\" cy=\"1270\" /><a:graphic /></wp:inline>");
}

TEST(DrawingFrame, CopiesAreDeep)
{
    auto result = read(word_anchor);
    ASSERT_TRUE(result.root);
    Element copy = result.root->clone();
    copy.as<WpAnchor>()->set_extent(1, 1);
    // One edit changes a value inside a child and this one shortens the child list, so both the
    // list and the records in it must belong to the copy alone.
    copy.as<WpAnchor>()->children.pop_back();
    EXPECT_EQ(result.written(), word_anchor);
    // Checks the typed value as well as the text, in case one of them were still tied to the copy.
    EXPECT_EQ(read_as<WpAnchor>(result).extent_emu(), (EmuSize { 2374265, 1403985 }));
    EXPECT_EQ(copy.as<WpAnchor>()->extent_emu(), (EmuSize { 1, 1 }));
}

TEST(DrawingFrame, WritingStopsAtTheFirstFailure)
{
    // The full samples are used because they mix attributes, typed children and nested generic
    // content, which gives a failing write many different places to strike.
    expect_stops_at_failure(word_anchor);
    expect_stops_at_failure(word_inline);
}
