#include "ProgramWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// What the window shows by itself once the input stops: a script's waits draw no frames of
// their own, so the window passes only when its own wake-ups and deadlines bring the frames
// that show it.
class WakeWindow : public quarvel::test::ProgramWindow { };

// The status bar counts the whole layout's pages by the window's own wake-up once the layout
// ends, with nothing moved: not the first pages' count.
TEST_F(WakeWindow, TheStatusBarCountsTheWholeLayoutWithoutInput)
{
    auto const copy = own_copy("docx/poi/bug65649.docx");
    std::string const script = "wait laid-out\n"
                               "mark\n"
                               "wait status-pages 10\n"
                               "close\n";
    EXPECT_EQ(run(copy.string(), script), 0) << "the status bar did not show the layout's page count";
}

// A file picked in the Open dialog opens and is laid out with no input after the pick.
TEST_F(WakeWindow, AFilePickedInTheOpenDialogOpensWithNoFurtherInput)
{
    auto const picked = own_copy("docx/poi/bug65649.docx", "picked.docx");
    std::string const script = "key Ctrl+O\n"
                               "wait dialog\n"
                               "wait text-field\n"
                               "text "
        + picked.string()
        + "\n"
          "key Enter\n"
          "wait focused picked.docx\n"
          "wait status-pages\n"
          "close\n";
    EXPECT_EQ(run(std::vector<std::string> {}, script), 0) << "the picked file did not open by itself";
}

// A query typed into the Searcher and ended with Enter lists its hits once the typing pause
// is over, with the pointer still.
TEST_F(WakeWindow, SearcherResultsComeAfterEnterWithoutPointerMovement)
{
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "key Ctrl+Shift+F\n"
                               "wait text-field\n"
                               "text imported\n"
                               "key Enter\n"
                               "wait hits 1\n"
                               "close\n";
    EXPECT_EQ(run(copy.string(), script), 0) << "the Searcher's hits did not come by themselves";
}
