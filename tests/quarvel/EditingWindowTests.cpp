#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"
#include "docx/elements/run/R.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/styles/Styles.h"
#include "rendering/fonts/FontSubstitutes.h"

#include <algorithm>
#include <functional>
#include "support/HostileFiles.h"
#include <iostream>

#include <gtest/gtest.h>

// Edits made through the real window land where the user put them, in the formatting the
// user sees: clicks, typing and formatting keys through the X server, the saved file read back.
class EditingWindow : public quarvel::test::ProgramWindow {
protected:
    // A document of ours in the home folder, its body the given XML, with the given style
    // definitions besides a new document's.
    std::filesystem::path document_with_body(std::string const& name, std::string const& body, std::vector<std::string> const& styles = {}) const
    {
        auto document = quarvel::cursor::test::make_document(body);
        for (auto const& style : styles)
            document.styles.add_style(quarvel::docx::parse_fixed<quarvel::docx::Style>(style));
        auto bytes = document.save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
        EXPECT_FALSE(bytes.is_error()) << (bytes.is_error() ? bytes.error().chain() : "");
        auto path = home.path() / name;
        quarvel::test::write_text(path, bytes.is_error() ? std::string() : bytes.value());
        return path;
    }

    // Runs the program on the document with the script, then, once it is laid out, saves the
    // document with Ctrl+S and closes; the program's exit status.
    int run_and_save(std::filesystem::path const& document, std::string const& script)
    {
        return run(document.string(), script + "wait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n");
    }

};

namespace {

std::string table_cell(std::string const& content)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
}

std::string text_paragraph(std::string const& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A field of that instruction whose result is "1", in its runs.
std::string page_field(std::string const& instruction)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + instruction
        + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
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
        + "<w:tr>" + row_height + table_cell(text_paragraph("Tenant")) + table_cell(std::string("<w:sdt><w:sdtContent>") + empty_field + "</w:sdtContent></w:sdt>") + "</w:tr>"
        + "<w:tr>" + row_height + table_cell(text_paragraph("Landlord")) + table_cell(empty_field) + "</w:tr>"
        + "<w:tr>" + row_height + table_cell(text_paragraph("Term")) + table_cell(text_paragraph("Five years")) + "</w:tr></w:tbl><w:p/>";
    auto path = document_with_body("summary.docx", body);
    std::string const script = "wait laid-out\n"
                               "click 900 194\n"
                               "text Jane Roe\n"
                               "wait laid-out\n"
                               "click 900 262\n"
                               "text Acme Ltd\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    EXPECT_EQ(saved_text(path), "Lease Summary|Tenant\nJane Roe\nLandlord\nAcme Ltd\nTerm\nFive years||");
}

// A table on small pages, its third row cut at the first page's foot: a click past the end of
// a paragraph of the row's part on the next page puts the caret there, and Ctrl+Down goes on to
// the start of the cell's next paragraph, then to the next row's first.
TEST_F(EditingWindow, TextTypedIntoACutRowsPartOnTheNextPageLandsInThatCell)
{
    std::string rows;
    for (int r = 0; r < 6; ++r) {
        std::string amount = text_paragraph("Amount " + std::to_string(r));
        if (r == 2) {
            for (int k = 1; k <= 10; ++k)
                amount += text_paragraph("Clause " + std::to_string(k));
        }
        rows += "<w:tr>" + table_cell(text_paragraph("Row " + std::to_string(r))) + table_cell(amount) + "</w:tr>";
    }
    std::string const body = "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>" + rows
        + "</w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>"
          "<w:sectPr><w:pgSz w:w=\"10800\" w:h=\"4320\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" w:header=\"360\" w:footer=\"360\" w:gutter=\"0\"/></w:sectPr>";
    auto path = document_with_body("schedule.docx", body);
    // Clauses 8 to 10 stand at the top of the second page, Clause 9 on its second line.
    std::string const script = "wait laid-out\n"
                               "click 900 438\n"
                               "text X\n"
                               "wait laid-out\n"
                               "key Ctrl+ArrowDown\n"
                               "text Y\n"
                               "wait laid-out\n"
                               "key Ctrl+ArrowDown\n"
                               "text Z\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    EXPECT_EQ(saved_text(path), "Row 0\nAmount 0\nRow 1\nAmount 1\nRow 2\nAmount 2\nClause 1\nClause 2\nClause 3\nClause 4\nClause 5\nClause 6\nClause 7\nClause 8\nClause 9X\nYClause 10\nZRow 3\nAmount 3\nRow 4\nAmount 4\nRow 5\nAmount 5|After|");
}

namespace {

// The run properties of the first run of the saved body that holds `text`, as written; "none"
// without such a run.
std::string saved_run_properties(quarvel::document::OpenDocument const& saved, std::string_view text)
{
    std::string found = "none";
    std::function<bool(std::span<quarvel::docx::Element const>)> walk = [&](std::span<quarvel::docx::Element const> list) {
        for (auto const& element : list) {
            if (auto const* run = element.as<quarvel::docx::R>()) {
                if (quarvel::cursor::element_text(element).find(text) == std::string::npos)
                    continue;
                found = run->rpr() ? quarvel::docx::write_element_to_string(quarvel::docx::Element::make<quarvel::docx::RPr>(quarvel::cursor::values::clone(*run->rpr()))) : "";
                return true;
            }
            if (auto children = element.children(); children && walk(*children))
                return true;
        }
        return false;
    };
    walk(saved.docx.document.body.children);
    return found;
}

}

// Formatting given to a word stays with that word: bold pressed over an italic 10.5 pt word
// leaves nothing for a letter typed inside a plain 11 pt word elsewhere, and neither does a
// size chosen in the Font dialog for another word.
TEST_F(EditingWindow, FormattingAWordLeavesNothingForTextTypedElsewhere)
{
    std::string const plain = "<w:rPr><w:sz w:val=\"22\"/></w:rPr>";
    std::string const body = "<w:p><w:r>" + plain + "<w:t xml:space=\"preserve\">The parties </w:t></w:r><w:r><w:rPr><w:i/><w:sz w:val=\"21\"/></w:rPr><w:t>hereby</w:t></w:r><w:r>" + plain
        + "<w:t xml:space=\"preserve\"> agree as follows.</w:t></w:r></w:p><w:p><w:r>" + plain + "<w:t>The Tenant shall pay the rent.</w:t></w:r></w:p>";
    auto path = document_with_body("terms.docx", body);
    // "parties" and "hereby" on the first line, "Tenant" and "rent" on the second.
    std::string const script = "wait laid-out\n"
                               "click 635 178\n"
                               "click 635 178\n"
                               "key Ctrl+B\n"
                               "wait laid-out\n"
                               "click 585 197\n"
                               "text Q\n"
                               "wait laid-out\n"
                               "click 718 197\n"
                               "click 718 197\n"
                               "key Alt+O\n"
                               "key F\n"
                               "wait dialog Font\n"
                               "click-item ##font_size\n"
                               "key Ctrl+A\n"
                               "text 20\n"
                               "key Enter\n"
                               "wait no-dialog\n"
                               "wait laid-out\n"
                               "click 590 178\n"
                               "text Z\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    auto saved = saved_document(path);
    EXPECT_EQ(saved.plain_text(), "The partZies hereby agree as follows.|The TeQnant shall pay the rent.|");
    EXPECT_EQ(saved_run_properties(saved, "hereby"), "<w:rPr><w:b /><w:bCs /><w:i /><w:sz w:val=\"21\" /></w:rPr>") << "the word pressed bold";
    EXPECT_EQ(saved_run_properties(saved, "rent"), "<w:rPr><w:sz w:val=\"40\" /></w:rPr>") << "the word given 20 pt";
    EXPECT_EQ(saved_run_properties(saved, "Q"), "<w:rPr><w:sz w:val=\"22\" /></w:rPr>") << "typed after the bold word";
    EXPECT_EQ(saved_run_properties(saved, "Z"), "<w:rPr><w:sz w:val=\"22\" /></w:rPr>") << "typed after the Font dialog";
}

// A footnote and an endnote inserted from the Insert menu in an agreement's second section, their
// text typed at once: each note's text follows its number, and the references in the body and
// the numbers in the notes are superscript as Word shows them (in the document's own style for
// footnote references, plain superscript for the endnote's, which it lacks).
TEST_F(EditingWindow, ANewNotesTextFollowsItsNumber)
{
    std::string const body = "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/></w:sectPr></w:pPr><w:r><w:t>Cover page</w:t></w:r></w:p>"
                             "<w:p><w:r><w:t>The Tenant shall pay the rent.</w:t></w:r></w:p>";
    auto path = document_with_body("notes.docx", body,
        { "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote reference\"/><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>" });
    // The second section starts a page of its own: Ctrl+End takes the caret there, after a
    // click on the first page brings it back to the body.
    std::string const script = "wait laid-out\n"
                               "key Ctrl+End\n"
                               "click-item Insert\n"
                               "click-item Footnote\n"
                               "text See the schedule.\n"
                               "click 1000 176\n"
                               "key Ctrl+End\n"
                               "click-item Insert\n"
                               "click-item Endnote\n"
                               "text As amended.\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    std::string const mark_style = "<w:rPr><w:rStyle w:val=\"FootnoteReference\" /></w:rPr>";
    std::string const footnotes = saved_part(path, "word/footnotes.xml");
    EXPECT_NE(footnotes.find("<w:footnote w:id=\"1\"><w:p><w:r>" + mark_style + "<w:footnoteRef /></w:r><w:r><w:t xml:space=\"preserve\"> See the schedule.</w:t></w:r></w:p></w:footnote>"),
        std::string::npos)
        << footnotes;
    std::string const endnote_style = "<w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr>";
    std::string const endnotes = saved_part(path, "word/endnotes.xml");
    EXPECT_NE(endnotes.find("<w:endnote w:id=\"1\"><w:p><w:r>" + endnote_style + "<w:endnoteRef /></w:r><w:r><w:t xml:space=\"preserve\"> As amended.</w:t></w:r></w:p></w:endnote>"),
        std::string::npos)
        << endnotes;
    std::string const document = saved_part(path, "word/document.xml");
    // Both references end the second section's paragraph.
    EXPECT_NE(document.find("rent.</w:t></w:r><w:r>" + mark_style + "<w:footnoteReference w:id=\"1\" /></w:r><w:r>" + endnote_style + "<w:endnoteReference w:id=\"1\" /></w:r></w:p>"),
        std::string::npos)
        << document;
}

// Bold pressed at a bare caret inside an italic 10.5 pt word adds bold alone: the letter typed
// next keeps the word's italic and size.
TEST_F(EditingWindow, BoldAtABareCaretKeepsTheCaretsFormatting)
{
    std::string const plain = "<w:rPr><w:sz w:val=\"22\"/></w:rPr>";
    std::string const body = "<w:p><w:r>" + plain + "<w:t xml:space=\"preserve\">The parties </w:t></w:r><w:r><w:rPr><w:i/><w:sz w:val=\"21\"/></w:rPr><w:t>hereby</w:t></w:r><w:r>" + plain
        + "<w:t xml:space=\"preserve\"> agree as follows.</w:t></w:r></w:p>";
    auto path = document_with_body("caret.docx", body);
    std::string const script = "wait laid-out\n"
                               "click 635 178\n"
                               "key Ctrl+B\n"
                               "text Q\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    auto saved = saved_document(path);
    std::string const text = saved.plain_text();
    EXPECT_NE(text.find("Q"), std::string::npos) << text;
    EXPECT_EQ(text.find("hereby"), std::string::npos) << "the letter went inside the word: " << text;
    EXPECT_EQ(saved_run_properties(saved, "Q"), "<w:rPr><w:b /><w:bCs /><w:i /><w:sz w:val=\"21\" /></w:rPr>");
}

// Keys and text typed within one frame act in the order they were typed: the X server hands
// each batch to the window at once.
TEST_F(EditingWindow, KeysTypedWithinOneFrameActInTheirOrder)
{
    struct Case {
        char const* name;
        std::string together;
        char const* text;
        // A run and its saved run properties.
        std::vector<std::pair<char const*, char const*>> runs;
    };
    std::vector<Case> const cases = {
        { "text, Ctrl+B, text: only the text after it is bold", "text a | key Ctrl+B | text c", "Rentac|", { { "Renta", "" }, { "c", "<w:rPr><w:b /><w:bCs /></w:rPr>" } } },
        { "text, Ctrl+Z, text: the undo takes the text before it", "text xy | key Ctrl+Z | text qw", "Rentqw|", {} },
        { "text, Left, text: the text after the move goes before the letter", "text x | key ArrowLeft | text qw", "Rentqwx|", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = document_with_body("order.docx", "<w:p><w:r><w:t>Rent</w:t></w:r></w:p>");
        std::string const script = "wait laid-out\n"
                                   "key Ctrl+End\n"
                                   "wait laid-out\n"
                                   "together "
            + c.together + "\n";
        ASSERT_EQ(run_and_save(path, script), 0);
        auto saved = saved_document(path);
        EXPECT_EQ(saved.plain_text(), c.text);
        for (auto const& [text, properties] : c.runs)
            EXPECT_EQ(saved_run_properties(saved, text), properties) << text;
    }
}

namespace {

// The saved run properties of each run of the body's paragraph `index` that holds text, with
// its text: "text=properties" for each, apart by " | ".
std::string paragraph_runs(quarvel::document::OpenDocument const& saved, size_t index)
{
    std::string out;
    auto const& body = saved.docx.document.body.children;
    if (index >= body.size())
        return "no paragraph";
    std::function<void(std::span<quarvel::docx::Element const>)> walk = [&](std::span<quarvel::docx::Element const> list) {
        for (auto const& element : list) {
            if (auto const* run = element.as<quarvel::docx::R>()) {
                std::string const text = quarvel::cursor::element_text(element);
                if (text.empty())
                    continue;
                if (!out.empty())
                    out += " | ";
                out += text + "=" + (run->rpr() ? quarvel::docx::write_element_to_string(quarvel::docx::Element::make<quarvel::docx::RPr>(quarvel::cursor::values::clone(*run->rpr()))) : "");
                continue;
            }
            if (auto children = element.children())
                walk(*children);
        }
    };
    if (auto children = body[index].children())
        walk(*children);
    return out;
}

}

// Text typed, pasted (plain and formatted) and begun with Enter at the end of a paragraph takes
// the formatting of the text before it, not that of the paragraph's mark: a plain sentence
// whose mark is bold 14 pt stays plain, and the clause after a heading whose text sets bold
// off is not bold.
TEST_F(EditingWindow, TextAtAParagraphsEndTakesTheFormattingOfTheTextBeforeIt)
{
    std::string const bold_mark = "<w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:pPr>";
    std::string const body = "<w:p>" + bold_mark + "<w:r><w:t>Parties agree</w:t></w:r></w:p>"
        + "<w:p>" + bold_mark + "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>Definitions</w:t></w:r></w:p>"
        + "<w:p><w:r><w:t>Tail</w:t></w:r></w:p>";
    auto path = document_with_body("ends.docx", body);
    // "Tail" copied; then at the first paragraph's end a word typed, "Tail" pasted as plain and
    // as formatted text; at the heading's end Enter and a word.
    std::string const script = "wait laid-out\n"
                               "key Ctrl+End\n"
                               "key Shift+Home\n"
                               "key Ctrl+C\n"
                               "key Ctrl+Home\n"
                               "key End\n"
                               "text typed\n"
                               "key Ctrl+V\n"
                               "wait laid-out\n"
                               "key Ctrl+Alt+V\n"
                               "wait laid-out\n"
                               "key ArrowDown\n"
                               "key End\n"
                               "key Enter\n"
                               "text Clause\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    auto saved = saved_document(path);
    EXPECT_EQ(saved.plain_text(), "Parties agreetypedTailTail|Definitions|Clause|Tail|");
    std::string const first = paragraph_runs(saved, 0);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.find("<w:b />"), std::string::npos) << first;
    EXPECT_EQ(first.find("w:val=\"28\""), std::string::npos) << first;
    std::string const clause = paragraph_runs(saved, 2);
    EXPECT_EQ(clause, "Clause=<w:rPr><w:b w:val=\"0\" /></w:rPr>");
}

// Keys sent through the X server with no wait between them, each a millisecond after the one
// before (the least the window library keeps apart), come in whatever frames they reach: every
// Ctrl+B of twenty rounds of "a, Ctrl+B, b, Ctrl+B, c" counts, so every b is bold and every a
// and c plain.
TEST_F(EditingWindow, EveryKeyOfFastTypingCounts)
{
    auto path = document_with_body("fast.docx", "<w:p><w:r><w:t>Rent</w:t></w:r></w:p>");
    std::string rounds;
    for (int i = 0; i < 20; ++i)
        rounds += std::string(i == 0 ? "" : " | ") + "text a | key Ctrl+B | text b | key Ctrl+B | text c";
    std::string const script = "wait laid-out\n"
                               "key Ctrl+End\n"
                               "wait laid-out\n"
                               "rapid "
        + rounds
        + "\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    auto saved = saved_document(path);
    std::string typed;
    for (int i = 0; i < 20; ++i)
        typed += "abc";
    EXPECT_EQ(saved.plain_text(), "Rent" + typed + "|");
    // Character by character: B for a bold one, - for a plain one.
    std::string shown;
    for (auto const& element : saved.docx.document.body.children.front().as<quarvel::docx::P>()->children) {
        auto const* run = element.as<quarvel::docx::R>();
        if (!run)
            continue;
        bool const bold = run->rpr() && run->rpr()->b() && quarvel::docx::write_element_to_string(quarvel::docx::Element::make<quarvel::docx::RPr>(quarvel::cursor::values::clone(*run->rpr()))).find("<w:b />") != std::string::npos;
        shown += std::string(quarvel::cursor::element_text(element).size(), bold ? 'B' : '-');
    }
    std::string expected = "----";
    for (int i = 0; i < 20; ++i)
        expected += "-B-";
    EXPECT_EQ(shown, expected);
}

// Ctrl+B pressed in the frame of the letter that replaced a selection belongs to the caret
// that letter left, not to the selection it replaced: the letter after it is bold.
TEST_F(EditingWindow, BoldRightAfterTypingOverASelectionReachesTheNextLetter)
{
    auto path = document_with_body("over.docx", "<w:p><w:r><w:t>Rent</w:t></w:r></w:p>");
    std::string const script = "wait laid-out\n"
                               "key Ctrl+End\n"
                               "wait laid-out\n"
                               "together key Shift+Home | text x | key Ctrl+B | text y\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    auto saved = saved_document(path);
    EXPECT_EQ(saved.plain_text(), "xy|");
    EXPECT_EQ(paragraph_runs(saved, 0), "x= | y=<w:rPr><w:b /><w:bCs /></w:rPr>");
}

// Copy Formatting inside a bold, centred heading and Paste Formatting over a word of the plain
// paragraph below: the word turns bold and its paragraph centred, and one undo takes both back.
// From the keys and from the Edit menu alike.
TEST_F(EditingWindow, PasteFormattingPutsTheCopiedFormattingOnTheSelectionInOneUndoStep)
{
    struct Case {
        char const* name;
        std::string copy;
        std::string paste;
    };
    std::vector<Case> const cases = {
        { "the keys", "key Ctrl+Shift+C\n", "key Ctrl+Shift+V\n" },
        { "the Edit menu", "click-item Edit\nclick-item Copy Formatting\n", "click-item Edit\nclick-item Paste Formatting\n" },
    };
    std::string const plain = "<w:rPr><w:sz w:val=\"22\"/></w:rPr>";
    std::string const body = "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"22\"/></w:rPr><w:t>Heads of Terms</w:t></w:r></w:p>"
                             "<w:p><w:r>"
        + plain + "<w:t>The Tenant shall pay the rent.</w:t></w:r></w:p>";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = document_with_body("painter.docx", body);
        std::string const plain_paragraph = quarvel::cursor::test::paragraph_xml(saved_document(path).docx, 1);
        auto const pasted_path = home.path() / "pasted.docx";
        std::filesystem::remove(pasted_path);
        // The caret inside "Heads"; then "Tenant", on the second line, double-clicked.
        std::string const script = "wait laid-out\nkey Ctrl+Home\nkey ArrowRight\nkey ArrowRight\n" + c.copy + "click 585 197\nclick 585 197\n" + c.paste + "wait laid-out\nsnapshot "
            + pasted_path.string() + "\nkey Ctrl+Z\n";
        ASSERT_EQ(run_and_save(path, script), 0);

        auto const pasted = saved_document(pasted_path);
        EXPECT_EQ(pasted.plain_text(), "Heads of Terms|The Tenant shall pay the rent.|");
        std::string const target = quarvel::cursor::test::paragraph_xml(pasted.docx, 1);
        EXPECT_NE(target.find("<w:jc w:val=\"center\" />"), std::string::npos) << target;
        EXPECT_EQ(saved_run_properties(pasted, "Tenant"), "<w:rPr><w:b /><w:bCs /><w:sz w:val=\"22\" /></w:rPr>") << target;
        for (char const* other : { "The ", "rent" })
            EXPECT_EQ(saved_run_properties(pasted, other), "<w:rPr><w:sz w:val=\"22\" /></w:rPr>") << other << " in " << target;

        auto const undone = saved_document(path);
        EXPECT_EQ(quarvel::cursor::test::paragraph_xml(undone.docx, 1), plain_paragraph) << "one undo takes the paragraph's and the word's formatting back";
    }
}

// Copy Formatting over a double-clicked word takes that word's look, whether the word starts
// its paragraph or follows text formatted otherwise: Paste Formatting then gives it to
// "Tenant", not the look of the paragraph mark or of the text before the word.
TEST_F(EditingWindow, CopyFormattingOfASelectedWordTakesThatWordsLook)
{
    struct Case {
        char const* name;
        // A click in the word copied from, on the first line.
        int x;
        std::string expected;
    };
    std::vector<Case> const cases = {
        { "the first word of its paragraph", 545, "<w:rPr><w:b /><w:bCs /><w:sz w:val=\"22\" /></w:rPr>" },
        { "a word after plain text", 610, "<w:rPr><w:i /><w:iCs /><w:sz w:val=\"22\" /></w:rPr>" },
    };
    std::string const body = "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"22\"/></w:rPr><w:t>Heads</w:t></w:r><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\"> of </w:t></w:r>"
                             "<w:r><w:rPr><w:i/><w:sz w:val=\"22\"/></w:rPr><w:t>Terms</w:t></w:r></w:p>"
                             "<w:p><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>The Tenant shall pay the rent.</w:t></w:r></w:p>";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = document_with_body("painter.docx", body);
        auto const pasted_path = home.path() / "pasted.docx";
        std::filesystem::remove(pasted_path);
        std::string const word = std::to_string(c.x) + " 178\n";
        std::string const script = "wait laid-out\nclick " + word + "click " + word + "key Ctrl+Shift+C\nclick 585 197\nclick 585 197\nkey Ctrl+Shift+V\nwait laid-out\nsnapshot "
            + pasted_path.string() + "\nkey Ctrl+Z\n";
        ASSERT_EQ(run_and_save(path, script), 0);

        auto const pasted = saved_document(pasted_path);
        EXPECT_EQ(pasted.plain_text(), "Heads of Terms|The Tenant shall pay the rent.|");
        EXPECT_EQ(saved_run_properties(pasted, "Tenant"), c.expected);
    }
}

// A link typed with "&" in its address, then Edit Hyperlink from the link's context menu and
// OK without a change, once in the session that inserted it and once after reopening: the
// saved address stays the one typed, escaped once.
TEST_F(EditingWindow, EditingALinkWithoutAChangeKeepsItsAddress)
{
    std::string const address = "https://example.com/a?b=1&c=2&d=&amp;";
    std::string const target = "Target=\"https://example.com/a?b=1&amp;c=2&amp;d=&amp;amp;\"";
    auto path = document_with_body("link.docx", "<w:p><w:r><w:t>The Tenant shall pay the rent.</w:t></w:r></w:p>");
    // The link goes at the start of the first line, where the right click lands.
    std::string const edit_unchanged = "right-click 580 178\n"
                                       "click-item Edit Hyperlink\n"
                                       "wait dialog Edit Hyperlink\n"
                                       "key Enter\n"
                                       "wait no-dialog\n";
    ASSERT_EQ(run_and_save(path,
                  "wait laid-out\n"
                  "click-item Insert\n"
                  "click-item Hyperlink\n"
                  "wait dialog Insert Hyperlink\n"
                  "click-item ##hyperlink_display\n"
                  "text Landlord Portal\n"
                  "click-item ##hyperlink_link\n"
                  "text "
                      + address
                      + "\n"
                        "key Enter\n"
                        "wait no-dialog\n"
                        "wait laid-out\n"
                      + edit_unchanged),
        0);
    std::string const first = saved_part(path, "word/_rels/document.xml.rels");
    EXPECT_NE(first.find(target), std::string::npos) << first;

    ASSERT_EQ(run_and_save(path, "wait laid-out\n" + edit_unchanged), 0);
    EXPECT_EQ(saved_part(path, "word/_rels/document.xml.rels"), first);
    auto saved = saved_document(path);
    EXPECT_EQ(saved.plain_text(), "Landlord PortalThe Tenant shall pay the rent.|");
    auto const& relationships = saved.docx.document.relationships.relationships;
    EXPECT_EQ(std::count_if(relationships.begin(), relationships.end(), [&](auto const& r) { return r.target == address; }), 1);
}

namespace {

// The dark pixels of each line of text inside the box: their counts, top to bottom, a line
// being a band of rows with some.
std::vector<int> ink_of_lines(quarvel::platform::RgbaImage const& image, quarvel::test::Box within)
{
    std::vector<int> lines;
    bool in_line = false;
    for (int y = within.top; y < within.bottom; ++y) {
        int const count = quarvel::test::count_in(image, { within.left, y, within.right, y + 1 }, quarvel::test::is_ink);
        if (count > 0 && !in_line)
            lines.push_back(0);
        if (count > 0)
            lines.back() += count;
        in_line = count > 0;
    }
    return lines;
}

}

// Chinese typed into a line of Latin text shows in a face that has its characters, as the same
// characters do in a run of their own beneath it, not as the Latin face's empty boxes; the
// file keeps what was typed.
TEST_F(EditingWindow, ChineseTypedIntoLatinTextShowsItsCharacters)
{
    if (!quarvel::rendering::FontSubstitutes::for_language("times new roman", "zh-cn"))
        GTEST_SKIP() << "no face on this machine covers Chinese: scripts/setup.sh installs fonts-noto-cjk";
    std::string const look = "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"48\"/></w:rPr>";
    std::string const body = "<w:p><w:pPr><w:spacing w:after=\"480\"/></w:pPr><w:r>" + look + "<w:t>Seal</w:t></w:r></w:p>"
        + "<w:p><w:pPr><w:spacing w:after=\"480\"/></w:pPr><w:r>" + look + "<w:t xml:space=\"preserve\">Seal </w:t></w:r><w:r>" + look + "<w:t>\u9b31\u9b31\u9b31</w:t></w:r></w:p><w:p/>";
    auto path = document_with_body("seal.docx", body);
    ASSERT_EQ(run_and_save(path,
                  "wait laid-out\n"
                  "key Ctrl+Home\n"
                  "key End\n"
                  "key Space\n"
                  "text \u9b31\u9b31\u9b31\n"
                  "key Ctrl+End\n"
                  "wait laid-out\n"
                  "screenshot "
                      + shot("typed.png") + "\n"),
        0);
    EXPECT_EQ(saved_text(path), "Seal \u9b31\u9b31\u9b31|Seal \u9b31\u9b31\u9b31||");
    auto const image = picture("typed.png");
    ASSERT_FALSE(image.is_empty());
    auto const lines = ink_of_lines(image, { 460, 90, 1180, 400 });
    ASSERT_GE(lines.size(), 2u);
    // The typed line is drawn as the one of two runs: the same ink, give or take a little.
    EXPECT_GT(lines[0], lines[1] * 9 / 10) << lines[0] << " against " << lines[1];
    EXPECT_LT(lines[0], lines[1] * 11 / 10) << lines[0] << " against " << lines[1];
}

// A letter with a combining mark and an emoji with a skin tone are one character each to the
// arrow keys and to Delete: text typed after the moves never lands between a letter and its
// mark, and Delete takes the letter with its mark.
TEST_F(EditingWindow, ArrowsAndDeleteTakeALetterWithItsMark)
{
    auto path = document_with_body("marks.docx", text_paragraph("Noe\u0308l \U0001F44D\U0001F3FD."));
    ASSERT_EQ(run_and_save(path,
                  "wait laid-out\n"
                  "key Ctrl+Home\n"
                  "key End\n"
                  "key ArrowLeft\n"
                  "key ArrowLeft\n"
                  "text A\n"
                  "key Home\n"
                  "key ArrowRight\n"
                  "key ArrowRight\n"
                  "key ArrowRight\n"
                  "text B\n"
                  "key ArrowLeft\n"
                  "key ArrowLeft\n"
                  "key Delete\n"),
        0);
    EXPECT_EQ(saved_text(path), "NoBl A\U0001F44D\U0001F3FD.|");
}

// Text typed at the end of a page number's result goes after the field, not into the result
// the program writes again when the pages change: it is still there after the next opening.
TEST_F(EditingWindow, TextTypedAfterAPageNumberStaysAfterTheNextOpening)
{
    std::string const body = "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r>" + page_field("PAGE") + "</w:p>"
        + "<w:p><w:r><w:t xml:space=\"preserve\">Pages </w:t></w:r>" + page_field("NUMPAGES") + "</w:p>";
    auto path = document_with_body("page-fields.docx", body);
    ASSERT_EQ(run_and_save(path, "wait laid-out\nkey End\ntext  of this lease\nkey Ctrl+End\ntext  in all\n"), 0);
    ASSERT_EQ(run_and_save(path, "wait laid-out\n"), 0);
    EXPECT_EQ(saved_text(path), "Page 1 of this lease|Pages 1 in all|");
    std::string const xml = saved_part(path, "word/document.xml");
    EXPECT_EQ(xml.find("<w:t>1 "), std::string::npos) << "the typed text joined the result: " << xml;
}

// Enter at the end of a paragraph that ends in a page number leaves the field whole in that
// paragraph: its end does not move into the new one.
TEST_F(EditingWindow, EnterAfterAPageNumberLeavesTheFieldInItsParagraph)
{
    auto path = document_with_body("page-field-enter.docx", "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r>" + page_field("PAGE") + "</w:p>" + text_paragraph("Terms"));
    ASSERT_EQ(run_and_save(path, "wait laid-out\nkey End\nkey Enter\ntext Recitals\n"), 0);
    EXPECT_EQ(saved_text(path), "Page 1|Recitals|Terms|");
    std::string const xml = saved_part(path, "word/document.xml");
    size_t const first_end = xml.find("</w:p>");
    ASSERT_NE(first_end, std::string::npos) << xml;
    std::string const first = xml.substr(0, first_end);
    std::string const rest = xml.substr(first_end);
    EXPECT_NE(first.find("w:fldCharType=\"end\""), std::string::npos) << "the field's end left its paragraph: " << xml;
    EXPECT_EQ(rest.find("w:fldChar"), std::string::npos) << xml;
}

// Text typed inside a tracked deletion, and after one that ends a paragraph, is the user's
// own: it is saved beside the deletion in a run of its own, never as deleted text, and the two
// halves of the deletion it splits have ids of their own.
TEST_F(EditingWindow, TextTypedAtATrackedDeletionIsNotDeleted)
{
    auto deletion = [](int id, std::string const& text) {
        return "<w:del w:id=\"" + std::to_string(id) + "\" w:author=\"Opposing Counsel\" w:date=\"2024-03-01T10:00:00Z\"><w:r><w:delText xml:space=\"preserve\">" + text + "</w:delText></w:r></w:del>";
    };
    std::string const body = "<w:p><w:r><w:t xml:space=\"preserve\">Pay </w:t></w:r>" + deletion(1, "ten") + "<w:r><w:t xml:space=\"preserve\"> dollars.</w:t></w:r></w:p>"
        + "<w:p><w:r><w:t xml:space=\"preserve\">The term is </w:t></w:r>" + deletion(2, "five years") + "</w:p>";
    auto path = document_with_body("deletions.docx", body);
    std::string const script = "wait laid-out\n"
                               "key ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\n"
                               "text X\n"
                               "key Ctrl+End\n"
                               "text  three years\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    EXPECT_EQ(saved_text(path), "Pay tXen dollars.|The term is five years three years|");

    std::string const xml = saved_part(path, "word/document.xml");
    std::vector<std::string> ids;
    for (size_t start = xml.find("<w:del "); start != std::string::npos; start = xml.find("<w:del ", start + 1)) {
        size_t const end = xml.find("</w:del>", start);
        ASSERT_NE(end, std::string::npos) << xml;
        std::string const deleted = xml.substr(start, end - start);
        EXPECT_EQ(deleted.find('X'), std::string::npos) << deleted;
        EXPECT_EQ(deleted.find("three"), std::string::npos) << deleted;
        EXPECT_EQ(deleted.find("<w:t"), std::string::npos) << deleted;
        size_t const id = deleted.find("w:id=\"");
        ASSERT_NE(id, std::string::npos) << deleted;
        ids.push_back(deleted.substr(id + 6, deleted.find('"', id + 6) - id - 6));
    }
    EXPECT_EQ(ids.size(), 3U) << xml;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << xml;
    EXPECT_NE(xml.find("<w:t>X</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\"> three years</w:t>"), std::string::npos) << xml;
}

// A footnote inserted from the Insert menu with the caret inside deleted text is the user's
// own: its reference stands beside the deletion, not in it, and its text is saved.
TEST_F(EditingWindow, AFootnoteInsertedInDeletedTextIsNotDeleted)
{
    std::string const body = "<w:p><w:r><w:t xml:space=\"preserve\">Pay </w:t></w:r><w:del w:id=\"1\" w:author=\"Opposing Counsel\" w:date=\"2024-03-01T10:00:00Z\">"
                             "<w:r><w:delText>ten</w:delText></w:r></w:del><w:r><w:t xml:space=\"preserve\"> dollars.</w:t></w:r></w:p>";
    auto path = document_with_body("deleted-note.docx", body);
    std::string const script = "wait laid-out\n"
                               "key ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\n"
                               "click-item Insert\n"
                               "click-item Footnote\n"
                               "wait laid-out\n"
                               "text Subject to review.\n";
    ASSERT_EQ(run_and_save(path, script), 0);
    std::string const xml = saved_part(path, "word/document.xml");
    size_t const reference = xml.find("<w:footnoteReference");
    ASSERT_NE(reference, std::string::npos) << xml;
    for (size_t start = xml.find("<w:del "); start != std::string::npos; start = xml.find("<w:del ", start + 1)) {
        size_t const end = xml.find("</w:del>", start);
        ASSERT_NE(end, std::string::npos) << xml;
        EXPECT_FALSE(start < reference && reference < end) << xml;
    }
    EXPECT_NE(saved_part(path, "word/footnotes.xml").find("Subject to review."), std::string::npos);
}

// A paragraph that begins with an anchored drawing (a letterhead's logo): the caret at its end
// is at the end of its text, so Backspace takes its last character and typing goes after it.
TEST_F(EditingWindow, KeysAtTheEndOfAParagraphWithAnAnchoredDrawingActThere)
{
    std::string const logo = "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                             "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                             "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"137160\"/>"
                             "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Logo\"/></wp:anchor></w:drawing></w:r>";
    std::string const body = "<w:p>" + logo + "<w:r><w:t>The Landlord lets the premises.</w:t></w:r></w:p>";
    auto path = document_with_body("letterhead.docx", body);
    ASSERT_EQ(run_and_save(path, "wait laid-out\nkey Ctrl+End\nkey Backspace\ntext ! Signed\n"), 0);
    std::string const xml = saved_part(path, "word/document.xml");
    EXPECT_NE(xml.find("<w:t>The Landlord lets the premises! Signed</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<wp:anchor"), std::string::npos) << "the drawing stays";
}

// Right, and Shift+Right, from before a letter with a mark at the end of a paragraph go past the
// mark: what is typed then follows the whole letter, and a cut takes the mark with its letter.
TEST_F(EditingWindow, RightAtAParagraphsEndStepsOverTheMark)
{
    auto path = document_with_body("end-mark.docx", text_paragraph("Zoe\u0308") + text_paragraph("Noe\u0308"));
    ASSERT_EQ(run_and_save(path,
                  "wait laid-out\n"
                  "key Ctrl+Home\n"
                  "key ArrowRight\n"
                  "key ArrowRight\n"
                  "key ArrowRight\n"
                  "text !\n"
                  "key ArrowDown\n"
                  "key Home\n"
                  "key ArrowRight\n"
                  "key ArrowRight\n"
                  "key Shift+ArrowRight\n"
                  "key Ctrl+X\n"
                  "text ?\n"),
        0);
    EXPECT_EQ(saved_text(path), "Zoe\u0308!|No?|");
}


// A justified paragraph with an anchored drawing standing inside a word, or just after a space,
// is laid out as it is without the drawing: no gap opens inside the word and none widens beside
// the space.
TEST_F(EditingWindow, AnAnchoredDrawingInAJustifiedLineLeavesItsSpacing)
{
    std::string const logo = "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                             "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                             "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"137160\"/>"
                             "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Logo\"/></wp:anchor></w:drawing></w:r>";
    std::string const rest = "made between the parties named below and shall bind them and their successors in title for the whole of its term and beyond, "
                             "until the parties agree otherwise in writing signed by both.";
    auto justified = [&](std::string const& head, std::string const& tail, bool with_logo) {
        return "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t xml:space=\"preserve\">" + head + "</w:t></w:r>" + (with_logo ? logo : std::string())
            + "<w:r><w:t xml:space=\"preserve\">" + tail + rest + "</w:t></w:r></w:p>";
    };
    auto shown = [&](bool with_logo) {
        auto path = document_with_body(with_logo ? "with.docx" : "without.docx", text_paragraph("Lease") + justified("This Agree", "ment is ", with_logo) + justified("This Agreement is ", "", with_logo));
        auto const name = with_logo ? "with.png" : "without.png";
        EXPECT_EQ(run(path.string(), "wait laid-out\nscreenshot " + shot(name) + "\nclose\n"), 0);
        return picture(name);
    };
    auto const without = shown(false);
    auto const with = shown(true);
    ASSERT_FALSE(without.is_empty());
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    // The two paragraphs' lines, below the title where the caret stands.
    quarvel::test::Box const text { 450, 186, 1190, 310 };
    int differing = 0;
    for (int y = text.top; y < text.bottom; ++y) {
        for (int x = text.left; x < text.right; ++x) {
            size_t const at = (size_t(y) * size_t(with.width) + size_t(x)) * 4;
            differing += !std::equal(with.pixels.begin() + at, with.pixels.begin() + at + 3, without.pixels.begin() + at) ? 1 : 0;
        }
    }
    EXPECT_GT(quarvel::test::count_in(without, text, quarvel::test::is_ink), 500) << "no text shown";
    EXPECT_EQ(differing, 0) << "the lines with the drawing are spaced otherwise";
}

// A text box written as Word writes one (a drawing with a legacy shape for fallback) anchored
// in a paragraph: the caret at the paragraph's end is at the end of its text, though the model
// counts the fallback's text too.
TEST_F(EditingWindow, KeysAtTheEndOfAParagraphWithATextBoxActThere)
{
    std::string const box_text = "<w:txbxContent><w:p><w:r><w:t>Boxed note</w:t></w:r></w:p><w:p><w:r><w:t>Second line</w:t></w:r></w:p></w:txbxContent>";
    std::string const box = "<w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"wps\">"
                            "<w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                            "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>4572000</wp:posOffset></wp:positionH>"
                            "<wp:positionV relativeFrom=\"page\"><wp:posOffset>4572000</wp:posOffset></wp:positionV><wp:extent cx=\"1828800\" cy=\"457200\"/>"
                            "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Text Box 1\"/>"
                            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                            "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:cNvSpPr txBox=\"1\"/><wps:spPr/><wps:txbx>"
        + box_text + "</wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
                     "<mc:Fallback><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;margin-left:360pt;margin-top:360pt;width:144pt;height:36pt\">"
                     "<v:textbox>"
        + box_text + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
    std::string const body = "<w:p>" + box + "<w:r><w:t>The Landlord lets the premises.</w:t></w:r></w:p>";
    auto path = document_with_body("text-box.docx", body);
    ASSERT_EQ(run_and_save(path, "wait laid-out\nkey Ctrl+End\nkey Backspace\ntext ! Signed\n"), 0);
    std::string const xml = saved_part(path, "word/document.xml");
    EXPECT_NE(xml.find("<w:t>The Landlord lets the premises! Signed</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Second line"), std::string::npos) << "the box's text stays";
}

// A legacy picture in the line at a paragraph's start takes no character of its text, as the
// model counts none: a key before the last character acts there.
TEST_F(EditingWindow, KeysAfterALegacyPictureAtAParagraphsStartActThere)
{
    std::string const picture = "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:72pt;height:36pt\">"
                                "<v:imagedata r:id=\"rIdMissing\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" o:title=\"\"/></v:shape></w:pict></w:r>";
    std::string const body = "<w:p>" + picture + "<w:r><w:t>The Tenant pays the rent.</w:t></w:r></w:p>";
    auto path = document_with_body("legacy-picture.docx", body);
    ASSERT_EQ(run_and_save(path, "wait laid-out\nkey Ctrl+End\nkey ArrowLeft\ntext  in advance\n"), 0);
    std::string const xml = saved_part(path, "word/document.xml");
    EXPECT_NE(xml.find("<w:t>The Tenant pays the rent in advance.</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("v:imagedata"), std::string::npos) << "the picture stays";
}

namespace {

// A mark the model counts no character for, and six keys to the right from a paragraph's
// start ("Twenty" before it).
std::string const uncounted_hyphen = "<w:noBreakHyphen/>";
std::string const uncounted_picture = "<w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:12pt;height:12pt\">"
                                      "<v:imagedata r:id=\"rIdMissing\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" o:title=\"\"/></v:shape></w:pict>";
std::string const six_right = "key ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\nkey ArrowRight\n";

}

// With a counted character after it, the caret at the position of a mark the model counts no
// character for is drawn after the mark: text typed there goes after it, in the run that holds
// it or the one it begins, also in other formatting, and Enter there leaves the mark at the
// end of the first paragraph. At a paragraph's end the caret is drawn before the mark, and so
// is the text.
TEST_F(EditingWindow, TextTypedWhereTheCaretIsDrawnAfterAnUncountedMarkGoesAfterIt)
{
    std::string const& hyphen = uncounted_hyphen;
    std::string const& picture = uncounted_picture;
    struct Case {
        char const* what;
        std::string body;
        std::string saved;
        // Pressed before the text is typed.
        char const* keys { "" };
    };
    std::vector<Case> const cases {
        { "hyphen inside a run", "<w:r><w:t>Twenty</w:t>" + hyphen + "<w:t>one</w:t></w:r>", "<w:t>Twenty</w:t><w:noBreakHyphen /><w:t>Xone</w:t>" },
        { "hyphen ending a run", "<w:r><w:t>Twenty</w:t>" + hyphen + "</w:r><w:r><w:t>one</w:t></w:r>", "<w:t>Twenty</w:t><w:noBreakHyphen /><w:t>X</w:t></w:r><w:r><w:t>one</w:t>" },
        { "hyphen beginning a run", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "<w:t>one</w:t></w:r>", "<w:t>Twenty</w:t></w:r><w:r><w:noBreakHyphen /><w:t>Xone</w:t>" },
        { "positional tab", "<w:r><w:t>Twenty</w:t><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/><w:t>one</w:t></w:r>", "/><w:t>Xone</w:t>" },
        { "legacy picture in a run of its own", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + picture + "</w:r><w:r><w:t>one</w:t></w:r>", "</w:pict><w:t>X</w:t></w:r><w:r><w:t>one</w:t>" },
        { "hyphen at the paragraph's end", "<w:r><w:t>Twenty</w:t>" + hyphen + "</w:r>", "<w:t>TwentyX</w:t><w:noBreakHyphen />" },
        { "bold text after a hyphen inside a run", "<w:r><w:t>Twenty</w:t>" + hyphen + "<w:t>one</w:t></w:r>", "<w:noBreakHyphen /></w:r><w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>X</w:t></w:r><w:r><w:t>one</w:t>", "key Ctrl+B\n" },
        { "bold text after a hyphen beginning a run", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "<w:t>one</w:t></w:r>", "<w:noBreakHyphen /></w:r><w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>X</w:t></w:r><w:r><w:t>one</w:t>", "key Ctrl+B\n" },
        { "Enter after a hyphen inside a run", "<w:r><w:t>Twenty</w:t>" + hyphen + "<w:t>one</w:t></w:r>", "<w:t>Twenty</w:t><w:noBreakHyphen /></w:r></w:p><w:p><w:r><w:t>Xone</w:t>", "key Enter\n" },
        { "Enter after a hyphen in a run of its own", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "</w:r><w:r><w:t>one</w:t></w:r>", "<w:r><w:noBreakHyphen /></w:r></w:p><w:p><w:r><w:t>Xone</w:t>", "key Enter\n" },
        { "Enter after a hyphen beginning a run", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "<w:t>one</w:t></w:r>", "<w:r><w:noBreakHyphen /></w:r></w:p><w:p><w:r><w:t>Xone</w:t>", "key Enter\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = document_with_body("uncounted.docx", "<w:p>" + c.body + "</w:p>");
        ASSERT_EQ(run_and_save(path, "wait laid-out\nkey Ctrl+Home\n" + six_right + c.keys + "text X\n"), 0);
        std::string const xml = saved_part(path, "word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
    }
}

// Backspace where the caret is drawn after an uncounted mark takes the mark out (the run with
// it when it held nothing else), as Delete does where the caret is drawn before one at a
// paragraph's end; Backspace there takes the character before the caret. A character taken
// beside a mark leaves the mark, also when the run holding both holds nothing else.
TEST_F(EditingWindow, BackspaceOrDeleteBesideAnUncountedMarkActsWhereTheCaretIsDrawn)
{
    std::string const& hyphen = uncounted_hyphen;
    std::string const& picture = uncounted_picture;
    struct Case {
        char const* what;
        std::string body;
        std::string keys;
        std::string saved;
        char const* gone;
    };
    std::vector<Case> const cases {
        { "Backspace after a hyphen inside a run", "<w:r><w:t>Twenty</w:t>" + hyphen + "<w:t>one</w:t></w:r>", six_right + "key Backspace\n", "<w:r><w:t>Twenty</w:t><w:t>one</w:t></w:r>", "noBreakHyphen" },
        { "Backspace after a hyphen beginning a run", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "<w:t>one</w:t></w:r>", six_right + "key Backspace\n", "<w:r><w:t>Twenty</w:t></w:r><w:r><w:t>one</w:t></w:r>", "noBreakHyphen" },
        { "Backspace after a picture in a run of its own", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + picture + "</w:r><w:r><w:t>one</w:t></w:r>", six_right + "key Backspace\n", "<w:r><w:t>Twenty</w:t></w:r><w:r><w:t>one</w:t></w:r>", "w:pict" },
        { "Delete before a hyphen at the paragraph's end", "<w:r><w:t>Twenty</w:t>" + hyphen + "</w:r>", "key End\nkey Delete\n", "<w:r><w:t>Twenty</w:t></w:r>", "noBreakHyphen" },
        { "Backspace before a hyphen at the paragraph's end", "<w:r><w:t>Twenty</w:t>" + hyphen + "</w:r>", "key End\nkey Backspace\n", "<w:r><w:t>Twent</w:t><w:noBreakHyphen /></w:r>", nullptr },
        { "Delete after a hyphen whose run holds the character", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "<w:t>X</w:t></w:r><w:r><w:t>one</w:t></w:r>", six_right + "key Delete\n", "<w:r><w:noBreakHyphen /></w:r><w:r><w:t>one</w:t></w:r>", nullptr },
        { "Backspace of the character after a hyphen in its run", "<w:r><w:t>Twenty</w:t></w:r><w:r>" + hyphen + "<w:t>X</w:t></w:r><w:r><w:t>one</w:t></w:r>", six_right + "key ArrowRight\nkey Backspace\n", "<w:r><w:noBreakHyphen /></w:r><w:r><w:t>one</w:t></w:r>", nullptr },
        { "Delete of the character before a hyphen ending its run", "<w:r><w:t>Twenty</w:t></w:r><w:r><w:t>X</w:t>" + hyphen + "</w:r><w:r><w:t>one</w:t></w:r>", six_right + "key Delete\n", "<w:r><w:noBreakHyphen /></w:r><w:r><w:t>one</w:t></w:r>", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = document_with_body("uncounted.docx", "<w:p>" + c.body + "</w:p><w:p><w:r><w:t>Next</w:t></w:r></w:p>");
        ASSERT_EQ(run_and_save(path, "wait laid-out\nkey Ctrl+Home\n" + c.keys), 0);
        std::string const xml = saved_part(path, "word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
        if (c.gone) {
            EXPECT_EQ(xml.find(c.gone), std::string::npos) << xml;
        }
        EXPECT_NE(xml.find("<w:t>Next</w:t>"), std::string::npos) << "the next paragraph stays apart: " << xml;
    }
}

// A non-breaking hyphen or a positional tab is drawn in the line, though the model counts no
// character for it: a key before a paragraph's last character acts there, after either.
TEST_F(EditingWindow, KeysAfterANonBreakingHyphenOrPositionalTabActThere)
{
    struct Case {
        char const* what;
        std::string mark;
    };
    std::vector<Case> const cases {
        { "non-breaking hyphen", "<w:noBreakHyphen/>" },
        { "positional tab", "<w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const body = "<w:p><w:r><w:t>Twenty</w:t>" + c.mark + "<w:t>one days.</w:t></w:r></w:p>";
        auto path = document_with_body("hyphen.docx", body);
        ASSERT_EQ(run_and_save(path, "wait laid-out\nkey Ctrl+End\nkey ArrowLeft\ntext  notice\n"), 0);
        std::string const xml = saved_part(path, "word/document.xml");
        EXPECT_NE(xml.find("<w:t>one days notice.</w:t>"), std::string::npos) << xml;
    }
}
