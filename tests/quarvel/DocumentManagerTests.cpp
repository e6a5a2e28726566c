/*
 * Drives a DocumentManager through its calls and compares the panes, marks, focus and library tree
 * it leaves with written expectations. Most tests build records in memory with handle_at or
 * record_at, bring them in with focus, add_loaded or open_or_focus, and then read the result as
 * one string through panes_text. Where text cannot tell two records apart, the handles themselves
 * are compared, since pathless documents share the name "untitled". The tests share no manager, so
 * they can run in any order. The save test also needs a file on disk, which it writes to a
 * temporary folder first.
 */
#include "quarvel/DocumentManager.h"
#include "quarvel/DocumentViews.h"
#include "stdx/Concat.h"
#include "docx/parts/ZipBytes.h"
#include "document/Editor.h"
#include "document/LoadDocx.h"

#include "DocumentFixture.h"
#include "SyntheticPages.h"
#include "CursorFixture.h"
#include "LoaderFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace quarvel::app {

using document::ArchiveEntry;
using document::DirectoryNode;
using document::LibraryFile;
using document::PendingFile;
using document::test::handle_at;
using document::test::name_of;
using document::test::record_at;
using docx::test::ZipBytes;

namespace {

// The panes as text: "[a *b] [c]", the shown tab marked with "*", the focused one with "!".
std::string panes_text(DocumentManager const& manager)
{
    std::string text;
    for (auto const& pane : manager.panes) {
        // Even an empty pane writes "[]", so the text is empty only before the first pane. A
        // manager without panes gives "", one with a single empty pane gives "[]".
        if (!text.empty())
            text += " ";
        text += "[";
        bool first = true;
        for (auto const& tab : pane.tabs) {
            if (!first)
                text += " ";
            first = false;
            // Both marks are asked for by document, not by pane, so a document that sits in two
            // panes carries the same marks in both. The order is fixed as "!" before "*", which
            // the expected strings rely on.
            if (manager.is_focused(tab))
                text += "!";
            if (manager.is_shown(tab))
                text += "*";
            text += name_of(tab);
        }
        text += "]";
    }
    return text;
}

// A manager with one pane of the given documents, the last one focused.
DocumentManager manager_with(std::vector<std::string> const& paths)
{
    // The paths are focused in turn, so the focus order is the order given: "a", "b", "c" leaves
    // "[a b !*c]" with b focused before c.
    DocumentManager manager;
    for (auto const& path : paths)
        manager.focus(handle_at(path));
    return manager;
}

// Returns a handle by value, so the caller can pass it to close or move_right while those change
// the tab list it came from. A wrong index throws from at() instead of reading past the end.
DocumentHandle tab(DocumentManager const& manager, size_t pane, size_t index)
{
    return manager.panes.at(pane).tabs.at(index);
}

}

TEST(DocumentManager, ANewManagerHasOneEmptyPane)
{
    // One empty pane is the starting state. It differs from the state after close_folder, which
    // leaves no pane at all.
    DocumentManager manager;
    EXPECT_EQ(panes_text(manager), "[]");
    EXPECT_TRUE(manager.focus_stack.empty());
    EXPECT_FALSE(manager.focused());
}

// Sequences of what the tab strip, the library and the keys ask, each step a word and a
// document ("focus a", "side c", ...): the panes and the focus they leave.
TEST(DocumentManager, SequencesLeaveTheirPanesAndFocus)
{
    // An empty name goes with steps that take no document, and an empty focused string means that
    // no document has the focus.
    struct Case {
        std::vector<std::pair<std::string_view, std::string_view>> steps;
        char const* panes;
        char const* focused;
    };
    // The "right" step shows both of its outcomes here. From "[a !*b]", moving b finds no pane to
    // the right and makes one: "[*a] [!*b]". From "[a *b] [!*c]", moving a puts it at the end of
    // the pane that is there: "[*b] [c !*a]".
    Case const cases[] = {
        { { { "focus", "a" }, { "focus", "b" }, { "focus", "c" } }, "[a b !*c]", "c" },
        // No match: right after the focused tab.
        { { { "focus", "a" }, { "focus", "b" }, { "focus", "c" }, { "focus", "a" }, { "open", "d" } }, "[a !*d b c]", "d" },
        // The same path takes the tab's place.
        { { { "focus", "a" }, { "focus", "b" }, { "focus", "c" }, { "open", "b/" } }, "[a !*b/ c]", "b/" },
        { { { "focus", "a" }, { "focus", "b" }, { "close", "b" } }, "[!*a]", "a" },
        // The focus goes back by the order of focusing, not by the tabs' order.
        { { { "focus", "a" }, { "focus", "b" }, { "focus", "c" }, { "focus", "a" }, { "close", "a" } }, "[b !*c]", "c" },
        { { { "focus", "a" }, { "focus", "b" }, { "side", "c" } }, "[a *b] [!*c]", "c" },
        { { { "focus", "a" }, { "focus", "b" }, { "right", "b" } }, "[*a] [!*b]", "b" },
        { { { "focus", "a" }, { "focus", "b" }, { "side", "c" }, { "right", "a" } }, "[*b] [c !*a]", "a" },
        { { { "focus", "a" }, { "focus", "b" }, { "previous", "" } }, "[!*a b]", "a" },
        { { { "focus", "a" }, { "focus", "b" }, { "previous", "" }, { "previous", "" } }, "[a !*b]", "b" },
        // Loaded behind the others: shown, never focused.
        { { { "load", "a" }, { "load", "b" } }, "[a *b]", "" },
        // The only focused tab closes: the tab shown in its place takes the focus.
        { { { "load", "a" }, { "load", "b" }, { "focus", "a" }, { "close_focused", "" } }, "[!*b]", "b" },
        // Closed without passing the focus on: the one before stays first in the focus order,
        // unmarked until it is focused again.
        { { { "focus", "a" }, { "side", "b" }, { "close_alone", "b" } }, "[*a]", "a" },
        // One document in two panes, shown in both, then closed from both.
        { { { "focus", "a" }, { "focus", "b" }, { "side", "c" }, { "side", "b" } }, "[a !*b] [*c] [!*b]", "b" },
        { { { "focus", "a" }, { "focus", "b" }, { "side", "c" }, { "side", "b" }, { "close", "b" } }, "[*a] [!*c]", "c" },
    };
    for (auto const& c : cases) {
        DocumentManager manager;
        // The transparent comparison lets find take a string_view without building a string for
        // it.
        std::map<std::string, DocumentHandle, std::less<>> documents;
        // A name gets its record on first use and keeps it for the whole sequence, so a second
        // "focus a" refers to the same tab. "b/" is another key and so another record, although
        // the manager takes its path for the path of b.
        auto named = [&](std::string_view name) {
            auto found = documents.find(name);
            if (found == documents.end())
                found = documents.emplace(std::string(name), handle_at(std::string(name))).first;
            return found->second;
        };
        std::string trace;
        // "load" stores the handle that add_loaded returns, so that a later "focus a" reaches the
        // loaded record and not a fresh one. An unknown step ends the test, so a misspelt word
        // cannot pass as a step that changed nothing.
        for (auto const& [step, name] : c.steps) {
            trace += stdx::concat({ step, " ", name, "; " });
            if (step == "focus")
                manager.focus(named(name));
            else if (step == "open")
                manager.open_or_focus(named(name));
            else if (step == "side")
                manager.open_to_the_side(named(name));
            else if (step == "right")
                manager.move_right(named(name));
            else if (step == "close")
                manager.close(named(name), DocumentManager::FocusNext::Yes);
            else if (step == "close_alone")
                manager.close(named(name), DocumentManager::FocusNext::No);
            else if (step == "close_focused")
                manager.close_focused();
            else if (step == "previous")
                manager.focus_previous();
            else if (step == "load")
                documents.emplace(std::string(name), manager.add_loaded(record_at(std::string(name))));
            else
                FAIL() << "no step " << step;
        }
        EXPECT_EQ(panes_text(manager), c.panes) << trace;
        auto const focused = manager.focused();
        // No focus is turned into an empty string, which is how the cases write it.
        EXPECT_EQ(focused ? name_of(*focused) : std::string(), c.focused) << trace;
    }
}

// The marks live as long as the record: once no tab and no caller holds a closed document,
// its marks and its view (pin, scroll) are gone too.
TEST(DocumentManager, AClosedDocumentsViewStateGoesWithIt)
{
    DocumentManager manager;
    DocumentViews views;
    auto a = handle_at("a");
    // Declared outside the inner block so that it outlives b and can tell whether the record is
    // gone.
    document::WeakDocumentHandle closed;
    {
        // The block ends the test's own hold on b. With b still in scope the record would stay
        // alive, and the expiry check below could not succeed.
        auto b = handle_at("b");
        closed = b.weak();
        manager.focus(a);
        manager.focus(b);
        // Asking for a view creates it: a has none, so the count below is one.
        views.of(b).pinned = true;
        views.of(b).scroll_offset[1] = 120;
        EXPECT_EQ(manager.marked_count(), 2u);
        EXPECT_EQ(views.size(), 1u);
        manager.close(b, DocumentManager::FocusNext::Yes);
        // The handle still keeps the record alive at this point, so the marks have to be cleared
        // by close itself and not by the record's end.
        EXPECT_FALSE(manager.is_shown(b));
        EXPECT_FALSE(manager.is_focused(b));
    }
    EXPECT_TRUE(closed.expired()) << "the manager still holds the closed record";
    EXPECT_TRUE(manager.is_focused(a));
    auto c = handle_at("c");
    manager.focus(c);
    // A new record may be given the memory the closed one had. State kept by address beyond the
    // record's life would show up here as a pin and a scroll of 120.
    EXPECT_FALSE(views.of(c).pinned);
    EXPECT_EQ(views.of(c).scroll_offset[1], 0.0f);
    // Only a's and c's marks and c's view are left.
    EXPECT_EQ(manager.marked_count(), 2u);
    // The view of c was made by the two lines above. A count of one therefore means that the view
    // of b was dropped.
    EXPECT_EQ(views.size(), 1u);
    EXPECT_TRUE(manager.is_shown(c));
    // Focusing c in the same pane took the shown mark from a: a pane shows one tab at a time.
    EXPECT_FALSE(manager.is_shown(a));
}

TEST(DocumentManager, ClosingTabsChoosesTheShownNeighbour)
{
    // Both numbers are indexes into the tabs a, b, c as they stand before the close.
    struct Case {
        size_t shown;
        size_t closed;
        char const* expected;
    };
    // When the shown tab closes, its left neighbour is shown, or the new first tab if it had none:
    // closing index 1 shows a, closing index 0 shows b. When another tab closes, the shown one
    // stays, even if its index moves: with c shown at 2, closing a leaves it shown at 1.
    Case const cases[] = {
        { 0, 0, "[*b c]" },
        { 2, 2, "[a *b]" },
        { 1, 1, "[*a c]" },
        { 0, 2, "[*a b]" },
        { 2, 0, "[b *c]" },
    };
    for (auto const& c : cases) {
        DocumentManager manager;
        for (auto const* path : { "a", "b", "c" })
            manager.add_loaded(record_at(path));
        auto shown = tab(manager, 0, c.shown);
        // Loading has left the last tab, c, as the shown one. Setting the mark on all three tabs
        // leaves exactly the one the case asks for.
        for (auto const& each : manager.panes[0].tabs)
            manager.set_shown(each, each == shown);
        // Passing No keeps the focus out of the result, so the expected strings hold no "!".
        manager.close(tab(manager, 0, c.closed), DocumentManager::FocusNext::No);
        EXPECT_EQ(panes_text(manager), c.expected) << "shown " << c.shown << ", closed " << c.closed;
    }
}

TEST(DocumentManager, ClosingADocumentShownInTwoPanesLeavesAShownTabInEach)
{
    DocumentManager manager = manager_with({ "a", "b" });
    // The handle is taken first, because opening this same record to the side is what puts one
    // document in two panes. A new record made from "b" would be another document.
    auto b = tab(manager, 0, 1);
    auto c = handle_at("c");
    manager.open_to_the_side(c);
    manager.open_to_the_side(b);
    // b sits in two panes, shown in both; c keeps its pane.
    EXPECT_EQ(panes_text(manager), "[a !*b] [*c] [!*b]");
    manager.close(b, DocumentManager::FocusNext::No);
    // The third pane held nothing but b and goes with it, while the first pane falls back to a.
    EXPECT_EQ(panes_text(manager), "[*a] [*c]");
    // Although a and c had the focus earlier, closing with No gives it back to neither.
    for (auto const& pane : manager.panes)
        for (auto const& each : pane.tabs)
            EXPECT_FALSE(manager.is_focused(each));
}

// A tab loaded behind the focused one was never focused: closing the focused tab gives it the
// focus with the pane, so that the keys have a document again.
TEST(DocumentManager, ClosingTheOnlyFocusedTabFocusesTheTabShownInItsPlace)
{
    DocumentManager manager;
    // Both documents land in one pane with b shown, and loading puts neither in the focus order.
    auto a = manager.add_loaded(record_at("a"));
    auto b = manager.add_loaded(record_at("b"));
    manager.focus(a);
    // With a as the single entry there is no earlier document to go back to after the close, so
    // the focus has to come from the tab that is then shown.
    ASSERT_EQ(manager.focus_stack.size(), 1u);
    manager.close_focused();
    EXPECT_EQ(panes_text(manager), "[!*b]");
    EXPECT_EQ(manager.focused(), std::optional(b));
    // Closed without passing the focus on, it stays with no document.
    auto c = manager.add_loaded(record_at("c"));
    manager.focus(c);
    manager.close(c, DocumentManager::FocusNext::No);
    manager.close(b, DocumentManager::FocusNext::No);
    EXPECT_FALSE(manager.focused());
}

TEST(DocumentManager, ClosingTheLastTabsLeavesOneEmptyPane)
{
    DocumentManager manager = manager_with({ "a" });
    manager.open_to_the_side(handle_at("b"));
    EXPECT_EQ(manager.panes.size(), 2u);
    // The right pane loses its one tab and disappears, and the focus goes back to a.
    manager.close_focused();
    EXPECT_EQ(panes_text(manager), "[!*a]");
    // The last pane stays when its last tab closes, so the result is "[]" and not an empty string.
    manager.close_focused();
    EXPECT_EQ(panes_text(manager), "[]");
    EXPECT_FALSE(manager.focused());
}

TEST(DocumentManager, FocusPreviousSwapsTheTwoLatest)
{
    DocumentManager manager = manager_with({ "a" });
    // With one document in the focus order there is nothing to swap with, and the call leaves a
    // focused.
    manager.focus_previous();
    EXPECT_EQ(name_of(*manager.focused()), "a");
    manager.focus(handle_at("b"));
    manager.focus_previous();
    EXPECT_EQ(name_of(*manager.focused()), "a");
    // Going back made a the latest and b the one before it, so a second call returns to b instead
    // of going further back.
    manager.focus_previous();
    EXPECT_EQ(name_of(*manager.focused()), "b");
}

TEST(DocumentManager, FocusOfALibraryDocumentAppendsItToTheLastPane)
{
    DocumentManager manager = manager_with({ "a" });
    manager.open_to_the_side(handle_at("b"));
    // Moves the focus to the left pane, so that the last pane and the focused pane differ. The new
    // document c then shows which of the two focus chooses: the last one, where open_or_focus
    // would place it beside a.
    manager.focus(tab(manager, 0, 0));
    manager.focus(handle_at("c"));
    EXPECT_EQ(panes_text(manager), "[*a] [b !*c]");
}

TEST(DocumentManager, OpenOrFocusPlacesAndReplaces)
{
    // No match: directly after the focused tab.
    DocumentManager manager = manager_with({ "a", "b", "c" });
    manager.focus(tab(manager, 0, 0));
    manager.open_or_focus(handle_at("d"));
    EXPECT_EQ(panes_text(manager), "[a !*d b c]");

    // The same path as the last tab of the left pane: the new record lands there.
    DocumentManager split = manager_with({ "a", "b" });
    split.open_to_the_side(handle_at("c"));
    // The trailing slash keeps the path equal to that of b for the manager but visible in the
    // text, so the string shows which record the tab holds. The focus is on c in the right pane,
    // so the match has to be found in a pane other than the focused one.
    auto replacement = handle_at("b/");
    split.open_or_focus(replacement);
    EXPECT_EQ(panes_text(split), "[a !*b/] [*c]");
    // The tab holds the very record that was passed in, not the old one under a new path.
    EXPECT_EQ(tab(split, 0, 1), replacement);
}

TEST(DocumentManager, UntitledDocumentsNeverReplaceOneAnother)
{
    DocumentManager manager = manager_with({ "a" });
    // Without a path there is nothing to match by: two missing paths do not count as the same
    // path.
    auto first = handle_at(std::nullopt);
    manager.open_or_focus(first);
    auto second = handle_at(std::nullopt);
    manager.open_or_focus(second);
    EXPECT_EQ(manager.documents().size(), 3u);
    EXPECT_NE(std::find(manager.documents().begin(), manager.documents().end(), first), manager.documents().end());
}

TEST(DocumentManager, ANewRedlineResultReplacesThePreviousOne)
{
    DocumentManager manager = manager_with({ "a" });
    // Each call makes a new record without a path. The generated flag is what sets it apart from
    // an ordinary untitled document.
    auto redline = [] {
        auto record = record_at(std::nullopt);
        record.generated = true;
        return DocumentHandle::make(std::move(record));
    };
    auto first = redline();
    manager.open_or_focus(first);
    // An untitled document opened in between takes the focus, so the earlier result must be found
    // without being the focused tab, and the untitled one must not be mistaken for it.
    auto untitled = handle_at(std::nullopt);
    manager.open_or_focus(untitled);
    auto second = redline();
    manager.open_or_focus(second);
    auto documents = manager.documents();
    // The three are a, the untitled document and the second result.
    EXPECT_EQ(documents.size(), 3u);
    EXPECT_EQ(std::count(documents.begin(), documents.end(), first), 0);
    EXPECT_EQ(std::count(documents.begin(), documents.end(), second), 1);
    EXPECT_EQ(std::count(documents.begin(), documents.end(), untitled), 1);
}

// A result the user went on to edit is their work: the next result opens beside it.
TEST(DocumentManager, ARedlineResultTheUserEditedIsNotReplaced)
{
    DocumentManager manager = manager_with({ "a" });
    auto redline = [] {
        auto record = record_at(std::nullopt);
        record.generated = true;
        return DocumentHandle::make(std::move(record));
    };
    auto edited = redline();
    {
        // The enclosing block ends the write access before the manager is handed the document.
        auto record = edited.write();
        record->history.emplace(record->docx.clone());
        auto caret = cursor::EditTarget::caret(cursor::test::body_at({ 0 }, 0));
        // One recorded step is enough to make the record count as edited; the document's content
        // is not changed here. The assertion below guards the setup, since without unsaved changes
        // this would be the case where the result is replaced.
        record->history->record({ caret, cursor::EditRequest(caret, cursor::EditOp(cursor::edit::InsertLineBreak {})) });
        ASSERT_TRUE(record->has_unsaved_changes());
    }
    manager.open_or_focus(edited);
    auto next = redline();
    manager.open_or_focus(next);
    auto documents = manager.documents();
    // The three are a, the edited result and the new one beside it.
    EXPECT_EQ(documents.size(), 3u);
    EXPECT_EQ(std::count(documents.begin(), documents.end(), edited), 1);
    EXPECT_EQ(std::count(documents.begin(), documents.end(), next), 1);
}

TEST(DocumentManager, MoveRight)
{
    DocumentManager manager = manager_with({ "a", "b" });
    // There is no pane to the right yet, so the move makes one and the left pane falls back to a.
    manager.move_right(tab(manager, 0, 1));
    EXPECT_EQ(panes_text(manager), "[*a] [!*b]");
    // The only tab of the left pane of two panes: one pane remains.
    manager.move_right(tab(manager, 0, 0));
    EXPECT_EQ(manager.panes.size(), 1u);
    EXPECT_EQ(panes_text(manager), "[b !*a]");

    DocumentManager single = manager_with({ "a" });
    // The only tab of the only pane stays where it is, as moving it would just swap one pane for
    // another.
    single.move_right(tab(single, 0, 0));
    EXPECT_EQ(panes_text(single), "[!*a]");
}

TEST(DocumentManager, OpenToTheSideWithoutAnyPaneOpensInANewOne)
{
    DocumentManager manager;
    // Closing the folder is how a manager gets to have no panes, a state in which there is no
    // focused pane to open beside.
    manager.close_folder();
    EXPECT_TRUE(manager.panes.empty());
    manager.open_to_the_side(handle_at("a"));
    EXPECT_EQ(panes_text(manager), "[!*a]");
}

TEST(DocumentManager, UniqueDocumentsAndFindByPath)
{
    DocumentManager manager;
    // The root decides where a loaded document goes: a path below "/lib" is filed in the library,
    // others get a tab.
    manager.library.root = DirectoryNode("/lib");
    auto in_library = manager.add_loaded(record_at("/lib/b.docx"));
    // This document is now both in the library and in a tab, and the list below must name it once.
    manager.focus(in_library);
    manager.focus(handle_at(std::nullopt));
    manager.focus(handle_at("/z.docx"));
    manager.focus(handle_at("/a.docx"));
    std::vector<std::string> names;
    for (auto const& handle : manager.unique_documents())
        names.push_back(name_of(handle));
    // The order is by path and not by opening, with the untitled document last.
    EXPECT_EQ(names, (std::vector<std::string> { "/a.docx", "/lib/b.docx", "/z.docx", "untitled" }));
    // An untitled document is open, yet a missing path finds nothing.
    EXPECT_FALSE(manager.find_by_path(std::nullopt));
    // The doubled slash shows that paths are matched by what they mean, not letter by letter.
    EXPECT_EQ(manager.find_by_path("/lib//b.docx"), in_library);
    EXPECT_TRUE(manager.library_holds(in_library));

    // The list follows a path that changed (Save As), a new document and a closed one.
    auto list_names = [&] {
        std::vector<std::string> listed;
        for (auto const& handle : manager.unique_documents())
            listed.push_back(name_of(handle));
        return listed;
    };
    auto z = manager.find_by_path("/z.docx");
    ASSERT_TRUE(z);
    // The path is changed in the record itself, with no call to the manager, so a list kept from
    // the calls above would be out of date.
    z->write()->path = "/0.docx";
    EXPECT_EQ(list_names(), (std::vector<std::string> { "/0.docx", "/a.docx", "/lib/b.docx", "untitled" }));
    manager.focus(handle_at("/c.docx"));
    EXPECT_EQ(list_names(), (std::vector<std::string> { "/0.docx", "/a.docx", "/c.docx", "/lib/b.docx", "untitled" }));
    // The test still holds z here, so the list has to leave it out because it was closed, not
    // because its record has ended.
    manager.close(*z, DocumentManager::FocusNext::No);
    EXPECT_EQ(list_names(), (std::vector<std::string> { "/a.docx", "/c.docx", "/lib/b.docx", "untitled" }));
}

TEST(DocumentManager, AddLoadedFilesIntoTheLibraryOrATab)
{
    DocumentManager manager;
    manager.library.root = DirectoryNode("/lib");
    auto first = manager.add_loaded(record_at("/lib/a/x.docx"));
    auto again = manager.add_loaded(record_at("/lib/a/x.docx"));
    // A second load of a path the library already holds returns the document that is there, so
    // tabs and edits stay with one record.
    EXPECT_EQ(first, again);
    EXPECT_EQ(panes_text(manager), "[]");
    manager.add_loaded(record_at("/elsewhere/y.docx"));
    EXPECT_EQ(panes_text(manager), "[*/elsewhere/y.docx]");
    // A document loaded into a tab is shown but does not enter the focus order.
    EXPECT_TRUE(manager.focus_stack.empty());

    manager.close_folder();
    // The tab of the document outside the library went too, so the next load has to make its own
    // pane.
    EXPECT_TRUE(manager.panes.empty());
    manager.add_loaded(record_at("/elsewhere/z.docx"));
    EXPECT_EQ(panes_text(manager), "[*/elsewhere/z.docx]");
}

TEST(DocumentManager, MovingALibraryDocumentKeepsItsRecord)
{
    DocumentManager manager;
    manager.library.root = DirectoryNode("/lib");
    auto handle = manager.add_loaded(record_at("/lib/a/x.docx"));
    manager.move_library_document(handle, "/lib/b/y.docx");
    EXPECT_EQ(handle.read()->file_name, "y.docx");
    // The emptied folder a stays in the tree, and b is made for the new path.
    ASSERT_EQ(manager.library.root.children.size(), 2u);
    EXPECT_TRUE(manager.library.root.children[0].files.empty());
    ASSERT_EQ(manager.library.root.children[1].files.size(), 1u);
    // The same handle is filed at the new place, so whoever held the document before the move
    // still has the right one.
    EXPECT_EQ(manager.library.root.children[1].files[0].document, handle);
}

// After Save As the file the document was read from is listed where the document was, as a
// file to open (an archive's entry keeps its place in the archive); the document is filed at its
// new path when that lies in the library, and is nowhere in the library otherwise.
TEST(DocumentManager, SaveAsRelistsTheOriginalAndFilesTheNewPath)
{
    // A real archive with one entry, so that index 0 in the case below refers to something.
    auto archive_bytes = std::make_shared<std::string const>(ZipBytes::build({ ZipBytes::stored("a/x.docx", "entry bytes") }));
    auto archive = docx::Archive::open(archive_bytes).value();
    struct Case {
        char const* label;
        std::string new_path;
        std::optional<ArchiveEntry> entry;
        size_t folders;
    };
    // The last number counts the folders below the root afterwards. Saving to "/lib/b/y.docx" adds
    // b to a and gives 2; saving beside the original or outside the library leaves just a.
    Case const cases[] = {
        { "into another folder of the library", "/lib/b/y.docx", std::nullopt, 2 },
        { "beside it", "/lib/a/y.docx", std::nullopt, 1 },
        { "an archive's entry, out of the library", "/elsewhere/y.docx", ArchiveEntry { archive, 0 }, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        DocumentManager manager;
        manager.library.root = DirectoryNode("/lib");
        // One file is listed before x.docx and one after it, so the checks can tell that the
        // original returns to index 1 and not to the end.
        manager.library.root.insert_path("/lib/a/before.docx");
        std::vector<LibraryFile> added;
        manager.library.root.insert_paths({ PendingFile { "/lib/a/x.docx", std::nullopt, false, std::nullopt, c.entry } }, added);
        // Loading fills the waiting entry for this path, which is how the document comes to stand
        // between its neighbours.
        auto handle = manager.add_loaded(record_at("/lib/a/x.docx"));
        manager.library.root.insert_path("/lib/a/after.docx");
        manager.open_or_focus(handle);
        // The record carries its new path before the manager is told, so the old path has to be
        // passed along for the original to be listed again.
        handle.write()->path = c.new_path;
        auto relisted = manager.relist_after_save_as(handle, "/lib/a/x.docx");
        ASSERT_TRUE(relisted);
        EXPECT_EQ(relisted->path, "/lib/a/x.docx");
        EXPECT_EQ(relisted->entry, c.entry);
        auto const& first = manager.library.root.children.at(0);
        // At least three, because saving beside the original adds y.docx to this folder as a
        // fourth file. The assertion keeps the indexing below within the list.
        ASSERT_GE(first.files.size(), 3u);
        EXPECT_EQ(first.files[0].pending_path(), "/lib/a/before.docx");
        EXPECT_FALSE(first.files[1].is_loaded());
        EXPECT_EQ(first.files[1].pending_path(), "/lib/a/x.docx");
        EXPECT_EQ(first.files[1].entry, c.entry);
        EXPECT_EQ(first.files[2].pending_path(), "/lib/a/after.docx");
        EXPECT_EQ(manager.library.root.children.size(), c.folders);
        bool const inside = c.new_path.starts_with("/lib/");
        EXPECT_EQ(manager.library_holds(handle), inside);
        // This holds outside the library as well, where the open tab is what still holds the
        // document.
        EXPECT_EQ(manager.find_by_path(c.new_path), handle);
        // The tab stays.
        EXPECT_EQ(tab(manager, 0, 0), handle);
    }
    // A document the library did not hold is only filed.
    DocumentManager manager;
    manager.library.root = DirectoryNode("/lib");
    auto loose = handle_at("/elsewhere/z.docx");
    manager.open_or_focus(loose);
    loose.write()->path = "/lib/z.docx";
    // Nothing is returned because no library entry stood at the old path, but the document is
    // filed at its new one all the same.
    EXPECT_FALSE(manager.relist_after_save_as(loose, "/elsewhere/z.docx"));
    EXPECT_TRUE(manager.library_holds(loose));
    EXPECT_EQ(manager.library.root.files.size(), 1u);
}

TEST(DocumentManager, ZoomStaysWithinItsBoundsAndOverThePages)
{
    DocumentManager manager;
    auto record = record_at("a");
    record.docx = cursor::test::make_document("<w:p><w:r><w:t>text</w:t></w:r></w:p>");
    // Zooming depends on the pointer being over a page, so the canvas needs pages before the calls
    // can have any effect.
    record.canvas.set_pages(cursor::test::synthetic_pages(record.docx, 40, 40), rendering::monotonic_now());
    auto handle = DocumentHandle::make(std::move(record));
    manager.focus(handle);
    auto page = handle.read()->canvas.pages()[0]->page_rect;
    float const x = (page.min_x + page.max_x) / 2;
    float const y = (page.min_y + page.max_y) / 2;

    struct Case {
        float from;
        std::optional<float> (DocumentManager::*change)(float, float);
        float expected;
    };
    // Zooming out takes 0.25 to 0.15, but from 0.15 it stops at 0.1, where the same step would
    // give 0.05. In the same way 3.95 goes to 4.0 and no further.
    Case const cases[] = {
        { 3.95f, &DocumentManager::zoom_in, 4.0f },
        { 4.0f, &DocumentManager::zoom_in, 4.0f },
        { 0.25f, &DocumentManager::zoom_out, 0.15f },
        { 0.15f, &DocumentManager::zoom_out, 0.1f },
        { 0.1f, &DocumentManager::zoom_out, 0.1f },
        { 2.5f, &DocumentManager::reset_zoom, 1.0f },
    };
    for (auto const& c : cases) {
        handle.write()->zoom = c.from;
        auto factor = (manager.*c.change)(x, y);
        EXPECT_FLOAT_EQ(handle.read()->zoom, c.expected) << c.from;
        // The factor the view scales its scroll by, against the zoom the pages were drawn at;
        // none at a bound.
        if (c.expected == c.from) {
            EXPECT_FALSE(factor) << c.from;
        } else {
            ASSERT_TRUE(factor) << c.from;
            EXPECT_FLOAT_EQ(*factor, c.expected / handle.read()->drawn_zoom) << c.from;
        }
    }
    // A zoom away from both bounds, so that an empty answer below can come only from the pointer
    // lying beside the page.
    handle.write()->zoom = 1.0f;
    EXPECT_FALSE(manager.zoom_in(page.max_x + 1, y));
    EXPECT_FALSE(manager.zoom_in(x, page.min_y - 1));
    EXPECT_FLOAT_EQ(handle.read()->zoom, 1.0f);
}

TEST(DocumentManager, SaveFocusedSavesTheFocusedDocumentOnly)
{
    document::test::TemporaryFolder folder;
    DocumentManager manager;
    // With no document focused the call succeeds and carries no outcome, which callers must tell
    // apart from an error.
    auto none = manager.save_focused();
    ASSERT_FALSE(none.is_error());
    EXPECT_FALSE(*none);

    std::string const path = folder.file("a.docx");
    {
        auto bytes = document::OpenDocument::blank().docx.save_to_bytes();
        ASSERT_FALSE(bytes.is_error());
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before it is read back.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << *bytes;
    }
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(path));
    auto loaded = document::load_docx(path, bytes);
    ASSERT_FALSE(loaded.is_error()) << loaded.error().chain();
    document::OpenDocument record = loaded.release_value();
    // Taken after the file was written, so the stamp describes the file the record was read from.
    record.file_stamp = document::FileStamp::of_path(path);
    document::Editor editor;
    auto const caret = cursor::EditTarget::caret(cursor::test::body_at({ 0 }, 0));
    // The edit gives the save something to write. Without it the last check would hold even if
    // nothing had been saved.
    ASSERT_EQ(document::apply_locked(editor, record, cursor::EditRequest(caret, cursor::EditOp(cursor::edit::InsertLineBreak {}))), document::ApplyOutcome::Applied);
    auto handle = DocumentHandle::make(std::move(record));
    manager.focus(handle);
    auto saved = manager.save_focused();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_EQ(*saved, document::SaveOutcome::Saved);
    EXPECT_FALSE(handle.read()->has_unsaved_changes());
}

}
