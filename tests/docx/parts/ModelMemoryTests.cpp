#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>

using namespace quarvel::docx;

namespace {

size_t heap_in_use()
{
    auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What the heap holds for the records of `count` copies of `element` in a document part,
// per copy.
double bytes_per_element(std::string_view element, size_t count)
{
    std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (size_t i = 0; i < count; ++i)
        xml += element;
    xml += "</w:body></w:document>";
    ReadContext context;
    auto before = heap_in_use();
    auto root = read_part_element(xml, context);
    auto used = heap_in_use() - before;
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
