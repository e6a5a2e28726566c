// A cover table's row that may split, at the foot of a page: it splits between the lines of
// its cells where one line of every cell fits and each cell's widow and orphan rule lets it,
// and goes on whole where a cell would leave one line alone.
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// Lines exactly 12 points (240 twips) high.
std::string exact_paragraph(std::string const& text, std::string const& more_properties = {})
{
    return "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>" + more_properties + "</w:pPr><w:r><w:t xml:space=\"preserve\">"
        + text + "</w:t></w:r></w:p>";
}

// A paragraph of `lines` lines, one word each, broken by line breaks.
std::string lines_paragraph(std::string const& first, int lines, std::string const& more_properties = {})
{
    std::string runs = "<w:r><w:t>" + first + "</w:t></w:r>";
    for (int i = 2; i <= lines; ++i)
        runs += "<w:r><w:br/><w:t>Line" + std::to_string(i) + "</w:t></w:r>";
    return "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>" + more_properties + "</w:pPr>" + runs + "</w:p>";
}

std::string cover_cell(int width, std::string const& content)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/><w:tcMar><w:top w:w=\"60\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
        + "<w:bottom w:w=\"60\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tcMar></w:tcPr>" + content + "</w:tc>";
}

// A page of 40 filler lines, then the cover table: an "Effective Date" row and the
// "Governing Law" row with `value` in its second cell, `free` twips above the bottom margin
// left for the latter; then a paragraph.
PackageParts governing_law_at_foot(int free, std::string const& value)
{
    int const filler = 40;
    int const first_row = 60 + 240 + 60;
    int const height = 2 * 1440 + filler * 240 + first_row + free;
    PackageParts parts;
    for (int i = 1; i <= filler; ++i)
        parts.body += exact_paragraph("Filler" + std::to_string(i));
    parts.body += "<w:tbl><w:tblPr><w:tblW w:w=\"10080\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3600\"/><w:gridCol w:w=\"6480\"/></w:tblGrid>"
        "<w:tr>" + cover_cell(3600, exact_paragraph("Effective Date")) + cover_cell(6480, exact_paragraph("Today")) + "</w:tr>"
        "<w:tr>" + cover_cell(3600, exact_paragraph("Governing Law")) + cover_cell(6480, value) + "</w:tr></w:tbl>" + exact_paragraph("After");
    parts.body += "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"" + std::to_string(height) + "\"/><w:pgMar w:top=\"1440\" w:right=\"1080\" w:bottom=\"1440\" w:left=\"1080\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    return parts;
}

// The words of the lines of each page's table, page by page.
std::vector<std::vector<std::string>> table_words(PageList const& pages)
{
    std::vector<std::vector<std::string>> all;
    for (auto const& page : pages) {
        auto& words = all.emplace_back();
        for (auto const& node : page.body) {
            auto const* table = node.as_container();
            if (!table || table->kind != FramedBlockKind::Table)
                continue;
            // Each line's first word, in the order of the cells.
            node.for_each_line([&](ShapedLine const& line) {
                PaginatedPage single;
                ShapedParagraph paragraph;
                ShapedLine copy = line.clone();
                paragraph.items.push_back(LayoutNode(std::move(copy)));
                single.body.push_back(LayoutNode(std::move(paragraph)));
                std::string const word = first_body_word(single);
                if (word != "-")
                    words.push_back(word);
            });
        }
    }
    return all;
}

}

TEST(RowSplit, ACoverRowSplitsWhereEveryCellsRulesLetIt)
{
    struct Case {
        char const* name;
        int free;
        std::string value;
        std::vector<std::string> page_one;
        std::vector<std::string> page_two;
    };
    // 25 points free: the cell's margins (3 points each) and one 12-point line fit.
    std::vector<Case> const cases {
        { "two one-line paragraphs", 500, exact_paragraph("California") + exact_paragraph("Venue"), { "Effective", "Today", "Governing", "California" }, { "Venue" } },
        { "four lines, two fitting", 700, lines_paragraph("Delaware", 4), { "Effective", "Today", "Governing", "Delaware", "Line2" }, { "Line3", "Line4" } },
        { "three lines, one fitting: an orphan", 500, lines_paragraph("Delaware", 3), { "Effective", "Today" }, { "Governing", "Delaware", "Line2", "Line3" } },
        { "three lines without widow control", 500, lines_paragraph("Delaware", 3, "<w:widowControl w:val=\"0\"/>"), { "Effective", "Today", "Governing", "Delaware" }, { "Line2", "Line3" } },
        { "two lines, one fitting: a widow", 500, lines_paragraph("Delaware", 2), { "Effective", "Today" }, { "Governing", "Delaware", "Line2" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PaginatedPackage const laid_out(governing_law_at_foot(c.free, c.value));
        auto const words = table_words(laid_out.pages());
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0], c.page_one);
        EXPECT_EQ(words[1], c.page_two);
    }
}
