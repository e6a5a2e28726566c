#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "docx/parts/Archive.h"

#include <regex>

#include <gtest/gtest.h>

// Tables edited through the real window: borders dragged with the mouse through the X server,
// the saved file read back.
class TablesWindow : public quarvel::test::ProgramWindow {
protected:
    std::filesystem::path document_with_body(std::string const& name, std::string const& body) const
    {
        auto document = quarvel::cursor::test::make_document(body);
        auto bytes = document.save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
        EXPECT_FALSE(bytes.is_error()) << (bytes.is_error() ? bytes.error().chain() : "");
        auto path = home.path() / name;
        quarvel::test::write_text(path, bytes.is_error() ? std::string() : bytes.value());
        return path;
    }

    static std::string saved_body(std::filesystem::path const& path) { return saved_part(path, "word/document.xml"); }
};

namespace {

// Every value of an attribute on an element, in document order.
std::vector<std::string> values_of(std::string const& xml, std::string const& element, std::string const& attribute)
{
    std::vector<std::string> values;
    std::regex const pattern("<" + element + "\\b[^>]*\\b" + attribute + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

std::string cell(std::string const& text)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

// A three-column schedule of two tall rows on an A4 page with inch margins: its columns start
// at 90, 277.5 and 465 points from the page's left edge at zoom 1, the rows are 40 points high.
std::string const schedule = "<w:p><w:r><w:t>Schedule</w:t></w:r></w:p>"
                             "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/><w:tblBorders>"
                             "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/><w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                             "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/><w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                             "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/><w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                             "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
                             "<w:tr><w:trPr><w:trHeight w:val=\"800\" w:hRule=\"exact\"/></w:trPr>"
    + cell("Party") + cell("Role") + cell("Notice") + "</w:tr><w:tr><w:trPr><w:trHeight w:val=\"800\" w:hRule=\"exact\"/></w:trPr>" + cell("Acme") + cell("Buyer") + cell("Email")
    + "</w:tr></w:tbl><w:p/>"
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";

}

// A column border dragged in the second row moves the boundary between the two columns it
// separates, in every row: the columns on either side change and the last column stays. A
// row's bottom border dragged down sets that row's height, and only that row's.
TEST_F(TablesWindow, DraggedBordersResizeTheColumnAndTheRowUnderThePointer)
{
    auto path = document_with_body("schedule.docx", schedule);
    // Beside the text of the second row, on the border between its first two cells; then on
    // the first row's bottom border. 40 screen points at zoom 1 are 640 twips.
    std::string const script = "wait laid-out\n"
                               "pointer 727 272\npress 727 272\npointer 747 272\npointer 767 272\nrelease 767 272\n"
                               "wait laid-out\n"
                               "pointer 640 233\npress 640 233\npointer 640 243\npointer 640 253\nrelease 640 253\n"
                               "wait laid-out\nscreenshot "
        + shot("dragged.png") + "\nkey Ctrl+S\nwait laid-out\nclose\n";
    ASSERT_EQ(run(path.string(), script), 0);
    std::string const body = saved_body(path);
    EXPECT_EQ(values_of(body, "w:gridCol", "w:w"), (std::vector<std::string> { "3640", "2360", "3000" })) << body;
    EXPECT_EQ(values_of(body, "w:tcW", "w:w"), (std::vector<std::string> { "3640", "2360", "3000", "3640", "2360", "3000" })) << body;
    auto heights = values_of(body, "w:trHeight", "w:val");
    ASSERT_EQ(heights.size(), 2u) << body;
    EXPECT_GT(std::stoi(heights[0]), 1000) << "the first row did not take the dragged height";
    EXPECT_EQ(heights[1], "800") << "the second row changed";
}

// Edits the document cannot make in a table leave it as it was, with nothing to undo or save:
// Delete over a selection from a paragraph into a cell (the ends lie at different depths), and
// a section break with the caret in a cell. Closing asks nothing and the file keeps every byte.
TEST_F(TablesWindow, EditsRefusedInATableLeaveNothingToSave)
{
    struct Case {
        char const* name;
        char const* script;
    };
    Case const cases[] = {
        { "Delete over a selection from the title into the first cell", "click 560 176\nkey Home\nkey Shift+ArrowDown\nkey Shift+ArrowRight\nkey Delete\n" },
        { "a section break in a cell", "click 600 272\nclick-item Insert\nclick-item Section\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = document_with_body("schedule.docx", schedule);
        auto const before = quarvel::test::read_text(path);
        std::filesystem::remove(home.path() / "asked.png");
        std::string const script = std::string("wait laid-out\n") + c.script + "wait laid-out\nclose\nwait dialog\nscreenshot " + shot("asked.png") + "\nclick-item Don't Save\n";
        ASSERT_EQ(run(path.string(), script), 0);
        EXPECT_FALSE(std::filesystem::exists(home.path() / "asked.png")) << "closing asked about unsaved changes";
        EXPECT_EQ(quarvel::test::read_text(path), before);
    }
}

// The line between two rows of different heights dragged from just below it, where the pointer
// rests on the lower row's top edge: the upper row grows by the drag, as it does when the line is
// taken from just above it; the lower row keeps its height.
TEST_F(TablesWindow, TheLineBetweenTwoRowsMovesByTheDragFromEitherSide)
{
    // A short row of 800 twips (50 screen points at zoom 1) over a tall one of 2000.
    std::string body = schedule;
    auto const second_row = body.find("<w:trHeight w:val=\"800\"", body.find("<w:trHeight") + 1);
    ASSERT_NE(second_row, std::string::npos);
    body.replace(second_row, std::string("<w:trHeight w:val=\"800\"").size(), "<w:trHeight w:val=\"2000\"");
    struct Case {
        char const* name;
        int press_y;
    };
    // The line lies at 235: 233 is on the short row's bottom edge, 238 on the tall row's top.
    Case const cases[] = { { "from just above the line", 233 }, { "from just below the line", 238 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = document_with_body("schedule.docx", body);
        std::string const from = "640 " + std::to_string(c.press_y);
        std::string const to = "640 " + std::to_string(c.press_y + 10);
        std::string const script = "wait laid-out\npointer " + from + "\npress " + from + "\npointer 640 " + std::to_string(c.press_y + 5) + "\npointer " + to + "\nrelease " + to
            + "\nwait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n";
        ASSERT_EQ(run(path.string(), script), 0);
        std::string const saved = saved_body(path);
        auto heights = values_of(saved, "w:trHeight", "w:val");
        ASSERT_EQ(heights.size(), 2u) << saved;
        // 50 points and the 10 dragged: 960 twips, give or take the border and rounding.
        EXPECT_NEAR(std::stoi(heights[0]), 960, 60) << saved;
        EXPECT_EQ(heights[1], "2000") << saved;
    }
}

namespace {

// The text of every paragraph of a saved part, in order, "|" after each.
std::string paragraph_texts(std::string const& xml)
{
    std::string texts;
    std::regex const paragraph("<w:p\\b[^>]*?(/>|>([\\s\\S]*?)</w:p>)");
    std::regex const text("<w:t\\b[^>]*>([^<]*)</w:t>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), paragraph); it != std::sregex_iterator(); ++it) {
        std::string const inner = (*it)[2].str();
        for (auto t = std::sregex_iterator(inner.begin(), inner.end(), text); t != std::sregex_iterator(); ++t)
            texts += (*t)[1].str();
        texts += "|";
    }
    return texts;
}

}

// With the title selected, the table's entries of the context menu and the Insert menu's Header
// and Footnote act where the caret stands and leave the selected title alone: Delete Row takes
// the row right-clicked, Header opens the page's header for typing, the footnote's reference
// goes after the title.
TEST_F(TablesWindow, RowAndHeaderCommandsLeaveTheSelectedTextAlone)
{
    struct Case {
        char const* name;
        char const* script;
        char const* body;
    };
    Case const cases[] = {
        { "Delete Row", "right-click 640 272\nclick-item Delete Row\n", "Schedule|Party|Role|Notice||" },
        { "Insert Header", "click-item Insert\nclick-item Header\nwait laid-out\ntext Draft\n", "Schedule|Party|Role|Notice|Acme|Buyer|Email||" },
        { "Insert Footnote", "click-item Insert\nclick-item Footnote\nwait laid-out\n", "Schedule|Party|Role|Notice|Acme|Buyer|Email||" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = document_with_body("schedule.docx", schedule);
        std::string const script = std::string("wait laid-out\nclick 560 176\nkey Home\nkey Shift+End\n") + c.script + "wait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n";
        ASSERT_EQ(run(path.string(), script), 0);
        EXPECT_EQ(paragraph_texts(saved_body(path)), c.body);
        if (std::string_view(c.name) == "Insert Footnote") {
            std::string const saved = saved_body(path);
            size_t const reference = saved.find("<w:footnoteReference");
            ASSERT_NE(reference, std::string::npos) << saved;
            EXPECT_GT(reference, saved.find("Schedule</w:t>")) << saved;
            EXPECT_LT(reference, saved.find("Party</w:t>")) << "the reference is not after the selected title: " << saved;
        }
        if (std::string_view(c.name) == "Insert Header") {
            auto archive = quarvel::docx::Archive::open(std::make_shared<std::string const>(quarvel::test::read_text(path)));
            ASSERT_FALSE(archive.is_error());
            std::string headers;
            for (char const* name : { "word/header1.xml", "word/header2.xml", "word/header3.xml" }) {
                auto part = archive.value().read(name);
                headers += part.is_error() ? std::string() : paragraph_texts(part.value());
            }
            EXPECT_NE(headers.find("Draft"), std::string::npos) << "the text typed went elsewhere than the header: " << headers;
        }
    }
}
