#include "docx/core/PartReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel::docx;

namespace {

// What the heap holds for the records of `count` copies of `element` in a document part,
// per copy.
double bytes_per_element(std::string_view element, size_t count)
{
    std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (size_t i = 0; i < count; ++i)
        xml += element;
    xml += "</w:body></w:document>";
    ReadContext context;
    auto before = quarvel::test::heap_in_use();
    auto root = read_part_element(xml, context);
    auto used = quarvel::test::heap_in_use() - before;
    EXPECT_TRUE(root);
    EXPECT_TRUE(context.diagnostics.empty());
    return static_cast<double>(used) / static_cast<double>(count);
}

}

TEST(ModelMemory, AnEmptyParagraphCostsAtMost150Bytes)
{
    double empty = bytes_per_element("<w:p/>", 200000);
    std::printf("bytes per empty paragraph: %.1f\n", empty);
    EXPECT_LE(empty, 150.0);
    // The ids and revision marks Word writes on every paragraph are kept as one piece of text.
    double marked = bytes_per_element("<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\"/>", 100000);
    std::printf("bytes per paragraph with ids and revision marks: %.1f\n", marked);
    EXPECT_LE(marked, 250.0);
}

TEST(ModelMemory, FormattedRunsAndBorderedCellsStayCompact)
{
    // The shapes that dominate large documents: a run with its fonts and sizes, a table cell
    // with its width and four border sides. Attributes taken into typed fields leave nothing
    // behind.
    double run = bytes_per_element("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/>"
                                   "<w:b/><w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
        50000);
    std::printf("bytes per formatted one-run paragraph: %.1f\n", run);
    EXPECT_LE(run, 650.0);
    double cell = bytes_per_element("<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"3332\" w:type=\"dxa\"/><w:tcBorders>"
                                    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
                                    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
                                    "</w:tcBorders></w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
        20000);
    std::printf("bytes per one-cell bordered table: %.1f\n", cell);
    EXPECT_LE(cell, 770.0);
}
