#include "docx/elements/section/SectPr.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/parts/Archive.h"
#include "docx/parts/Sections.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <memory>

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

namespace {

// A Letter page with inch margins for the cover, starting nothing new.
std::string const cover_section = "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                                  "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
// A landscape A4 page with half-inch margins for what follows the cover, on a new page.
std::string const body_section = "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                                 "<w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" w:header=\"360\" w:footer=\"360\" w:gutter=\"0\"/></w:sectPr>";

std::string section_end_paragraph(std::string const& text)
{
    return "<w:p><w:pPr>" + cover_section + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

}

// A section break in the last paragraph of a cover page's content control (or of a control
// nested in it) ends the first section there: the agreement starts on a new page of its own
// size and margins, and the break stays inside the control through a save.
TEST(ContentControlPages, ASectionBreakInsideAContentControlEndsItsSection)
{
    std::string const agreement = run_paragraph("Agreement") + run_paragraph("Terms follow.") + body_section;
    struct Case {
        char const* name;
        std::string body;
    };
    Case const cases[] = {
        { "in the control", block_control(run_paragraph("Cover") + section_end_paragraph("Date")) + agreement },
        { "in a nested control", block_control(run_paragraph("Cover") + block_control(run_paragraph("Parties") + section_end_paragraph("Date"))) + agreement },
    };
    // Layout units are 0.8 points: twips / 16.
    constexpr float twips = 1.0f / 16.0f;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.body = c.body;
        PaginatedPackage const laid_out(parts);
        ASSERT_EQ(docx::document_sections(laid_out.document).size(), 2u);
        auto const& pages = laid_out.pages();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(starts_of(laid_out), (std::vector<std::string> { "Cover", "Agreement" }));
        EXPECT_NEAR(pages[0].page_rect.width(), 12240 * twips, 0.01f);
        EXPECT_NEAR(pages[0].page_rect.height(), 15840 * twips, 0.01f);
        EXPECT_NEAR(pages[0].content_rect.min_x, 1440 * twips, 0.01f);
        EXPECT_NEAR(pages[1].page_rect.width(), 16838 * twips, 0.01f);
        EXPECT_NEAR(pages[1].page_rect.height(), 11906 * twips, 0.01f);
        EXPECT_NEAR(pages[1].content_rect.min_x, 720 * twips, 0.01f);
        EXPECT_NEAR(pages[1].content_rect.max_x, (16838 - 720) * twips, 0.01f);

        // Saved and opened again, the control still holds the break, and nothing else moved.
        auto saved = laid_out.document.save_to_bytes(docx::Docx::SaveMode::SaveAs);
        ASSERT_FALSE(saved.is_error());
        auto archive = docx::Archive::open(std::make_shared<std::string const>(*saved));
        ASSERT_FALSE(archive.is_error());
        auto part = archive->read("word/document.xml");
        ASSERT_FALSE(part.is_error());
        size_t const content = part->find("<w:sdtContent>");
        size_t const break_at = part->find("<w:sectPr>");
        size_t const content_end = part->rfind("</w:sdtContent>");
        ASSERT_NE(content, std::string::npos);
        EXPECT_LT(content, break_at);
        EXPECT_LT(break_at, content_end);
        EXPECT_NE(part->find("w:w=\"12240\""), std::string::npos);
        auto reopened = docx::Docx::open(*saved);
        ASSERT_FALSE(reopened.is_error());
        auto const& body = reopened->document.body.children;
        ASSERT_EQ(body.size(), laid_out.document.document.body.children.size());
        ASSERT_TRUE(body[0].is(docx::Kind::Sdt));
        auto const* ended = docx::section_ended_by(body[0]);
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(ended->page_size().width, 12240);
        EXPECT_EQ(docx::document_sections(*reopened).size(), 2u);
        EXPECT_FALSE(docx::ends_section(body[1]));
    }
}
