/*
 * Checks the Searcher panel at two levels: first through its static functions on bare managers,
 * then through whole application frames with clicks and drawn rows. A query goes into a
 * SearchState, a search over the open documents fills its optional results, and one hit is chosen
 * by document index and hit index. The results act as a cache: once set they are kept, so a test
 * that wants a new search resets them first. Edits made in between leave the listed ranges behind
 * the document.
 */
#include "platform/ItemRects.h"
#include "../application/FrameTestSupport.h"

#include "DocumentFixture.h"
#include "document/Editor.h"
#include "quarvel/panels/SearcherPanel.h"

#include <gtest/gtest.h>

using namespace quarvel;
using app::SearcherPanel;
using document::test::paragraph_xml;

namespace {

using Placement = SearcherPanel::Placement;

// A record of the paragraphs under a path.
document::OpenDocument record(std::string path, std::initializer_list<std::string_view> texts)
{
    std::string body;
    for (auto text : texts)
        body += paragraph_xml(text);
    auto made = document::test::record_with(body);
    // The display name is taken first, because the next line moves the path away and leaves its
    // content unspecified.
    made.file_name = document::display_file_name(path);
    made.path = std::move(path);
    return made;
}

// Replaces the first occurrence of `text` in the document by `by`, as one recorded edit.
void replace_in(document::DocumentHandle const& handle, std::string_view text, std::string by)
{
    // A finder of its own leaves the caller's query and results untouched. Only the first match is
    // replaced: "plain" in "plain and plain" would leave the second one.
    document::SearchState finder;
    finder.match_case = true;
    auto found = finder.search(handle, text);
    // A failed ASSERT returns from this helper only; the calling test goes on, with the failure
    // recorded.
    ASSERT_FALSE(found.matches.empty()) << text;
    auto const& [start, end] = found.matches.front();
    document::Editor editor;
    auto request = cursor::EditRequest(cursor::EditTarget::range(start, end), cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, std::move(by) }));
    editor.queue_request(handle, std::move(request));
    EXPECT_EQ(editor.drain(), 1u);
}

struct Documents {
    app::DocumentManager manager;
    app::DocumentViews views;
    document::SearchState search;
    app::FrameCommands commands;

    document::DocumentHandle add(std::string path, std::initializer_list<std::string_view> texts)
    {
        return manager.add_loaded(record(std::move(path), texts));
    }

    // Turns each entry into name and hit count, so one comparison covers presence, order and
    // number: two hits in b.docx give "b.docx:2". The results must be set, since the optional is
    // dereferenced without a test.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        for (auto const& entry : *search.results)
            names.push_back(entry.document.read()->file_name + ":" + std::to_string(entry.matches.size()));
        return names;
    }
};

}

TEST(Searcher, EveryOpenDocumentWithHitsIsListedOnce)
{
    Documents f;
    f.add("/cases/b.docx", { "A plain text, plainly said." });
    f.add("/cases/a.docx", { "Nothing to find here." });
    auto c = f.add("/cases/c.docx", { "The end is plain." });
    auto generated = f.add("/cases/generated.docx", { "plain words" });
    generated.write()->generated = true;
    // Shown in a second pane as well: still searched once.
    f.manager.panes.push_back({});
    f.manager.push_active(f.manager.panes.back(), c);

    f.search.query = "plain";
    SearcherPanel::compute_results(f.manager, f.search);
    // b.docx counts 2 because "plain" is also found inside "plainly"; a.docx has no hit and gets
    // no entry, not one with 0.
    EXPECT_EQ(f.listed(), (std::vector<std::string> { "b.docx:2", "c.docx:1" }));

    // The results stay as they are until they are dropped, edits or not.
    replace_in(c, "plain", "clear");
    SearcherPanel::compute_results(f.manager, f.search);
    EXPECT_EQ(f.listed(), (std::vector<std::string> { "b.docx:2", "c.docx:1" }));
    f.search.results.reset();
    SearcherPanel::compute_results(f.manager, f.search);
    EXPECT_EQ(f.listed(), (std::vector<std::string> { "b.docx:2" }));
}

TEST(Searcher, AHitOfAnEditedDocumentIsSearchedAgainBeforeItIsSelected)
{
    Documents f;
    auto handle = f.add("/cases/memo.docx", { "Intro words that are long enough here, and then the plain fact.", "More plain words." });
    f.search.query = "plain";
    f.search.match_case = true;
    SearcherPanel::compute_results(f.manager, f.search);
    ASSERT_EQ(f.listed(), std::vector<std::string> { "memo.docx:2" });
    // A copy, not a reference: select_hit rewrites the entry below, and the old range is still
    // needed for comparison.
    auto const stale = f.search.results->front().matches[0];

    // Unedited: the listed range is selected as it is.
    ASSERT_TRUE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 0, 0));
    EXPECT_EQ(handle.read()->selection.primary, stale.first);
    EXPECT_EQ(handle.read()->selection.secondary, stale.second);

    // Seven characters more before the hit, far enough not to change the text around it.
    replace_in(handle, "Intro", "Introductory");
    // The hit moves from offset 52 to 59 in its paragraph, as "Introductory" has 12 characters and
    // "Intro" 5. The same indices must now lead to the moved range, which the direct search below
    // finds independently of the list.
    ASSERT_TRUE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 0, 0));
    auto const fresh = f.search.search(handle, "plain").matches[0];
    ASSERT_NE(fresh, stale);
    EXPECT_EQ(handle.read()->selection.primary, fresh.first);
    EXPECT_EQ(handle.read()->selection.secondary, fresh.second);
    EXPECT_EQ(f.search.results->front().matches[0], fresh);
    EXPECT_EQ(f.search.results->front().searched_at, handle.read()->stamp());

    // The hit itself edited away: nothing is selected and the list follows the document.
    replace_in(handle, "the plain fact", "the fact");
    auto const before = handle.read()->selection;
    // Index 0 would now mean the hit in "More plain words.", a different place from the one listed
    // there before. The call returns false instead of jumping to it, yet still refreshes the list,
    // from 2 hits to 1.
    EXPECT_FALSE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 0, 0));
    EXPECT_EQ(handle.read()->selection.primary, before.primary);
    EXPECT_EQ(f.listed(), std::vector<std::string> { "memo.docx:1" });

    // Every hit gone: the document leaves the list.
    replace_in(handle, "plain", "fine");
    // This call finds the last hit gone and removes the entry, leaving the list set but empty. The
    // same indices then lie beyond its end, and the second call must answer false.
    EXPECT_FALSE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 0, 0));
    EXPECT_TRUE(f.search.results->empty());
    EXPECT_FALSE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 0, 0));
}

TEST(Searcher, SelectingAHitAsksForTheFocusOnlyOfAnUnfocusedDocument)
{
    Documents f;
    auto first = f.add("/cases/a.docx", { "plain" });
    auto second = f.add("/cases/b.docx", { "plain" });
    f.manager.focus(second);
    f.search.query = "plain";
    SearcherPanel::compute_results(f.manager, f.search);
    ASSERT_EQ(f.listed(), (std::vector<std::string> { "a.docx:1", "b.docx:1" }));

    ASSERT_TRUE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 1, 0));
    EXPECT_FALSE(f.commands.focus_asked(second));
    EXPECT_TRUE(second.read()->selection.active);
    ASSERT_TRUE(SearcherPanel::select_hit(f.manager, f.views, f.search, f.commands, 0, 0));
    // a.docx is not focused, so the call leaves a request in the commands. The selection and the
    // scroll target are set at once, without waiting for the focus to move.
    EXPECT_TRUE(f.commands.focus_asked(first));
    EXPECT_TRUE(first.read()->selection.active);
    EXPECT_TRUE(f.views.of(first).scroll_target.has_value());
}

TEST(Searcher, TheHitMenuOpensOnlyDocumentsThatNoPaneShows)
{
    Documents f;
    auto shown = f.add("/cases/a.docx", { "plain" });
    // Made without the manager, so no pane holds it.
    auto hidden = document::DocumentHandle::make(record("/cases/b.docx", { "plain" }));
    EXPECT_FALSE(SearcherPanel::may_open(f.manager, shown, Placement::ActivePane));
    EXPECT_FALSE(SearcherPanel::may_open(f.manager, shown, Placement::ToTheSide));
    EXPECT_TRUE(SearcherPanel::may_open(f.manager, hidden, Placement::ActivePane));
    EXPECT_TRUE(SearcherPanel::may_open(f.manager, hidden, Placement::ToTheSide));
    // "To the side" needs a tab in the first pane.
    f.manager.close(shown, app::DocumentManager::FocusNext::No);
    EXPECT_TRUE(SearcherPanel::may_open(f.manager, hidden, Placement::ActivePane));
    EXPECT_FALSE(SearcherPanel::may_open(f.manager, hidden, Placement::ToTheSide));
}

// Runs the whole application frame by frame. open() and search() end with a frame, so their effect
// is there when they return.
class SearcherFrames : public quarvel::test::FrameFixture {
protected:
    document::DocumentHandle open(std::string path, std::initializer_list<std::string_view> texts)
    {
        auto handle = application->open_focused(record(std::move(path), texts));
        frame();
        return handle;
    }

    void search(std::string query)
    {
        application->tools.active_tool = app::ToolPanel::Searcher;
        application->search_panel.search.query = std::move(query);
        // Without the reset the hits of an earlier query would stay, as a set list is not computed
        // again.
        application->search_panel.search.results.reset();
        frame();
    }

    void click(ImVec2 pointer)
    {
        toolkit.click(pointer, [&] { application->update(context); });
        input.clear();
    }
};

namespace {

// In the 1280 by 720 window the Searcher's first hit row lies below the title, the query
// field and the first document's header.
ImVec2 const first_hit { 120, 127 };

}

TEST_F(SearcherFrames, OnlyTheRowsInViewAreLaidOut)
{
    std::string many;
    for (int i = 0; i < 500; ++i)
        many += "plain words and plain text, ";
    open("/cases/long.docx", { many, many, many, many, many });
    search("plain");
    ASSERT_TRUE(application->search_panel.search.results);
    // Each repeat holds "plain" twice: 500 repeats by 2 hits by 5 paragraphs make 5000, all in one
    // document.
    ASSERT_EQ(application->search_panel.search.results->front().matches.size(), 5000u);

    size_t rows = 0;
    toolkit.frame({ -1, -1 }, false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(320, 600));
        ImGui::Begin("##searcher_test");
        rows = SearcherPanel::show_results(application->panel_targets(), context);
        ImGui::End();
    });
    // A count near 5000 would mean that rows out of view are laid out too; one of 10 or less, that
    // the 600 pixel window is left mostly empty.
    EXPECT_GT(rows, 10u);
    EXPECT_LT(rows, 60u);
}

TEST_F(SearcherFrames, ClickingAHitSelectsItInItsDocument)
{
    auto other = open("/cases/a.docx", { "The plain fact." });
    auto focused = open("/cases/b.docx", { "Nothing here." });
    ASSERT_TRUE(application->document_manager.is_focused(focused));
    search("plain");
    ASSERT_EQ(application->search_panel.search.results->size(), 1u);

    click(first_hit);
    frame();
    EXPECT_TRUE(application->document_manager.is_focused(other));
    auto record = other.read();
    EXPECT_TRUE(record->selection.active);
    auto const& match = application->search_panel.search.results->front().matches.front();
    EXPECT_EQ(record->selection.primary, match.first);
    EXPECT_EQ(record->selection.secondary, match.second);
}

TEST_F(SearcherFrames, AOneCharacterQueryListsNothing)
{
    open("/cases/a.docx", { "The plain fact." });
    search("p");
    // Unset, not an empty list: one character is not searched for at all, though "p" occurs in the
    // text. Two are enough.
    EXPECT_FALSE(application->search_panel.search.results);
    search("pl");
    ASSERT_TRUE(application->search_panel.search.results);
    EXPECT_EQ(application->search_panel.search.results->size(), 1u);
}

TEST_F(SearcherFrames, ReplaceAllReplacesEveryHitAndSearchesAgainInTheSameFrame)
{
    auto a = open("/cases/a.docx", { "The plain fact." });
    auto b = open("/cases/b.docx", { "plain and plain" });
    application->search_panel.search.replacement = "clear";
    search("plain");
    ASSERT_EQ(application->search_panel.search.results->size(), 2u);

    // Clicked where the panel draws it.
    frame();
    auto button = platform::ItemRects::find("Replace All");
    ASSERT_TRUE(button);
    click(ImVec2((button->left + button->right) / 2, (button->top + button->bottom) / 2));
    EXPECT_EQ(a.read()->plain_text(), "The clear fact.|");
    EXPECT_EQ(b.read()->plain_text(), "clear and clear|");
    ASSERT_TRUE(application->search_panel.search.results);
    // No frame() comes between the click and this check, so the new search must have run within
    // the click. It finds nothing, as "clear" does not contain "plain", and leaves a set but empty
    // list.
    EXPECT_TRUE(application->search_panel.search.results->empty());
}
