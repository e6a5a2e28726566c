#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/NodeBuilders.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A cell between x0 and x1 holding one paragraph of lines of these heights.
LayoutNode cell_node(float x0, float x1, std::vector<float> const& line_heights, uint8_t v_align = 0)
{
    std::vector<LayoutNode> children;
    children.push_back(paragraph_node(line_heights, x0, x1));
    ShapedContainer cell = container_of(x0, x1, std::move(children));
    cell.v_align = v_align;
    return LayoutNode(std::move(cell));
}

LayoutNode row_node(float x0, std::vector<std::vector<float>> const& cells, float cell_width = 100)
{
    std::vector<LayoutNode> children;
    float x = x0;
    for (auto const& heights : cells) {
        children.push_back(cell_node(x, x + cell_width, heights));
        x += cell_width;
    }
    return container_node(x0, x, std::move(children));
}

// A table of rows with cells of paragraphs of lines of these heights (each cell one paragraph
// per list), kinds set as table framing sets them.
LayoutNode table_node(std::vector<std::vector<std::vector<std::vector<float>>>> const& rows)
{
    std::vector<LayoutNode> row_nodes;
    for (auto const& row : rows) {
        std::vector<LayoutNode> cells;
        float x = 0;
        for (auto const& paragraphs : row) {
            std::vector<LayoutNode> content;
            for (auto const& lines : paragraphs)
                content.push_back(paragraph_node(lines, x, x + 100));
            ShapedContainer cell = container_of(x, x + 100, std::move(content));
            cell.kind = FramedBlockKind::Cell;
            cells.emplace_back(std::move(cell));
            x += 100;
        }
        ShapedContainer box = container_of(0, x, std::move(cells));
        box.kind = FramedBlockKind::Row;
        row_nodes.emplace_back(std::move(box));
    }
    ShapedContainer table = container_of(0, 200, std::move(row_nodes));
    table.kind = FramedBlockKind::Table;
    return LayoutNode(std::move(table));
}

// The lines of each paragraph of each cell of each row, as a text: rows by "|", cells by
// ",", paragraphs by "+".
std::string table_lines(ShapedContainer const& table)
{
    std::string out;
    for (auto const& row : table.children) {
        if (!out.empty())
            out += "|";
        std::string cells;
        for (auto const& cell : row.as_container()->children) {
            if (!cells.empty())
                cells += ",";
            std::string paragraphs;
            for (auto const& paragraph : cell.as_container()->children) {
                if (!paragraphs.empty())
                    paragraphs += "+";
                paragraphs += std::to_string(paragraph.as_paragraph()->items.size());
            }
            cells += paragraphs.empty() ? "-" : paragraphs;
        }
        out += cells;
    }
    return out;
}

}

TEST(ContainerTypesetting, ChildrenShareARowWhileTheirWidthsFit)
{
    std::vector<LayoutNode> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(container_node(0, 100, {}));
    ShapedContainer box = container_of(0, 300, std::move(four));
    EXPECT_EQ(box.rows(), (ContainerRows { { 0, 1, 2 }, { 3 } }));

    ShapedContainer row = container_of(0, 300, {});
    row.children.push_back(cell_node(0, 100, { 10 }));
    row.children.push_back(cell_node(100, 200, { 10 }));
    row.children.push_back(cell_node(200, 300, { 10 }));
    EXPECT_EQ(row.rows(), (ContainerRows { { 0, 1, 2 } }));

    // A first child wider than the container leaves an empty first row; no children, no rows.
    std::vector<LayoutNode> wide;
    wide.push_back(container_node(0, 400, {}));
    EXPECT_EQ(container_of(0, 300, std::move(wide)).rows(), (ContainerRows { {}, { 0 } }));
    EXPECT_TRUE(container_of(0, 300, {}).rows().empty());
}

TEST(ContainerTypesetting, ACellStacksItsParagraphs)
{
    std::vector<LayoutNode> paragraphs;
    paragraphs.push_back(paragraph_node({ 10 }, 0, 100));
    paragraphs.push_back(paragraph_node({ 12, 12 }, 0, 100));
    ShapedContainer cell = container_of(0, 100, std::move(paragraphs));
    cell.margin_top = 2;
    cell.margin_bottom = 3;
    EXPECT_EQ(cell.height(), 2 + 10 + 24 + 3);
    cell.arrange();
    EXPECT_EQ(line_top(cell.children[1].as_paragraph()->items[0]), 12);
    EXPECT_EQ(cell.bounds(), (Rect { 0, 0, 100, 39 }));
}

TEST(ContainerTypesetting, ARowIsAsTallAsItsTallestCellAndAlignsTheOthers)
{
    struct Case {
        uint8_t v_align;
        float line_top;
    };
    // Cells 20 and 35 high: the short cell's content moves by half the 15 units or by all of
    // them.
    Case const cases[] = { { 0, 0 }, { 1, 7.5f }, { 2, 15 }, { 3, 0 } };
    for (auto const& c : cases) {
        std::vector<LayoutNode> cells;
        cells.push_back(cell_node(0, 100, { 20 }, c.v_align));
        cells.push_back(cell_node(100, 200, { 35 }));
        std::vector<LayoutNode> rows;
        rows.push_back(LayoutNode(ShapedParagraph(paragraph_of({ 10 }, 0, 200))));
        rows.push_back(container_node(0, 200, std::move(cells)));
        ShapedContainer table = container_of(0, 200, std::move(rows));
        EXPECT_EQ(table.height(), 45);
        table.arrange();
        auto& row = *table.children[1].as_container();
        EXPECT_EQ(row.children[0].as_container()->min_height, 35);
        EXPECT_EQ(row.children[0].as_container()->offset_y, 10);
        EXPECT_EQ(row.offset_y, 10);
        EXPECT_EQ(row.children[0].bounds(), (Rect { 0, 10, 100, 45 })) << int(c.v_align);
        LayoutNode const& short_line = row.children[0].as_container()->children[0].as_paragraph()->items[0];
        EXPECT_EQ(line_top(short_line), 10 + c.line_top) << int(c.v_align);
    }
}

TEST(ContainerTypesetting, BottomAlignmentKeepsTheCellsMargins)
{
    std::vector<LayoutNode> cells;
    cells.push_back(cell_node(0, 100, { 20 }, 2));
    cells.push_back(cell_node(100, 200, { 40 }));
    cells[0].as_container()->margin_top = 2;
    cells[0].as_container()->margin_bottom = 4;
    ShapedContainer row = container_of(0, 200, std::move(cells));
    row.arrange();
    auto const& cell = row.children[0];
    // The content ends 4 units above the row's bottom at 40.
    EXPECT_EQ(cell.as_container()->children[0].bounds().max_y, 36);
    EXPECT_EQ(cell.bounds(), (Rect { 0, 0, 100, 40 }));
}

TEST(ContainerTypesetting, AContainerWhoseFirstRowDoesNotFitDoesNotSplit)
{
    std::vector<LayoutNode> rows;
    rows.push_back(row_node(0, { { 50 }, { 20 } }));
    rows.push_back(row_node(0, { { 10 }, { 10 } }));
    ShapedContainer table = container_of(0, 200, std::move(rows));
    EXPECT_FALSE(table.split(40));
    EXPECT_FALSE(table.is_split);
    EXPECT_EQ(table.children.size(), 2u);
}

TEST(ContainerTypesetting, SplittingMovesTheRowsAfterTheOverflowAndSplitsItsCells)
{
    std::vector<LayoutNode> rows;
    rows.push_back(row_node(0, { { 10 }, { 10 } }, 100));
    rows.push_back(row_node(0, { { 10, 10, 10, 10 }, { 10 } }, 100));
    rows.push_back(row_node(0, { { 10 }, { 10 } }, 100));
    ShapedContainer table = container_of(0, 200, std::move(rows));
    table.block_id = 77;
    // 10 for the first row, then 25 of the second: its first cell keeps the two lines that fit.
    auto rest = table.split(35);
    ASSERT_TRUE(rest);
    EXPECT_TRUE(table.is_split);
    EXPECT_FALSE(rest->is_split);
    EXPECT_EQ(rest->block_id, 77u);
    ASSERT_EQ(table.children.size(), 2u);
    ASSERT_EQ(rest->children.size(), 2u);
    // The second row goes on: its first cell keeps two lines, the second, which fits, stays
    // whole and goes on empty.
    auto const& kept_row = *table.children[1].as_container();
    EXPECT_TRUE(kept_row.is_split);
    ASSERT_EQ(kept_row.children.size(), 2u);
    auto const& kept_paragraph = *kept_row.children[0].as_container()->children[0].as_paragraph();
    EXPECT_EQ(kept_paragraph.items.size(), 2u);
    EXPECT_TRUE(kept_paragraph.is_split);
    EXPECT_EQ(kept_row.children[1].as_container()->children[0].as_paragraph()->items.size(), 1u);
    auto const& moved_row = *rest->children[0].as_container();
    ASSERT_EQ(moved_row.children.size(), 2u);
    EXPECT_EQ(moved_row.children[0].as_container()->children[0].as_paragraph()->items.size(), 2u);
    EXPECT_TRUE(moved_row.children[1].as_container()->children.empty());
    EXPECT_EQ(rest->children[1].as_container()->children.size(), 2u);

    // Everything fits: nothing moves, the remainder is empty.
    std::vector<LayoutNode> small;
    small.push_back(row_node(0, { { 10 } }));
    ShapedContainer fits = container_of(0, 100, std::move(small));
    auto empty_rest = fits.split(100);
    ASSERT_TRUE(empty_rest);
    EXPECT_TRUE(empty_rest->children.empty());
    EXPECT_EQ(fits.children.size(), 1u);
}

TEST(ContainerTypesetting, ACutCellKeepsTheLinesThatFitAboveItsBottomMargin)
{
    // 36 for a cell with margins 2 and 4 leaves 30 for its lines: three of the four fit, the
    // third ending exactly at the bottom margin.
    LayoutNode node = cell_node(0, 100, { 10, 10, 10, 10 });
    ShapedContainer& cell = *node.as_container();
    cell.margin_top = 2;
    cell.margin_bottom = 4;
    // Without widow control, which would keep only two.
    cell.children[0].as_paragraph()->set_widow_control(false);
    auto rest = cell.split(36);
    ASSERT_TRUE(rest);
    ASSERT_EQ(cell.children.size(), 1u);
    EXPECT_EQ(cell.children[0].as_paragraph()->items.size(), 3u);
    ASSERT_EQ(rest->children.size(), 1u);
    EXPECT_EQ(rest->children[0].as_paragraph()->items.size(), 1u);
}

TEST(ContainerTypesetting, ACutCellLeavesNoLineAloneUnderWidowControl)
{
    // Three of four lines fit: two stay, so that the last does not go on alone.
    LayoutNode four = cell_node(0, 100, { 10, 10, 10, 10 });
    four.as_container()->kind = FramedBlockKind::Cell;
    auto rest = four.as_container()->split(30);
    ASSERT_TRUE(rest);
    EXPECT_EQ(four.as_container()->children[0].as_paragraph()->items.size(), 2u);
    EXPECT_EQ(rest->children[0].as_paragraph()->items.size(), 2u);

    // One of two lines fits: it does not stay alone, the cell keeps nothing here.
    LayoutNode two = cell_node(0, 100, { 10, 10 });
    two.as_container()->kind = FramedBlockKind::Cell;
    rest = two.as_container()->split(15);
    ASSERT_TRUE(rest);
    EXPECT_TRUE(two.as_container()->children.empty());
    ASSERT_EQ(rest->children.size(), 1u);
    EXPECT_EQ(rest->children[0].as_paragraph()->items.size(), 2u);
}

TEST(ContainerTypesetting, ACellsParagraphsShareTheSpacingBetweenThem)
{
    std::vector<LayoutNode> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(paragraph_node({ 10 }));
    ShapedContainer cell = container_of(0, 100, std::move(children));
    cell.kind = FramedBlockKind::Cell;
    auto paragraph = [&](size_t i) -> ShapedParagraph& { return *cell.children[i].as_paragraph(); };
    // 6 after and 6 before give 6 between; contextual spacing between two of one style none.
    paragraph(0).set_space_after(6);
    paragraph(1).space_before = 6;
    paragraph(1).set_space_after(4);
    paragraph(2).space_before = 8;
    paragraph(1).set_style_id("List");
    paragraph(2).set_style_id("List");
    paragraph(2).set_contextual_spacing(true);
    cell.settle_cell_spacing();
    EXPECT_EQ(paragraph(0).space_after(), 6);
    EXPECT_EQ(paragraph(1).space_before, 0);
    EXPECT_EQ(paragraph(2).space_before, 0);
    EXPECT_EQ(cell.height(), 10 + 6 + 10 + 4 + 10);

    // Other containers keep what their paragraphs ask.
    std::vector<LayoutNode> others;
    others.push_back(paragraph_node({ 10 }));
    others.push_back(paragraph_node({ 10 }));
    ShapedContainer group = container_of(0, 100, std::move(others));
    group.children[0].as_paragraph()->set_space_after(6);
    group.children[1].as_paragraph()->space_before = 6;
    group.settle_cell_spacing();
    EXPECT_EQ(group.height(), 32);
}

TEST(ContainerTypesetting, RowsThatCannotSplitMoveWhole)
{
    struct Case {
        char const* name;
        bool cant_split;
        float available;
        float page_room;
        // Lines kept and moved, as `table_lines` writes them; "none" when nothing splits.
        char const* kept;
        char const* moved;
    };
    Case const cases[] = {
        { "splitting allowed", false, 40, 1000, "1,1|2,1", "2,-" },
        { "cannot split", true, 40, 1000, "1,1", "4,1" },
        { "cannot split, taller than a page", true, 40, 35, "1,1|2,1", "2,-" },
    };
    for (auto const& c : cases) {
        LayoutNode node = table_node({ { { { 10 } }, { { 10 } } }, { { { 10, 10, 10, 10 } }, { { 10 } } } });
        auto& table = *node.as_container();
        table.children[1].as_container()->cant_split = c.cant_split;
        auto rest = table.split(c.available, c.page_room);
        ASSERT_TRUE(rest) << c.name;
        EXPECT_EQ(table_lines(table), c.kept) << c.name;
        EXPECT_EQ(table_lines(*rest), c.moved) << c.name;
    }

    // The first row here cannot split and does not fit: the table waits for the next page,
    // unless the row is taller than a page.
    LayoutNode first = table_node({ { { { 10, 10, 10, 10 } } } });
    first.as_container()->children[0].as_container()->cant_split = true;
    EXPECT_FALSE(first.as_container()->split(25, 1000));
    EXPECT_TRUE(first.as_container()->split(25, 30));
}

TEST(ContainerTypesetting, RowsAndParagraphsThatKeepWithTheNextGoOnWithIt)
{
    auto keep_next = [](LayoutNode& row) {
        for (auto& cell : row.as_container()->children) {
            for (auto& paragraph : cell.as_container()->children)
                paragraph.as_paragraph()->set_keep_next(true);
        }
    };
    // A heading row that keeps with the next; the next cannot split (its second cell's text
    // would all go on): both go on.
    LayoutNode node = table_node({ { { { 10 } }, { { 10 } } }, { { { 10 } } }, { { { 10, 10 }, { 10 } }, { { 10 } } } });
    auto& table = *node.as_container();
    keep_next(table.children[1]);
    table.children[2].as_container()->children[0].as_container()->children[0].as_paragraph()->set_keep_next(true);
    auto rest = table.split(35);
    ASSERT_TRUE(rest);
    EXPECT_EQ(table_lines(table), "1,1");
    EXPECT_EQ(table_lines(*rest), "1|2+1,1");

    // Without the keep, the heading row stays.
    LayoutNode loose = table_node({ { { { 10 } }, { { 10 } } }, { { { 10 } } }, { { { 10, 10 }, { 10 } }, { { 10 } } } });
    loose.as_container()->children[2].as_container()->children[0].as_container()->children[0].as_paragraph()->set_keep_next(true);
    rest = loose.as_container()->split(35);
    ASSERT_TRUE(rest);
    EXPECT_EQ(table_lines(*loose.as_container()), "1,1|1");
    EXPECT_EQ(table_lines(*rest), "2+1,1");

    // A chain back to the first row here keeps it: a table part is not left empty.
    LayoutNode chain = table_node({ { { { 10 } } }, { { { 10, 10 }, { 10 } }, { { 10 } } } });
    keep_next(chain.as_container()->children[0]);
    chain.as_container()->children[1].as_container()->children[0].as_container()->children[0].as_paragraph()->set_keep_next(true);
    rest = chain.as_container()->split(25);
    ASSERT_TRUE(rest);
    EXPECT_EQ(table_lines(*chain.as_container()), "1");
    EXPECT_EQ(table_lines(*rest), "2+1,1");
}

TEST(ContainerTypesetting, FloatingContainersTakeNoSpaceAndAnchorToPageOrParagraph)
{
    auto floating = [](uint8_t reference) {
        std::vector<LayoutNode> children;
        children.push_back(line_node(10));
        ShapedContainer box = container_of(0, 50, std::move(children));
        box.in_flow = 0;
        box.v_reference = reference;
        box.offset_y = 72;
        return box;
    };
    EXPECT_EQ(floating(1).height(), 0);

    PaginatedPage page;
    page.content_rect = Rect { 72, 90, 540, 700 };
    struct Case {
        uint8_t reference;
        float top;
    };
    page.page_rect = Rect { 0, 0, 612, 792 };
    // From the page's top, the margin's, the paragraph's or line's; an unknown reference leaves
    // it where it stands.
    Case const cases[] = { { 1, 72 }, { 0, 90 + 72 }, { 2, 300 + 72 }, { 3, 300 + 72 }, { 4, 72 }, { 5, 700 + 72 }, { 8, 0 } };
    for (auto const& c : cases) {
        ShapedParagraph paragraph = paragraph_of({ 12 });
        paragraph.items.push_back(LayoutNode(floating(c.reference)));
        LayoutNode node(std::move(paragraph));
        node.arrange();
        node.translate_y(300);
        EXPECT_EQ(node.height(), 12);
        node.anchor_floats(page, 300);
        auto const& box = *node.as_paragraph()->items[1].as_container();
        EXPECT_EQ(line_top(box.children[0]), c.top) << int(c.reference);
    }

    // A floating container without children takes the sum as its offset.
    ShapedContainer empty = container_of(0, 50, {});
    empty.in_flow = 0;
    empty.v_reference = 1;
    empty.offset_y = 10;
    LayoutNode empty_node(std::move(empty));
    empty_node.anchor_floats(page, 300);
    EXPECT_EQ(empty_node.as_container()->offset_y, 10);
}

TEST(ContainerTypesetting, FootnotesTakeNoRoomInsideTheContainer)
{
    ShapedParagraph paragraph = paragraph_of({ 12 }, 0, 100);
    paragraph.items[0].as_line()->attachments().footnotes.push_back(note_of(1, { 7 }));
    std::vector<LayoutNode> children;
    children.push_back(LayoutNode(std::move(paragraph)));
    std::vector<LayoutNode> cells;
    cells.push_back(container_node(0, 100, std::move(children)));
    LayoutNode row = container_node(0, 100, std::move(cells));
    // The row is as tall as its line; on a page it needs the note's room as well.
    EXPECT_EQ(row.height(), 12);
    EXPECT_EQ(row.min_height(), 19);
    EXPECT_EQ(row.min_height(NoteHeights::Excluded), 12);
    EXPECT_EQ(row.footnotes_height(), 7);
}

TEST(ContainerTypesetting, HeightsFollowArrangingSplitsAndRowsReplacedBeforeCopying)
{
    // Rows of two cells, each as wide as the table.
    std::vector<LayoutNode> rows;
    rows.push_back(row_node(0, { { 10 }, { 10, 10 } }));
    rows.push_back(row_node(0, { { 15 }, { 5 } }));
    rows.push_back(row_node(0, { { 5 }, { 5 } }));
    ShapedContainer table = container_of(0, 200, std::move(rows));
    table.margin_top = 1;
    table.margin_bottom = 2;
    EXPECT_EQ(table.height(), 1 + 20 + 15 + 5 + 2);

    // Arranging stretches each cell to its row: no row gets taller.
    table.arrange();
    EXPECT_EQ(table.height(), 43);
    EXPECT_EQ(table.children[1].as_container()->children[1].height(), 15);
    // A least height of its own counts at once.
    table.min_height = 60;
    EXPECT_EQ(table.height(), 60);
    table.min_height.reset();

    // A row rebuilt in place (as an edit of one row does) is measured anew in every copy.
    table.children[1] = row_node(0, { { 15, 15, 15 }, { 5 } });
    EXPECT_EQ(LayoutNode(table.clone()).height(), 1 + 20 + 45 + 5 + 2);
    table.memo = {};
    EXPECT_EQ(table.height(), 73);

    // Split after the first row: each part measures its own rows.
    auto rest = table.split(30);
    ASSERT_TRUE(rest);
    EXPECT_EQ(table.height(), 1 + 20 + 2);
    EXPECT_EQ(rest->height(), 1 + 45 + 5 + 2);
}
