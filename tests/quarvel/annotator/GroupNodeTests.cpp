#include "quarvel/annotator/PagePainter.h"
#include "quarvel/annotator/TracePainter.h"

#include <gtest/gtest.h>

#include <optional>

namespace quarvel::annotator {

namespace {

using rendering::LayoutNode;

// A grouping node 100 points wide around one filled block 50 wide and 30 high.
LayoutNode group_of(float before, float after, std::optional<Color> background)
{
    rendering::ShapedContainer block;
    block.x0 = 0;
    block.x1 = 50;
    block.min_height = 30;
    block.fill = Color { 10, 20, 30, 255 };
    rendering::ShapedParagraph group;
    group.items.push_back(LayoutNode(std::move(block)));
    group.space_before = before;
    group.set_space_after(after);
    group.set_x0(0);
    group.set_x1(100);
    group.decorate(background, nullptr);
    return LayoutNode(std::move(group));
}

}

// The shapes of a grouping node on the trace painter, moved by the page origin (100, 50): its
// background covers its outline and stands round the child, not the space before and after; the
// child and the bottom band come over the background.
TEST(GroupNode, ShapesInOrder)
{
    std::string const child = "fill 100.00,50.00 150.00,80.00 10,20,30,255";
    struct Case {
        char const* name;
        bool outlines;
        float before;
        float after;
        std::optional<Color> background;
        std::vector<std::string> shapes;
    };
    Case const cases[] = {
        { "outlines off, no background: the child only", false, 6, 12, std::nullopt, { child } },
        { "outlines off, background", false, 6, 12, Color { 255, 255, 0, 255 },
            { "fill 100.00,50.00 200.00,80.00 255,255,0,255", child } },
        { "outlines on, background", true, 6, 12, Color { 255, 255, 0, 255 },
            { "fill 100.00,44.00 200.00,50.00 255,0,0,255", "outline 100.00,44.00 200.00,92.00 width 1.00 0,100,0,255", "fill 100.00,50.00 200.00,80.00 255,255,0,255", child, "fill 100.00,80.00 200.00,92.00 0,0,255,255" } },
        { "outlines on, no space: the outline and two empty bands", true, 0, 0, std::nullopt,
            { "fill 100.00,50.00 200.00,50.00 255,0,0,255", "outline 100.00,50.00 200.00,80.00 width 1.00 0,100,0,255", child, "fill 100.00,80.00 200.00,80.00 0,0,255,255" } },
        { "a transparent background still adds its rectangle", false, 0, 0, Color { 0, 0, 0, 0 },
            { "fill 100.00,50.00 200.00,80.00 0,0,0,0", child } },
    };
    for (auto const& c : cases) {
        Tessellator tessellator;
        tessellator.origin = { 100, 50 };
        tessellator.debug_outlines = c.outlines;
        TracePainter painter;
        auto node = group_of(c.before, c.after, c.background);
        paint_group_node(tessellator, *node.as_paragraph(), painter);
        EXPECT_EQ(painter.lines(), c.shapes) << c.name << "\n" << painter.text();
    }
}

}
