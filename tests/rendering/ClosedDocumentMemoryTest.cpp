// What a document's layout leaves held on the thread that laid it out, once the document and
// its layout are gone.
#include "rendering/framing/FramingFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// One paragraph of `runs` runs, each of a format other than the one before.
PackageParts many_formats_paragraph(int runs)
{
    PackageParts parts;
    parts.body = "<w:p>";
    for (int i = 0; i < runs; ++i)
        parts.body += std::string("<w:r>") + (i % 2 ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">ab </w:t></w:r>";
    parts.body += "</w:p><w:sectPr/>";
    return parts;
}

int64_t laid_out_and_closed(PackageParts const& parts)
{
    int64_t const before = static_cast<int64_t>(quarvel::test::heap_in_use());
    {
        PaginatedPackage package(parts);
        EXPECT_FALSE(package.pages().empty());
    }
    return static_cast<int64_t>(quarvel::test::heap_in_use()) - before;
}

}

// A paragraph of tens of thousands of formats holds megabytes of sections; closed, its
// document leaves none of them in the memos of recent lists, formats and settings.
TEST(ClosedDocumentMemory, ADocumentOfManyFormatsLeavesLittleHeldOnceClosed)
{
    // What lives once per thread or process (fonts, break iterators) is made here.
    laid_out_and_closed(many_formats_paragraph(200));
    int64_t const held = laid_out_and_closed(many_formats_paragraph(60'000));
    EXPECT_LT(held, 256 << 10) << held << " bytes stay held";
}
