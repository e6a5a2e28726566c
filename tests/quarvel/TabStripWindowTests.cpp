#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "quarvel/storage/StorageReader.h"

#include <gtest/gtest.h>

// The tab strips of the panes through the real window: tabs clicked by name, moved between
// panes from their menus.
class TabStripWindow : public quarvel::test::ProgramWindow {
protected:
    // Ten agreements in the home folder, each saying its letter.
    std::vector<std::string> agreements() const
    {
        std::vector<std::string> paths;
        for (char letter = 'A'; letter <= 'J'; ++letter) {
            std::string const name = std::string("Agreement ") + letter;
            auto bytes = quarvel::cursor::test::make_document("<w:p><w:r><w:t>" + name + "</w:t></w:r></w:p>").save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
            EXPECT_FALSE(bytes.is_error()) << (bytes.is_error() ? bytes.error().chain() : "");
            auto path = home.path() / (name + ".docx");
            quarvel::test::write_text(path, bytes.is_error() ? std::string() : bytes.value());
            paths.push_back(path.string());
        }
        return paths;
    }
};

// After Move Right, the pane the tab left shows the tab of the document it now shows: with
// more tabs than fit, its strip comes to that tab (a click on it then focuses it), whichever
// part of the strip was in view before.
TEST_F(TabStripWindow, AfterMoveRightTheSourceStripShowsTheTabItsPaneShows)
{
    // The strip scrolled by the wheel to its far tabs; H focused, then I; I moves right, and
    // the first pane shows H again.
    std::string const script = "wait laid-out\n"
                               "pointer 700 59\n"
                               "scroll 10\n"
                               "click-item tab Agreement H.docx\n"
                               "wait focused Agreement H.docx\n"
                               "click-item tab Agreement I.docx\n"
                               "wait focused Agreement I.docx\n"
                               "right-click-item tab Agreement I.docx\n"
                               "click-item Move Right\n"
                               "wait laid-out\n"
                               "click-item tab Agreement H.docx\n"
                               "wait focused Agreement H.docx\n"
                               "screenshot "
        + shot("moved.png") + "\nclose\n";
    ASSERT_EQ(run(agreements(), script), 0) << "the first pane's strip did not show the tab of its document";
    auto const moved = picture("moved.png");
    ASSERT_FALSE(moved.is_empty());
    // Two panes, each with its page: the second pane's page reaches the window's right part.
    EXPECT_GT(quarvel::test::count_in(moved, { 1000, 200, 1200, 400 }, [](std::span<uint8_t const, 4> p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }), 10000)
        << "no second pane";
}

// The panes Move Right makes are the ones the next start brings back: the settings file keeps
// them once the window closes, without another tab being clicked first.
TEST_F(TabStripWindow, MoveRightIsKeptForTheNextStart)
{
    auto const all = agreements();
    std::vector<std::string> const opened(all.begin(), all.begin() + 3);
    std::string const script = "wait laid-out\n"
                               "right-click-item tab Agreement B.docx\n"
                               "click-item Move Right\n"
                               "wait focused Agreement B.docx\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(opened, script), 0);
    auto const stored = quarvel::app::StorageReader::from_json(quarvel::test::read_text(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "data.json"));
    ASSERT_FALSE(stored.is_error()) << stored.error().chain();
    std::vector<std::vector<std::string>> const expected { { opened[0], opened[2] }, { opened[1] } };
    EXPECT_EQ(stored.value().panels, expected) << "the stored panes are not the ones on the screen";
}
