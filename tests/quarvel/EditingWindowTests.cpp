#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "docx/parts/Archive.h"

#include <gtest/gtest.h>

// Edits made through the real window land where the user put them, in the formatting the
// user sees: clicks, typing and formatting keys through the X server, the saved file read back.
class EditingWindow : public quarvel::test::ProgramWindow {
protected:
    // A document of ours in the home folder, its body the given XML.
    std::filesystem::path document_with_body(std::string const& name, std::string const& body) const
    {
        auto document = quarvel::cursor::test::make_document(body);
        auto bytes = document.save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
        EXPECT_FALSE(bytes.is_error()) << (bytes.is_error() ? bytes.error().chain() : "");
        auto path = home.path() / name;
        quarvel::test::write_text(path, bytes.is_error() ? std::string() : bytes.value());
        return path;
    }

    // A part of a saved package, as written.
    static std::string saved_part(std::filesystem::path const& path, std::string const& name)
    {
        auto archive = quarvel::docx::Archive::open(std::make_shared<std::string const>(quarvel::test::read_text(path)));
        EXPECT_FALSE(archive.is_error()) << path;
        if (archive.is_error())
            return {};
        auto part = archive.value().read(name);
        EXPECT_FALSE(part.is_error()) << path << " " << name;
        return part.is_error() ? std::string() : part.release_value();
    }
};

namespace {

std::string cell(std::string const& content)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
}

std::string text_paragraph(std::string const& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A template's empty field: a run whose text is empty.
constexpr char const* empty_field = "<w:p><w:r><w:t xml:space=\"preserve\"/></w:r></w:p>";

}

// Clicks in a table's empty value cells put the caret in that cell, whether the empty run
// stands in the cell's paragraph or in a content control around it, and the typed text goes
// there; nothing lands in the title.
TEST_F(EditingWindow, TextTypedIntoAnEmptyCellLandsInThatCell)
{
    std::string const row_height = "<w:trPr><w:trHeight w:val=\"900\"/></w:trPr>";
    std::string const body = text_paragraph("Lease Summary")
        + "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>"
        + "<w:tr>" + row_height + cell(text_paragraph("Tenant")) + cell(std::string("<w:sdt><w:sdtContent>") + empty_field + "</w:sdtContent></w:sdt>") + "</w:tr>"
        + "<w:tr>" + row_height + cell(text_paragraph("Landlord")) + cell(empty_field) + "</w:tr>"
        + "<w:tr>" + row_height + cell(text_paragraph("Term")) + cell(text_paragraph("Five years")) + "</w:tr></w:tbl><w:p/>";
    auto path = document_with_body("summary.docx", body);
    std::string const script = "wait laid-out\n"
                               "click 900 194\n"
                               "text Jane Roe\n"
                               "wait laid-out\n"
                               "click 900 262\n"
                               "text Acme Ltd\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(path.string(), script), 0);
    EXPECT_EQ(saved_text(path), "Lease Summary|Tenant\nJane Roe\nLandlord\nAcme Ltd\nTerm\nFive years||");
}
