#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A page whose text area runs from x 90 (1440 twips at 16 twips a unit) to 675.
std::string const page = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
float const left = 90;

std::string cell(std::string const& properties = {}, std::string const& text = "x")
{
    std::string xml = "<w:tc>";
    if (!properties.empty())
        xml += "<w:tcPr>" + properties + "</w:tcPr>";
    return xml + run_paragraph(text) + "</w:tc>";
}

std::string table(std::string const& properties, std::string const& grid, std::string const& rows)
{
    return "<w:tbl><w:tblPr>" + properties + "</w:tblPr>" + grid + rows + "</w:tbl>";
}

std::string grid(std::vector<int> const& widths)
{
    std::string xml = "<w:tblGrid>";
    for (int width : widths)
        xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    return xml + "</w:tblGrid>";
}

std::string width(char const* element, int w, char const* type)
{
    return std::string("<w:") + element + " w:w=\"" + std::to_string(w) + "\" w:type=\"" + type + "\"/>";
}

// The first body block, which must be a table.
FramedBox framed_table(std::string const& xml)
{
    auto stages = frame_document(PackageParts { xml + page });
    auto const& block = stages.framed.sections.at(0).body.at(0);
    EXPECT_EQ(block.kind, FramedBlockKind::Table);
    return *block.as_box();
}

std::vector<FramedBox> boxes(std::vector<FramedBlock> const& blocks, FramedBlockKind kind)
{
    std::vector<FramedBox> found;
    for (auto const& block : blocks) {
        if (block.kind == kind)
            found.push_back(*block.as_box());
    }
    return found;
}

std::vector<FramedBox> rows_of(FramedBox const& table)
{
    return boxes(table.children, FramedBlockKind::Row);
}

std::vector<FramedBox> cells_of(FramedBox const& row)
{
    return boxes(row.children, FramedBlockKind::Cell);
}

std::string row(std::string const& cells, std::string const& properties = {})
{
    return "<w:tr>" + (properties.empty() ? std::string() : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}

}

TEST(TableFraming, TableEdgesFromWidthGridAndIndentation)
{
    struct Case {
        std::string properties;
        std::string grid;
        float x0;
        float x1;
    };
    Case const cases[] = {
        // The grid wins over a percentage: two 2000-twip columns.
        { width("tblW", 5000, "pct"), grid({ 2000, 2000 }), left, left + 250 },
        { width("tblW", 2500, "pct"), "", left, left + 292.5f },
        { width("tblW", 4800, "dxa"), "", left, left + 300 },
        { width("tblW", 4800, "auto"), "", left, 675 },
        // Indentation moves both edges and keeps the width.
        { width("tblW", 4800, "dxa") + width("tblInd", 720, "dxa"), "", left + 45, left + 345 },
        { width("tblW", 4800, "dxa") + width("tblInd", 720, "pct"), "", left, left + 300 },
        // A grid without columns leaves the width the table's own measure gives.
        { width("tblW", 4800, "dxa"), "<w:tblGrid/>", left, left + 300 },
    };
    for (auto const& c : cases) {
        FramedBox box = framed_table(table(c.properties, c.grid, row(cell())));
        EXPECT_EQ(box.x0, c.x0) << c.properties << c.grid;
        EXPECT_EQ(box.x1, c.x1) << c.properties << c.grid;
        ASSERT_EQ(rows_of(box).size(), 1u);
        EXPECT_EQ(rows_of(box)[0].x0, c.x0);
        EXPECT_EQ(rows_of(box)[0].x1, c.x1);
    }
}

TEST(TableFraming, CellsShareTheTableByTheNumberOfCells)
{
    // Three cells without properties in a 9000-twip table, among the row's properties, a
    // bookmark and a property-less cell: each cell gets 3000 twips.
    std::string cells = cell() + "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>" + cell() + cell();
    FramedBox box = framed_table(table(width("tblW", 9000, "dxa"), "", row(cells, "<w:cantSplit/>")));
    auto const rows = rows_of(box);
    ASSERT_EQ(rows.size(), 1u);
    auto const cells_framed = cells_of(rows[0]);
    ASSERT_EQ(cells_framed.size(), 3u);
    EXPECT_EQ(cells_framed[0].x0, left);
    EXPECT_EQ(cells_framed[0].x1, left + 187.5f);
    EXPECT_EQ(cells_framed[1].x0, left + 187.5f);
    EXPECT_EQ(cells_framed[2].x1, left + 562.5f);
    // Every child of the row gives a block.
    EXPECT_EQ(rows[0].children.size(), 5u);
}

TEST(TableFraming, CellWidthsAndNarrowingToTheTable)
{
    std::string cells = cell(width("tcW", 6000, "dxa")) + cell(width("tcW", 6000, "dxa"));
    FramedBox box = framed_table(table(width("tblW", 9000, "dxa"), "", row(cells)));
    auto const framed_cells = cells_of(rows_of(box).at(0));
    ASSERT_EQ(framed_cells.size(), 2u);
    // 375 + 375 units in 562.5: each loses ceil(93.75).
    EXPECT_EQ(framed_cells[0].x0, left);
    EXPECT_EQ(framed_cells[0].x1, left + 375 - 94);
    EXPECT_EQ(framed_cells[1].x0, left + 375 - 94);
    EXPECT_EQ(framed_cells[1].x1, left + 750 - 188);
    EXPECT_LE(framed_cells[1].x1, box.x1);
    // The content is framed into the narrowed cell, within the margins word processors give a
    // cell that neither it nor its table gives any: 108 twips left and right.
    auto const* paragraph = framed_cells[1].children.back().as_paragraph();
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(framed_cells[1].margin_left, 108 / 16.0f);
    EXPECT_EQ(framed_cells[1].margin_right, 108 / 16.0f);
    EXPECT_EQ(framed_cells[1].margin_top, 0);
    EXPECT_EQ(paragraph->x0, framed_cells[1].x0 + 108 / 16.0f);
    EXPECT_EQ(paragraph->x1, framed_cells[1].x1 - 108 / 16.0f);

    std::string percent = cell(width("tcW", 1250, "pct")) + cell(width("tcW", 100, "auto"));
    auto const percent_cells = cells_of(rows_of(framed_table(table(width("tblW", 8000, "dxa"), "", row(percent)))).at(0));
    ASSERT_EQ(percent_cells.size(), 2u);
    EXPECT_EQ(percent_cells[0].x1 - percent_cells[0].x0, 125);
    EXPECT_EQ(percent_cells[1].x1 - percent_cells[1].x0, 250);
}

TEST(TableFraming, CellMarginsFromTheTableAndTheCell)
{
    std::string margins = "<w:tblCellMar><w:top w:w=\"50\" w:type=\"pct\"/><w:left w:w=\"160\" w:type=\"dxa\"/><w:right w:w=\"80\" w:type=\"dxa\"/>"
                          "<w:bottom w:w=\"32\" w:type=\"dxa\"/></w:tblCellMar>";
    std::string cells = cell() + cell("<w:tcMar><w:right w:w=\"320\" w:type=\"dxa\"/></w:tcMar>");
    FramedBox box = framed_table(table(width("tblW", 9600, "dxa") + margins, "", row(cells)));
    auto const framed_cells = cells_of(rows_of(box).at(0));
    ASSERT_EQ(framed_cells.size(), 2u);
    EXPECT_EQ(framed_cells[0].margin_top, 0);
    EXPECT_EQ(framed_cells[0].margin_left, 10);
    EXPECT_EQ(framed_cells[0].margin_right, 5);
    EXPECT_EQ(framed_cells[0].margin_bottom, 2);
    EXPECT_EQ(framed_cells[1].margin_right, 20);
    EXPECT_EQ(framed_cells[1].margin_left, 10);
    auto const* paragraph = framed_cells[1].children.back().as_paragraph();
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->x0, framed_cells[1].x0 + 10);
    EXPECT_EQ(paragraph->x1, framed_cells[1].x1 - 20);

    // Start and end stand for left and right where those are not given; a table that gives
    // only its top margin leaves its cells the default left and right.
    std::string sides = "<w:tblCellMar><w:start w:w=\"48\" w:type=\"dxa\"/><w:end w:w=\"64\" w:type=\"dxa\"/></w:tblCellMar>";
    std::string own = cell("<w:tcMar><w:start w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"16\" w:type=\"dxa\"/></w:tcMar>") + cell();
    auto const by_side = cells_of(rows_of(framed_table(table(width("tblW", 9600, "dxa") + sides, "", row(own)))).at(0));
    ASSERT_EQ(by_side.size(), 2u);
    EXPECT_EQ(by_side[0].margin_left, 1);
    EXPECT_EQ(by_side[0].margin_right, 4);
    EXPECT_EQ(by_side[1].margin_left, 3);
    EXPECT_EQ(by_side[1].margin_right, 4);
    std::string top_only = "<w:tblCellMar><w:top w:w=\"32\" w:type=\"dxa\"/></w:tblCellMar>";
    auto const defaults = cells_of(rows_of(framed_table(table(width("tblW", 9600, "dxa") + top_only, "", row(cell())))).at(0));
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].margin_top, 2);
    EXPECT_EQ(defaults[0].margin_left, 108 / 16.0f);
    EXPECT_EQ(defaults[0].margin_right, 108 / 16.0f);
}

TEST(TableFraming, BordersFillsAndVerticalAlignment)
{
    std::string borders = "<w:tblBorders><w:top w:val=\"none\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\" w:sz=\"8\" w:color=\"FF0000\"/>"
                          "<w:right w:val=\"nil\" w:sz=\"8\"/></w:tblBorders>";
    std::string properties = width("tblW", 9000, "dxa") + borders + "<w:shd w:val=\"solid\" w:color=\"auto\" w:fill=\"00FF00\"/>";
    std::string cells = cell("<w:tcBorders><w:top w:val=\"double\" w:sz=\"16\" w:color=\"auto\"/><w:bottom w:val=\"none\" w:sz=\"4\"/></w:tcBorders>"
                             "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/><w:vAlign w:val=\"center\"/>")
        + cell("<w:shd w:val=\"pct10\" w:fill=\"FFFF00\"/><w:vAlign w:val=\"bottom\"/>") + cell("<w:vAlign w:val=\"both\"/>") + cell("<w:vAlign w:val=\"sideways\"/>");
    FramedBox box = framed_table(table(properties, "", row(cells)));
    // A side whose style is none or nil draws nothing; one without a size is a point wide.
    EXPECT_FALSE(box.border_top);
    EXPECT_FALSE(box.border_right);
    ASSERT_TRUE(box.border_left);
    EXPECT_EQ(box.border_left->width, 1.25f);
    EXPECT_EQ(box.border_left->color, (quarvel::stdx::Color { 0, 0, 0, 255 }));
    ASSERT_TRUE(box.border_bottom);
    EXPECT_EQ(box.border_bottom->width, 1.25f);
    EXPECT_EQ(box.border_bottom->color, (quarvel::stdx::Color { 255, 0, 0, 255 }));
    EXPECT_EQ(box.fill, (quarvel::stdx::Color { 0, 255, 0, 255 }));

    auto const framed_cells = cells_of(rows_of(box).at(0));
    ASSERT_EQ(framed_cells.size(), 4u);
    ASSERT_TRUE(framed_cells[0].border_top);
    // A double line of 2 pt rules: two rules and the gap between them.
    EXPECT_EQ(framed_cells[0].border_top->width, 7.5f);
    EXPECT_EQ(framed_cells[0].border_top->rules, 2);
    EXPECT_FALSE(framed_cells[0].border_bottom);
    EXPECT_EQ(framed_cells[0].fill, (quarvel::stdx::Color { 255, 255, 0, 255 }));
    EXPECT_FALSE(framed_cells[1].fill);
    EXPECT_EQ(framed_cells[0].vertical_alignment, 1);
    EXPECT_EQ(framed_cells[1].vertical_alignment, 2);
    EXPECT_EQ(framed_cells[2].vertical_alignment, 3);
    EXPECT_EQ(framed_cells[3].vertical_alignment, 0);
    for (auto const& framed_cell : framed_cells) {
        EXPECT_TRUE(framed_cell.in_flow);
        EXPECT_EQ(framed_cell.vertical_reference, 2);
    }
}

TEST(TableFraming, ALinesRulesAndGapsTakeTheRowsRoom)
{
    // w:sz is each rule's width; a gap between rules is as wide as one. The room a row gives
    // its top border is the whole line's.
    struct Case {
        char const* style;
        float width;
        uint8_t rules;
    };
    for (Case const& c : { Case { "single", 1.25f, 1 }, Case { "double", 3.75f, 2 }, Case { "triple", 6.25f, 3 }, Case { "thick", 1.25f, 1 } }) {
        std::string top = std::string("<w:tcBorders><w:top w:val=\"") + c.style + "\" w:sz=\"8\"/></w:tcBorders>";
        auto const framed_cells = cells_of(rows_of(framed_table(table(width("tblW", 9000, "dxa"), "", row(cell(top))))).at(0));
        ASSERT_EQ(framed_cells.size(), 1u) << c.style;
        ASSERT_TRUE(framed_cells[0].border_top) << c.style;
        EXPECT_EQ(framed_cells[0].border_top->width, c.width) << c.style;
        EXPECT_EQ(framed_cells[0].border_top->rules, c.rules) << c.style;
        EXPECT_EQ(framed_cells[0].margin_top, c.width) << c.style;
    }
}

TEST(TableFraming, CellBordersWinOverTheTablesAndNeighboursShareOneLine)
{
    std::string borders = "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"00FF00\"/>"
                          "<w:insideV w:val=\"single\" w:sz=\"12\" w:color=\"0000FF\"/></w:tblBorders>";
    std::string own = "<w:tcBorders><w:right w:val=\"single\" w:sz=\"24\"/><w:bottom w:val=\"single\" w:sz=\"24\"/></w:tcBorders>";
    std::string rows = row(cell(own) + cell(own)) + row(cell(own) + cell(own));
    FramedBox box = framed_table(table(width("tblW", 9000, "dxa") + borders, "", rows));
    auto const framed_rows = rows_of(box);
    ASSERT_EQ(framed_rows.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        auto const framed_cells = cells_of(framed_rows[r]);
        ASSERT_EQ(framed_cells.size(), 2u);
        // The cell's own right side wins over the inside border and is the one line between
        // the two cells: the right cell draws no left side.
        EXPECT_EQ(framed_cells[0].border_right->width, 3.75f) << r;
        EXPECT_FALSE(framed_cells[1].border_left) << r;
        EXPECT_EQ(framed_cells[1].border_right->width, 3.75f) << r;
        // The line between the rows is the upper cells' own bottom, drawn as the top of the
        // cells below; the last row keeps its own bottom.
        if (r == 0) {
            EXPECT_EQ(framed_cells[0].border_top->width, 0.625f);
            EXPECT_FALSE(framed_cells[0].border_bottom);
        } else {
            EXPECT_EQ(framed_cells[0].border_top->width, 3.75f);
            EXPECT_EQ(framed_cells[1].border_bottom->width, 3.75f);
        }
    }

    // Without sides of their own, cells take the table's inside borders between them.
    FramedBox plain = framed_table(table(width("tblW", 9000, "dxa") + borders, "", row(cell() + cell()) + row(cell() + cell())));
    auto const first = cells_of(rows_of(plain).at(0));
    auto const second = cells_of(rows_of(plain).at(1));
    EXPECT_EQ(first[0].border_right->width, 1.875f);
    EXPECT_EQ(first[0].border_right->color, (quarvel::stdx::Color { 0, 0, 255, 255 }));
    EXPECT_EQ(second[0].border_top->color, (quarvel::stdx::Color { 0, 255, 0, 255 }));
    EXPECT_FALSE(first[0].border_bottom);

    // A cell's own nil or none turns the table's inside border off on its edges, even when the
    // neighbour says nothing: a grid of light rules, not a black one.
    std::string off = "<w:tcBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"single\" w:sz=\"4\" w:color=\"BFBFBF\"/>"
                      "<w:right w:val=\"none\"/></w:tcBorders>";
    std::string all = "<w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\"/><w:right w:val=\"single\"/>"
                      "<w:insideH w:val=\"single\"/><w:insideV w:val=\"single\"/></w:tblBorders>";
    FramedBox light = framed_table(table(width("tblW", 9000, "dxa") + all, "", row(cell(off) + cell()) + row(cell(off) + cell())));
    auto const top = cells_of(rows_of(light).at(0));
    auto const bottom = cells_of(rows_of(light).at(1));
    EXPECT_FALSE(top[0].border_top);
    EXPECT_FALSE(top[0].border_left);
    EXPECT_FALSE(top[0].border_right);
    EXPECT_FALSE(top[1].border_left);
    ASSERT_TRUE(top[1].border_top);
    EXPECT_EQ(bottom[0].border_top->color, (quarvel::stdx::Color { 0xBF, 0xBF, 0xBF, 255 }));
    EXPECT_EQ(bottom[0].border_bottom->color, (quarvel::stdx::Color { 0xBF, 0xBF, 0xBF, 255 }));
    EXPECT_FALSE(bottom[0].border_right);
    EXPECT_FALSE(bottom[1].border_left);
    // Under the cell that says nothing, the lower cell's own line still shows.
    EXPECT_EQ(bottom[1].border_top->color, (quarvel::stdx::Color { 0, 0, 0, 255 }));

    // Inside borders of style none draw nothing between cells without sides of their own.
    std::string none = "<w:tblBorders><w:insideH w:val=\"none\"/><w:insideV w:val=\"nil\"/></w:tblBorders>";
    FramedBox bare = framed_table(table(width("tblW", 9000, "dxa") + none, "", row(cell() + cell()) + row(cell() + cell())));
    for (auto const& framed_row : rows_of(bare)) {
        for (auto const& framed_cell : cells_of(framed_row)) {
            EXPECT_FALSE(framed_cell.border_top);
            EXPECT_FALSE(framed_cell.border_right);
            EXPECT_FALSE(framed_cell.border_bottom);
            EXPECT_FALSE(framed_cell.border_left);
        }
    }
}

TEST(TableFraming, RowsTakeTheWidthsOfTheirBordersIntoTheirHeight)
{
    // Half-point lines everywhere: each row is one line taller than its content, the last two.
    std::string all = "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
                      "</w:tblBorders><w:tblCellMar><w:top w:w=\"16\" w:type=\"dxa\"/></w:tblCellMar>";
    FramedBox box = framed_table(table(width("tblW", 9000, "dxa") + all, "", row(cell()) + row(cell()) + row(cell())));
    auto const framed_rows = rows_of(box);
    ASSERT_EQ(framed_rows.size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        auto const framed_cell = cells_of(framed_rows[r]).at(0);
        EXPECT_EQ(framed_cell.margin_top, 1 + 0.625f) << r;
        EXPECT_EQ(framed_cell.margin_bottom, r == 2 ? 0.625f : 0.0f) << r;
    }
}

TEST(TableFraming, CellsStandOnTheGridColumnsTheySpan)
{
    struct Case {
        std::string row_properties;
        std::string cells;
        // The edges of each cell, from the table's left edge.
        std::vector<std::pair<float, float>> edges;
    };
    std::string const span2 = "<w:gridSpan w:val=\"2\"/>";
    Case const cases[] = {
        // Cells without widths take their columns, not an equal share.
        { "", cell() + cell() + cell(), { { 0, 125 }, { 125, 500 }, { 500, 562.5f } } },
        // A cell spanning two columns takes both.
        { "", cell(span2) + cell(), { { 0, 500 }, { 500, 562.5f } } },
        // Columns left out before the first cell.
        { "<w:gridBefore w:val=\"1\"/>", cell() + cell(), { { 125, 500 }, { 500, 562.5f } } },
        // The grid wins over a cell width that disagrees with it.
        { "", cell(width("tcW", 4000, "dxa")) + cell() + cell(), { { 0, 125 }, { 125, 500 }, { 500, 562.5f } } },
    };
    for (auto const& c : cases) {
        FramedBox box = framed_table(table("", grid({ 2000, 6000, 1000 }), row(c.cells, c.row_properties)));
        auto const framed_cells = cells_of(rows_of(box).at(0));
        ASSERT_EQ(framed_cells.size(), c.edges.size()) << c.cells;
        for (size_t i = 0; i < c.edges.size(); ++i) {
            EXPECT_EQ(framed_cells[i].x0, left + c.edges[i].first) << c.cells << " " << i;
            EXPECT_EQ(framed_cells[i].x1, left + c.edges[i].second) << c.cells << " " << i;
        }
    }
}

TEST(TableFraming, VerticallyMergedCellsSpanTheirRows)
{
    std::string const restart = "<w:vMerge w:val=\"restart\"/>";
    std::string const next = "<w:vMerge/>";
    std::string all = "<w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\"/><w:right w:val=\"single\"/>"
                      "<w:insideH w:val=\"single\"/><w:insideV w:val=\"single\"/></w:tblBorders>";
    std::string shaded = "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>";
    std::string rows = row(cell(restart + shaded, "merged") + cell()) + row(cell(next + shaded, "") + cell()) + row(cell(next, "") + cell())
        + row(cell() + cell());
    FramedBox box = framed_table(table(all, grid({ 3000, 3000 }), rows));
    auto const framed_rows = rows_of(box);
    ASSERT_EQ(framed_rows.size(), 4u);
    auto const first = cells_of(framed_rows[0]).at(0);
    EXPECT_EQ(first.row_span, 3u);
    ASSERT_TRUE(first.border_left);
    ASSERT_TRUE(first.border_top);
    // The run's lower edge is drawn by the row below it, as between any two rows.
    EXPECT_FALSE(first.border_bottom);
    for (size_t r = 1; r < 3; ++r) {
        auto const continued = cells_of(framed_rows[r]).at(0);
        EXPECT_EQ(continued.row_span, 0u) << r;
        EXPECT_FALSE(continued.border_top || continued.border_left || continued.border_right || continued.border_bottom) << r;
        EXPECT_FALSE(continued.fill) << r;
    }
    EXPECT_EQ(cells_of(framed_rows[3]).at(0).row_span, 1u);
    ASSERT_TRUE(cells_of(framed_rows[3]).at(0).border_top);

    // A merge that reaches the last row keeps the table's bottom line.
    FramedBox to_end = framed_table(table(all, grid({ 3000, 3000 }), row(cell(restart) + cell()) + row(cell(next, "") + cell())));
    auto const spanning = cells_of(rows_of(to_end).at(0)).at(0);
    EXPECT_EQ(spanning.row_span, 2u);
    ASSERT_TRUE(spanning.border_bottom);
}

TEST(TableFraming, RowHeightRules)
{
    struct Case {
        std::string height;
        std::optional<float> min_height;
        std::optional<float> max_height;
    };
    Case const cases[] = {
        { "<w:trHeight w:val=\"400\" w:hRule=\"exact\"/>", 25, 25 },
        { "<w:trHeight w:val=\"320\" w:hRule=\"atLeast\"/>", 20, std::nullopt },
        { "<w:trHeight w:val=\"240\"/>", 15, std::nullopt },
        { "<w:trHeight w:val=\"240\" w:hRule=\"auto\"/>", std::nullopt, std::nullopt },
        { "<w:trHeight w:hRule=\"exact\"/>", std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        FramedBox box = framed_table(table(width("tblW", 9000, "dxa"), "", row(cell(), c.height)));
        auto const framed_row = rows_of(box).at(0);
        EXPECT_EQ(framed_row.min_height, c.min_height) << c.height;
        EXPECT_EQ(framed_row.max_height, c.max_height) << c.height;
        auto const framed_cell = cells_of(framed_row).at(0);
        EXPECT_EQ(framed_cell.min_height, c.min_height) << c.height;
        EXPECT_EQ(framed_cell.max_height, c.max_height) << c.height;
    }
}

TEST(TableFraming, TablesWithoutRowsAndNonRowChildren)
{
    auto stages = frame_document(PackageParts { "<w:tbl/>" + page });
    auto const& block = stages.framed.sections.at(0).body.at(0);
    ASSERT_EQ(block.kind, FramedBlockKind::Table);
    EXPECT_TRUE(block.as_box()->children.empty());
    EXPECT_EQ(block.as_box()->x0, left);
    EXPECT_EQ(block.as_box()->x1, 675);

    // Properties, grid and a bookmark each give a block; nested tables frame into their cell.
    std::string nested = table(width("tblW", 1600, "dxa"), "", row(cell()));
    std::string outer = table(width("tblW", 9000, "dxa"), grid({ 9000 }), "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>" + row("<w:tc>" + nested + "<w:p/></w:tc>"));
    FramedBox box = framed_table(outer);
    EXPECT_EQ(box.children.size(), 4u);
    auto const framed_cells = cells_of(rows_of(box).at(0));
    ASSERT_EQ(framed_cells.size(), 1u);
    auto const inner = boxes(framed_cells[0].children, FramedBlockKind::Table);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].x0, left + 108 / 16.0f);
    EXPECT_EQ(inner[0].x1, left + 108 / 16.0f + 100);
}

TEST(TableFraming, RowsThatMayNotBreakAcrossPages)
{
    struct Case {
        std::string properties;
        bool cant_split;
    };
    Case const cases[] = {
        { "<w:cantSplit/>", true },
        { "<w:cantSplit w:val=\"1\"/>", true },
        { "<w:cantSplit w:val=\"true\"/>", true },
        { "<w:cantSplit w:val=\"0\"/>", false },
        { "<w:cantSplit w:val=\"false\"/>", false },
        { "<w:cantSplit w:val=\"off\"/>", false },
        { "", false },
    };
    for (auto const& c : cases) {
        FramedBox box = framed_table(table(width("tblW", 9000, "dxa"), "", row(cell(), c.properties)));
        EXPECT_EQ(rows_of(box).at(0).cant_split, c.cant_split) << c.properties;
    }
}

TEST(TableFraming, AnEmptyParagraphEndingACellAfterATableTakesNoLine)
{
    std::string const nested = table(width("tblW", 2000, "dxa"), "", row(cell()));
    struct Case {
        char const* name;
        std::string content;
        bool flattened;
    };
    Case const cases[] = {
        { "empty after a table", run_paragraph("a") + nested + "<w:p/>", true },
        { "empty with a marked end after a table", nested + "<w:p><w:pPr><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:pPr></w:p>", true },
        { "with text after a table", nested + run_paragraph("b"), false },
        { "empty after a paragraph", run_paragraph("a") + "<w:p/>", false },
    };
    for (auto const& c : cases) {
        FramedBox box = framed_table(table(width("tblW", 9000, "dxa"), "", row("<w:tc>" + c.content + "</w:tc>")));
        auto const content = cells_of(rows_of(box).at(0)).at(0).children;
        auto const* last = content.back().as_paragraph();
        ASSERT_TRUE(last) << c.name;
        bool const flattened = last->format().line_rule == LineRule::Exact && last->format().line_spacing == 0.0f;
        EXPECT_EQ(flattened, c.flattened) << c.name;
    }
}

TEST(TableFraming, ARowsCellsShareTheLargestTopAndBottomMargins)
{
    // A label cell without margins beside a value cell that asks for 144 twips above and 48
    // below: both stand their text 9 units down and end 3 units up, as Word and LibreOffice
    // lay such rows out; left and right stay each cell's own.
    std::string const cells = cell("<w:tcMar><w:left w:w=\"0\" w:type=\"dxa\"/></w:tcMar>")
        + cell("<w:tcMar><w:top w:w=\"144\" w:type=\"dxa\"/><w:bottom w:w=\"48\" w:type=\"dxa\"/><w:left w:w=\"320\" w:type=\"dxa\"/></w:tcMar>");
    auto const framed_cells = cells_of(rows_of(framed_table(table(width("tblW", 9600, "dxa"), "", row(cells)))).at(0));
    ASSERT_EQ(framed_cells.size(), 2u);
    for (auto const& framed : framed_cells) {
        EXPECT_EQ(framed.margin_top, 9);
        EXPECT_EQ(framed.margin_bottom, 3);
    }
    EXPECT_EQ(framed_cells[0].margin_left, 0);
    EXPECT_EQ(framed_cells[1].margin_left, 20);
}
