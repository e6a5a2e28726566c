#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string block_control(std::string const& content)
{
    return "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Cover Pages\"/></w:docPartObj></w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}

std::string control_page_break()
{
    return "<w:r><w:br w:type=\"page\"/></w:r>";
}

// The first body word of each page, and of each column when the section has two.
std::vector<std::string> starts_of(PaginatedPackage const& laid_out)
{
    std::vector<std::string> starts;
    for (auto const& page : laid_out.pages())
        starts.push_back(first_body_word(page));
    return starts;
}

}

// A page or column break inside a block-level content control (a cover page's, in the run of
// a paragraph), and a paragraph inside it that starts on a new page, act as outside one.
TEST(ContentControlPages, BreaksInsideABlockContentControlActAsOutside)
{
    std::string const agreement = run_paragraph("Agreement") + run_paragraph("Terms follow.");
    struct Case {
        char const* name;
        std::string body;
        std::vector<std::string> starts;
    };
    std::vector<Case> const cases {
        { "a break ending the control", block_control(run_paragraph("Cover") + "<w:p><w:r><w:t>Date</w:t></w:r>" + control_page_break() + "</w:p>") + agreement, { "Cover", "Agreement" } },
        { "a break inside a paragraph", block_control("<w:p><w:r><w:t>Cover</w:t></w:r>" + control_page_break() + "<w:r><w:t>After</w:t></w:r></w:p>" + run_paragraph("More")) + agreement, { "Cover", "After" } },
        { "two breaks in nested controls", block_control(run_paragraph("Cover") + block_control("<w:p>" + control_page_break() + "</w:p>" + run_paragraph("Second")) + "<w:p>" + control_page_break() + "</w:p>") + agreement,
            { "Cover", "Second", "Agreement" } },
        { "page break before", block_control(run_paragraph("Cover") + "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>") + agreement, { "Cover", "Contents" } },
        { "a control after text starting on a new page", run_paragraph("Preface") + block_control("<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>Cover</w:t></w:r></w:p>") + agreement, { "Preface", "Cover" } },
        { "no break", block_control(run_paragraph("Cover") + run_paragraph("Date")) + agreement, { "Cover" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.body = c.body;
        PaginatedPackage const laid_out(parts);
        EXPECT_EQ(starts_of(laid_out), c.starts);
    }
}

// A column break inside the control goes on in the next column of the same page.
TEST(ContentControlPages, AColumnBreakInsideAContentControlGoesToTheNextColumn)
{
    PackageParts parts;
    parts.body = block_control("<w:p><w:r><w:t>Left</w:t></w:r><w:r><w:br w:type=\"column\"/></w:r><w:r><w:t>Right</w:t></w:r></w:p>")
        + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
          "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>";
    PaginatedPackage const laid_out(parts);
    ASSERT_EQ(laid_out.pages().size(), 1u);
    // What follows the break stands at the top of the right column.
    auto const& body = laid_out.pages()[0].body;
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(first_body_word(laid_out.pages()[0]), "Left");
    EXPECT_NEAR(body[0].bounds().min_y, body[1].bounds().min_y, 0.01f);
    EXPECT_GT(body[1].bounds().min_x, body[0].bounds().min_x + 200);
}
