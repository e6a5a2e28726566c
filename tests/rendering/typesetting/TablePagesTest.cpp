// Tables laid out through every stage onto pages: header rows repeated, merged cells split by a
// page break, rows as tall as their lines.
#include "rendering/DocumentLayout.h"
#include "rendering/PageCollector.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string cell(std::string const& properties, std::string const& text)
{
    return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + run_paragraph(text) + "</w:tc>";
}

std::string row(std::string const& cells, std::string const& properties = {})
{
    return "<w:tr>" + (properties.empty() ? std::string() : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}

std::string const grid = "<w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";

struct Laid {
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context { builtin_font_context() };
    PageCollector canvas;

    explicit Laid(PackageParts const& parts)
        : document(open_package(parts))
    {
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    }
    PageList const& pages() const { return layout.package.paginated()->pages; }
};

// The page's body tables, in order.
std::vector<ShapedContainer const*> tables(PaginatedPage const& page)
{
    std::vector<ShapedContainer const*> found;
    for (auto const& node : page.body) {
        if (auto const* container = node.as_container(); container && container->kind == FramedBlockKind::Table)
            found.push_back(container);
    }
    return found;
}

std::vector<ShapedContainer const*> rows(ShapedContainer const& table)
{
    std::vector<ShapedContainer const*> found;
    for (auto const& child : table.children) {
        if (auto const* container = child.as_container(); container && container->kind == FramedBlockKind::Row)
            found.push_back(container);
    }
    return found;
}

std::string text_of(LayoutNode const& node)
{
    std::string text;
    node.for_each_line([&](ShapedLine const& line) {
        for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs) {
            if (glyph.kind == 0 && glyph.chr < 0x80)
                text += static_cast<char>(glyph.chr);
        }
    });
    return text;
}

}

TEST(TablePages, HeaderRowsRepeatAtTheTopOfEachPageWithinTheTable)
{
    std::string body_rows;
    for (int r = 0; r < 60; ++r)
        body_rows += row(cell("", "Row " + std::to_string(r)) + cell("", "x"));
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr>" + grid + row(cell("", "Term") + cell("", "Meaning"), "<w:tblHeader/>")
        + body_rows + "</w:tbl>";
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        auto const found = tables(pages[p]);
        ASSERT_EQ(found.size(), 1u) << p;
        auto const table_rows = rows(*found[0]);
        ASSERT_GE(table_rows.size(), 2u) << p;
        LayoutNode const header(table_rows[0]->clone());
        LayoutNode const next(table_rows[1]->clone());
        EXPECT_EQ(text_of(header), "TermMeaning") << p;
        // As wide as the table, and above the first row that goes on.
        Rect const table_box = LayoutNode(found[0]->clone()).bounds();
        EXPECT_GE(header.bounds().min_x, table_box.min_x) << p;
        EXPECT_LE(header.bounds().max_x, table_box.max_x) << p;
        EXPECT_LE(header.bounds().max_y, next.bounds().min_y + 0.01f) << p;
        EXPECT_NE(text_of(next), "TermMeaning") << p;
    }
    // Every row is on some page once.
    std::string seen;
    for (auto const& page : pages) {
        for (auto const* table_row : rows(*tables(page)[0])) {
            if (!table_row->repeated)
                seen += text_of(LayoutNode(table_row->clone())) + "|";
        }
    }
    std::string expected = "TermMeaning|";
    for (int r = 0; r < 60; ++r)
        expected += "Row " + std::to_string(r) + "x|";
    EXPECT_EQ(seen, expected);
}

TEST(TablePages, AMergedCellGoesOnAfterAPageBreak)
{
    std::string const all = "<w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\"/><w:right w:val=\"single\"/>"
                            "<w:insideH w:val=\"single\"/><w:insideV w:val=\"single\"/></w:tblBorders>";
    std::string body_rows;
    for (int r = 0; r < 6; ++r) {
        std::string const merge = r == 0 ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
        body_rows += row(cell(merge, r == 0 ? "Merged" : "") + cell("", "Row " + std::to_string(r)), "<w:trHeight w:val=\"3600\" w:hRule=\"exact\"/>");
    }
    PackageParts parts;
    // A text area 760 points high.
    parts.body = "<w:tbl><w:tblPr>" + all + "</w:tblPr>" + grid + body_rows + "</w:tbl><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"18080\"/>"
                 "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 2u);
    // Rows of 180 points: four on the first page, two on the second.
    auto const first = rows(*tables(pages[0]).at(0));
    auto const second = rows(*tables(pages[1]).at(0));
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 2u);
    // The row's first cell, after its property record.
    auto merged_cell = [](ShapedContainer const& table_row) -> ShapedContainer const* {
        for (auto const& child : table_row.children) {
            if (auto const* cell = child.as_container(); cell && cell->kind == FramedBlockKind::Cell)
                return cell;
        }
        return nullptr;
    };
    // The merged cell covers the rows of its page: four here, its last two on the next page,
    // where the first of them takes its lines.
    ASSERT_TRUE(merged_cell(*first[0]) && merged_cell(*second[0]));
    EXPECT_EQ(merged_cell(*first[0])->row_span, 4u);
    EXPECT_EQ(merged_cell(*second[0])->row_span, 2u);
    EXPECT_TRUE(merged_cell(*second[0])->border_left);
    Rect const spanned = LayoutNode(merged_cell(*first[0])->clone()).bounds();
    Rect const last_row = LayoutNode(first[3]->clone()).bounds();
    EXPECT_NEAR(spanned.max_y, last_row.max_y, 0.01f);
    Rect const rest = LayoutNode(merged_cell(*second[0])->clone()).bounds();
    EXPECT_NEAR(rest.max_y, LayoutNode(second[1]->clone()).bounds().max_y, 0.01f);
}

TEST(TablePages, AMergedCellTallerThanItsRowsGrowsTheLastOfThem)
{
    std::string lines;
    for (int i = 0; i < 8; ++i)
        lines += run_paragraph("Line " + std::to_string(i));
    std::string const rows_xml = row("<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>" + lines + "</w:tc>" + cell("", "a"))
        + row(cell("<w:vMerge/>", "") + cell("", "b")) + row(cell("", "after") + cell("", "c"));
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr/>" + grid + rows_xml + "</w:tbl>";
    Laid laid(parts);
    auto const table_rows = rows(*tables(laid.pages().at(0)).at(0));
    ASSERT_EQ(table_rows.size(), 3u);
    Rect const merged = LayoutNode(table_rows[0]->children.front().clone()).bounds();
    Rect const second = LayoutNode(table_rows[1]->clone()).bounds();
    Rect const third = LayoutNode(table_rows[2]->clone()).bounds();
    // The eight lines reach down to the foot of the second row, and the third row is below them.
    EXPECT_NEAR(merged.max_y, second.max_y, 0.01f);
    EXPECT_GE(third.min_y, merged.max_y - 0.01f);
    // The first row keeps its own height; the second takes what the merged cell needs more.
    EXPECT_GT(table_rows[1]->height(), table_rows[0]->height());
}

TEST(TablePages, ATableCutByAPageBreakIsClosedOnBothSides)
{
    // Grey lines between the rows (drawn by each lower row at its top), black round the table.
    // The page ends in the middle of a row of four-line cells: each part of it has its lines.
    std::string const borders = "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/><w:left w:val=\"single\" w:sz=\"8\"/><w:bottom w:val=\"single\" w:sz=\"8\"/>"
                                "<w:right w:val=\"single\" w:sz=\"8\"/><w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"808080\"/></w:tblBorders>";
    auto two_lines = [](int r) {
        return "<w:p><w:r><w:t>Row " + std::to_string(r) + "</w:t></w:r><w:r><w:br/><w:t>second line</w:t></w:r><w:r><w:br/><w:t>third line</w:t></w:r>"
               "<w:r><w:br/><w:t>fourth line</w:t></w:r></w:p>";
    };
    std::string body_rows;
    for (int r = 0; r < 40; ++r)
        body_rows += "<w:tr><w:tc>" + two_lines(r) + "</w:tc><w:tc>" + two_lines(r) + "</w:tc></w:tr>";
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr>" + borders + "</w:tblPr>" + grid + body_rows + "</w:tbl>";
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_GE(pages.size(), 2u);
    stdx::Color const grey { 0x80, 0x80, 0x80, 0xff };
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
        auto const table_rows = rows(*tables(pages[p]).at(0));
        ASSERT_FALSE(table_rows.empty());
        auto const next_rows = rows(*tables(pages[p + 1]).at(0));
        ASSERT_FALSE(next_rows.empty());
        for (auto const& child : table_rows.back()->children) {
            auto const* cell = child.as_container();
            if (!cell || cell->kind != FramedBlockKind::Cell)
                continue;
            // The foot of the part kept is the line between the rows.
            ASSERT_TRUE(cell->border_bottom) << "page " << p + 1;
            EXPECT_EQ(cell->border_bottom->color, grey) << "page " << p + 1;
        }
        for (auto const& child : next_rows.front()->children) {
            auto const* cell = child.as_container();
            if (cell && cell->kind == FramedBlockKind::Cell) {
                EXPECT_TRUE(cell->border_top) << "page " << p + 2;
            }
        }
    }
    // Somewhere a row is cut between its lines, and both its parts have the line above them.
    bool cut = false;
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
        auto const* last = rows(*tables(pages[p]).at(0)).back();
        cut = cut || last->is_split;
    }
    EXPECT_TRUE(cut);
}

TEST(TablePages, TextPastItsCellLeavesTheNextCellBesideIt)
{
    // A paragraph with a negative right indent runs past the cell's edge; spaces at the end of
    // its line hang further (they widen the line to its edge only).
    std::string const hanging = "<w:tc><w:p><w:pPr><w:ind w:right=\"-1440\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Hanging" + std::string(80, ' ')
        + "</w:t></w:r></w:p></w:tc>";
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr>" + grid + row(hanging + cell("", "Beside")) + row(cell("", "Below") + cell("", "x"))
        + "</w:tbl>";
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 1u);
    auto const table_rows = rows(*tables(pages[0]).at(0));
    ASSERT_EQ(table_rows.size(), 2u);
    std::vector<Rect> cells;
    for (auto const& child : table_rows[0]->children) {
        if (auto const* cell = child.as_container(); cell && cell->kind == FramedBlockKind::Cell)
            cells.push_back(LayoutNode(cell->clone()).bounds());
    }
    ASSERT_EQ(cells.size(), 2u);
    // The line runs past its cell; the cells still share the row's top, and the row is one
    // line high.
    EXPECT_GT(cells[0].max_x, cells[1].min_x);
    EXPECT_FLOAT_EQ(cells[0].min_y, cells[1].min_y);
    Rect const first_row = LayoutNode(table_rows[0]->clone()).bounds();
    Rect const second_row = LayoutNode(table_rows[1]->clone()).bounds();
    EXPECT_NEAR(first_row.height(), second_row.height(), 0.01f);
}

TEST(TablePages, ARowThatDoesNotFitGoesOnToTheNextPageWhateverItsFirstChild)
{
    // Paragraphs leave less than a line at the foot of the page; the table's row starts with a
    // bookmark before its cell. The row goes on to the next page, never past the page's foot.
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += run_paragraph("Line " + std::to_string(i));
    PackageParts probe;
    probe.body = body;
    Laid measured(probe);
    // How many lines the first page holds, and the room they leave.
    size_t const per_page = measured.pages().front().body.size();
    ASSERT_GT(per_page, 10u);
    std::string filled;
    for (size_t i = 0; i < per_page; ++i)
        filled += run_paragraph("Line " + std::to_string(i));
    PackageParts parts;
    parts.body = filled + "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr>" + grid
        + "<w:tr><w:trPr><w:trHeight w:val=\"480\"/></w:trPr><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>" + cell("", "In the row") + cell("", "x") + "</w:tr></w:tbl>"
        + run_paragraph("After");
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(tables(pages[0]).empty());
    ASSERT_EQ(tables(pages[1]).size(), 1u);
    for (auto const& page : pages) {
        for (auto const& node : page.body)
            EXPECT_LE(node.bounds().max_y, page.content_rect.max_y + 0.01f);
    }
}

TEST(TablePages, ACellCutByAPageBreakKeepsItsMarginsOnThePage)
{
    // One cell of a hundred lines with an inch of margin at its top and foot: each part of it,
    // its margins included, ends above the foot of its page.
    std::string lines;
    for (int i = 0; i < 100; ++i)
        lines += run_paragraph("Cell line " + std::to_string(i));
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/><w:tblBorders><w:bottom w:val=\"single\" w:sz=\"8\"/></w:tblBorders></w:tblPr>"
                 "<w:tblGrid><w:gridCol w:w=\"6000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcMar><w:top w:w=\"1440\" w:type=\"dxa\"/>"
                 "<w:bottom w:w=\"1440\" w:type=\"dxa\"/></w:tcMar></w:tcPr>"
        + lines + "</w:tc></w:tr></w:tbl>";
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        auto const found = tables(pages[p]);
        ASSERT_EQ(found.size(), 1u) << p;
        EXPECT_LE(LayoutNode(found[0]->clone()).bounds().max_y, pages[p].content_rect.max_y + 0.01f) << "page " << p + 1;
    }
}

TEST(TablePages, ARepeatedHeaderWhoseTextRunsPastItsCellsStaysItsRowsHeight)
{
    // The header's cells end in spaces that hang past their edges, as typed headings often do.
    // On every page it stands as one row of the table's width, above the first row that goes
    // on, not as its cells stacked over that row.
    auto hanging = [](std::string const& text) {
        return "<w:tc><w:p><w:r><w:t xml:space=\"preserve\">" + text + std::string(120, ' ') + "</w:t></w:r></w:p></w:tc>";
    };
    std::string body_rows;
    for (int r = 0; r < 60; ++r)
        body_rows += row(cell("", "Row " + std::to_string(r)) + cell("", "x"));
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/><w:tblInd w:w=\"720\" w:type=\"dxa\"/></w:tblPr>" + grid
        + row(hanging("Term") + hanging("Meaning"), "<w:tblHeader/>") + body_rows + "</w:tbl>";
    Laid laid(parts);
    auto const& pages = laid.pages();
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        auto const table_rows = rows(*tables(pages[p]).at(0));
        ASSERT_GE(table_rows.size(), 2u) << p;
        LayoutNode const header(table_rows[0]->clone());
        LayoutNode const next(table_rows[1]->clone());
        std::vector<Rect> cells;
        for (auto const& child : table_rows[0]->children) {
            if (auto const* cell = child.as_container(); cell && cell->kind == FramedBlockKind::Cell)
                cells.push_back(LayoutNode(cell->clone()).bounds());
        }
        ASSERT_EQ(cells.size(), 2u) << p;
        EXPECT_FLOAT_EQ(cells[0].min_y, cells[1].min_y) << p;
        EXPECT_NEAR(header.bounds().height(), next.bounds().height(), 0.01f) << p;
        EXPECT_LE(header.bounds().max_y, next.bounds().min_y + 0.01f) << p;
    }
}
