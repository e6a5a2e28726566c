// Sections of several columns laid out through every stage onto pages.
#include "rendering/DocumentLayout.h"
#include "rendering/PageCollector.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

#include <map>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A page of 300 by 400 points with half-inch margins: a text area 228 points wide.
std::string section(std::string const& columns, char const* type = nullptr)
{
    return std::string("<w:sectPr>") + (type ? std::string("<w:type w:val=\"") + type + "\"/>" : std::string())
        + "<w:pgSz w:w=\"6000\" w:h=\"8000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\"/>" + columns + "</w:sectPr>";
}

std::string paragraphs(char const* word, int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += run_paragraph(std::string(word) + " " + std::to_string(i));
    return body;
}

struct LaidColumns {
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context { builtin_font_context() };
    PageCollector canvas;

    explicit LaidColumns(std::string const& body)
        : document(open_package(PackageParts { body }))
    {
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    }
    PageList const& pages() const { return layout.package.paginated()->pages; }
};

// The left edge of each body paragraph's first line on a page, with its text.
std::vector<std::pair<float, std::string>> line_starts(PaginatedPage const& page)
{
    std::vector<std::pair<float, std::string>> starts;
    for (auto const& node : owned_nodes(page.body)) {
        auto const* paragraph = node.as_paragraph();
        if (!paragraph || paragraph->items.empty() || !paragraph->items.front().as_line())
            continue;
        auto const& line = *paragraph->items.front().as_line();
        std::string text;
        for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs) {
            if (glyph.kind == 0 && glyph.chr < 0x80)
                text += static_cast<char>(glyph.chr);
        }
        starts.emplace_back(LayoutNode(line.clone()).bounds().min_x, text);
    }
    return starts;
}

}

TEST(Columns, TextFillsTheFirstColumnThenTheNext)
{
    // Two columns a quarter inch apart: 105 points wide each, the second from 159 points.
    LaidColumns laid(paragraphs("Item", 40) + section("<w:cols w:num=\"2\" w:space=\"360\"/>"));
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 1u);
    std::map<float, int> per_column;
    for (auto const& [x, text] : line_starts(pages[0]))
        ++per_column[x];
    ASSERT_EQ(per_column.size(), 2u);
    EXPECT_FLOAT_EQ(per_column.begin()->first, 45);
    EXPECT_FLOAT_EQ(std::next(per_column.begin())->first, 45 + (114 + 9) * 1.25f);
    EXPECT_GT(per_column.begin()->second, 10);
    // The second column takes what the first could not hold.
    EXPECT_EQ(per_column.begin()->second + std::next(per_column.begin())->second, 40);
    // Each line is as wide as a column at most.
    for (auto const& node : owned_nodes(pages[0].body))
        EXPECT_LE(node.bounds().width(), 105 * 1.25f + 0.01f);
}

TEST(Columns, AColumnBreakGoesToTheNextColumnAndThenToTheNextPage)
{
    std::string const body = run_paragraph("one") + "<w:p><w:r><w:t>two</w:t><w:br w:type=\"column\"/><w:t>three</w:t><w:br w:type=\"column\"/>"
                                                     "<w:t>four</w:t></w:r></w:p>";
    LaidColumns laid(body + section("<w:cols w:num=\"2\" w:space=\"360\"/>"));
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(line_starts(pages[0]).front().second, "one");
    // "three" stands at the top of the second column.
    bool found = false;
    for (auto const& node : owned_nodes(pages[0].body)) {
        node.for_each_line([&](ShapedLine const& line) {
            std::string text;
            for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs) {
                if (glyph.kind == 0)
                    text += static_cast<char>(glyph.chr);
            }
            if (text == "three") {
                found = true;
                EXPECT_FLOAT_EQ(LayoutNode(line.clone()).bounds().min_y, pages[0].content_rect.min_y);
                EXPECT_FLOAT_EQ(LayoutNode(line.clone()).bounds().min_x, 198.75f);
            }
        });
    }
    EXPECT_TRUE(found);
    // In one column, a column break starts a new page.
    LaidColumns single(body + section(""));
    EXPECT_EQ(single.pages().size(), 3u);
}

TEST(Columns, AContinuousBreakBalancesTheColumnsAndStartsBelowThem)
{
    std::string body = run_paragraph("Title") + "<w:p><w:pPr>" + section("") + "</w:pPr></w:p>";
    body += paragraphs("Two", 9) + "<w:p><w:pPr>" + section("<w:cols w:num=\"2\" w:space=\"360\"/>", "continuous") + "</w:pPr></w:p>";
    body += run_paragraph("Across") + section("", "continuous");
    LaidColumns laid(body);
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 1u);
    std::map<float, int> per_column;
    for (auto const& [x, text] : line_starts(pages[0])) {
        if (text.starts_with("Two"))
            ++per_column[x];
    }
    float columns_bottom = 0;
    float across_top = 0;
    for (auto const& node : owned_nodes(pages[0].body)) {
        std::string first;
        node.for_each_line([&](ShapedLine const& line) {
            for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs) {
                if (first.size() < 3 && glyph.kind == 0)
                    first += static_cast<char>(glyph.chr);
            }
        });
        if (first == "Two")
            columns_bottom = std::max(columns_bottom, node.bounds().max_y);
        if (first == "Acr")
            across_top = node.bounds().min_y;
    }
    // Nine paragraphs of one line each shared five and four.
    ASSERT_EQ(per_column.size(), 2u);
    EXPECT_LE(std::abs(per_column.begin()->second - std::next(per_column.begin())->second), 1);
    // The next section starts below the balanced columns, across the page.
    EXPECT_GT(across_top, 0);
    EXPECT_GE(across_top, columns_bottom - 0.01f);
}

TEST(Columns, AParagraphInANarrowerColumnWrapsAtItsWidth)
{
    // Two columns of four and two inches: a paragraph that starts in the second, and the rest of
    // one that the first column's foot cuts, are laid out for two inches.
    std::string body;
    for (int i = 0; i < 12; ++i) {
        std::string text;
        for (int k = 0; k < 5; ++k)
            text += "Clause " + std::to_string(i) + " says what the parties agreed on the terms of sale and delivery of the goods. ";
        body += run_paragraph(text);
    }
    body += "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/>"
            "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"5760\" w:space=\"720\"/><w:col w:w=\"2880\"/></w:cols></w:sectPr>";
    PackageParts parts;
    parts.body = body;
    auto document = open_package(parts);
    DocumentLayout layout;
    LayoutContext context = builtin_font_context();
    PageCollector canvas;
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    auto const& page = layout.package.paginated()->pages.at(0);
    // The second column spans 90 + 360 + 45 to that plus 180 units.
    float const second_left = 90 + 360 + 45;
    float const second_right = second_left + 180;
    size_t in_second = 0;
    size_t rests = 0;
    for (auto const& node : owned_nodes(page.body)) {
        auto const* paragraph = node.as_paragraph();
        if (!paragraph || paragraph->is_split)
            continue;
        Rect const box = node.bounds();
        if (box.min_x < second_left - 1)
            continue;
        // The first paragraph of the second column goes on from the first's foot.
        rests += &node == &page.body.front() ? 0 : (std::prev(&node)->as_paragraph() && std::prev(&node)->as_paragraph()->is_split ? 1 : 0);
        for (auto const& item : paragraph->items) {
            auto const* line = item.as_line();
            if (!line || !line->row_text)
                continue;
            // The text's end; spaces at the end of a line hang past the column.
            float ink = line->x;
            for (auto const laid_out = TextCache::row_glyphs(line->row_text); auto const& glyph : laid_out->rows.front().glyphs) {
                if (glyph.chr != ' ' && glyph.kind == 0)
                    ink = std::max(ink, line->x + glyph.x + glyph.advance);
            }
            ++in_second;
            EXPECT_LE(ink, second_right + 0.5f);
        }
    }
    EXPECT_GT(in_second, 10u);
    EXPECT_EQ(rests, 1u);
}
