#include "ProgramWindowFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// What the frame's commands do in the real window, typed through the X server: one whose
// document closed in the same frame does nothing, and what comes while a dialog or a pop-up is
// open is its alone.
class FrameCommandsWindow : public quarvel::test::ProgramWindow { };

namespace {

// The file's inode: a save replaces the file, so a new one means the file was written.
ino_t inode_of(std::filesystem::path const& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

}

// Ctrl+S asks for the focused document's save; Ctrl+F4 in the same frame closes it before the
// save step. The save is dropped without a word: the file stays as it was and no dialog or
// message takes the next keys, which go to the document focused next.
TEST_F(FrameCommandsWindow, ASaveWhoseDocumentClosedInTheSameFrameDoesNothingAndSaysNothing)
{
    struct Case {
        char const* name;
        std::string keys;
        // The first document was written, and the second is the one focused afterwards.
        bool first_saved;
    };
    std::vector<Case> const cases = {
        { "Ctrl+S alone saves it", "key Ctrl+S\n", true },
        { "Ctrl+S, Ctrl+F4 in one frame", "together key Ctrl+S | key Ctrl+F4\n", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = own_copy("docx/mammoth/single-paragraph.docx", "first.docx");
        auto second = own_copy("docx/mammoth/single-paragraph.docx", "second.docx");
        std::string const bytes = quarvel::test::read_text(first);
        ino_t const before = inode_of(first);
        // The file as it was keeps a name, so that a save's new file cannot be given its inode.
        auto const kept = first.parent_path() / (std::string(c.first_saved ? "saved" : "closed") + "-first-as-it-was.docx");
        std::filesystem::create_hard_link(first, kept);
        // Both documents loaded (the second in a tab behind the first) before the keys.
        std::string const script = "wait focused first.docx\nwait laid-out\n" + c.keys + "wait laid-out\n" + (c.first_saved ? "" : "wait focused second.docx\n") + "wait no-dialog\n"
            + "text ok\n"
              "wait laid-out\n"
              "key Ctrl+S\n"
              "wait laid-out\n"
              "close\n";
        ASSERT_EQ(run({ first.string(), second.string() }, script), 0);
        if (c.first_saved) {
            EXPECT_NE(inode_of(first), before);
            EXPECT_EQ(saved_text(first), "okWalking on imported air|");
            EXPECT_EQ(saved_text(second), "Walking on imported air|");
        } else {
            EXPECT_EQ(inode_of(first), before) << "the closed document's save wrote its file";
            EXPECT_EQ(quarvel::test::read_text(first), bytes);
            EXPECT_EQ(saved_text(second), "okWalking on imported air|") << "the keys after the frame went elsewhere";
        }
    }
}

// While a dialog or the page's context menu is open, typed text and the window's shortcuts
// (Ctrl+N, a new document; Ctrl+F4, closing the tab) are its alone: none reaches the document
// or the window. A dialog that a key of the frame opened takes the rest of that frame's keys.
TEST_F(FrameCommandsWindow, EventsWhileADialogOrPopUpIsOpenGoToItAlone)
{
    struct Case {
        char const* name;
        std::string open;
        std::string close;
        // The saved text, with "ok" typed where the caret was left.
        char const* text;
    };
    std::string const keys = "together text kq | key Ctrl+N | key Ctrl+F4\n";
    std::vector<Case> const cases = {
        { "a dialog opened from the menu", "click-item Format\nclick-item Paragraph\nwait dialog\n" + keys, "key Escape\nwait no-dialog\n", "okWalking on imported air|" },
        // The secondary press put the caret at the paragraph's end.
        { "the page's context menu", "right-click 1000 500\nwait laid-out\n" + keys, "key Escape\n", "Walking on imported airok|" },
        { "the open dialog a key of the same frame opened", "together key Ctrl+O | text kq | key Ctrl+N | key Ctrl+F4\n", "wait dialog\nkey Escape\nwait no-dialog\n", "okWalking on imported air|" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = own_copy("docx/mammoth/single-paragraph.docx", "modal.docx");
        std::string const script = "wait focused modal.docx\n" + c.open + "wait laid-out\n" + c.close
            + "wait focused modal.docx\n"
              "text ok\n"
              "wait laid-out\n"
              "key Ctrl+S\n"
              "wait laid-out\n"
              "close\n";
        ASSERT_EQ(run(copy.string(), script), 0);
        // A new document or a closed tab would have taken the "ok"; typed text would be in it.
        EXPECT_EQ(saved_text(copy), c.text);
    }
}

// Ctrl+T and Ctrl+Shift+T act as their entries in the context menu: on a selection only, the
// second once an original text is set. With nothing selected no empty redline opens and takes
// the keys that follow; with a selection the redline of the two texts opens.
TEST_F(FrameCommandsWindow, TheComparisonKeysWantASelectionAsTheirMenuEntriesDo)
{
    auto document = own_copy("docx/mammoth/single-paragraph.docx", "compared.docx");
    std::string const at_start = "wait focused compared.docx\n"
                                 "wait laid-out\n"
                                 "click 640 200\n"
                                 "key Ctrl+Home\n";
    std::string const unselected = at_start
        + "key Ctrl+T\n"
          "key Ctrl+Shift+T\n"
          "wait laid-out\n"
          "text ok\n"
          "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "wait no-dialog\n"
          "close\n";
    ASSERT_EQ(run(document.string(), unselected), 0);
    EXPECT_EQ(saved_text(document), "okWalking on imported air|") << "the keys went to another document";

    std::string const selected = at_start
        + "key Shift+End\n"
          "key Ctrl+T\n"
          "key Ctrl+Shift+T\n"
          "wait focused redline.generated-redline.docx\n"
          "close\n";
    EXPECT_EQ(run(document.string(), selected), 0) << "no redline of the selected texts";
}
