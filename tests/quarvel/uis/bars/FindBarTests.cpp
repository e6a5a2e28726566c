#include "quarvel/uis/bars/FindBar.h"

#include "cursor/CursorFixture.h"
#include "document/Editor.h"
#include "quarvel/DocumentManager.h"
#include "document/Search.h"
#include "platform/HeadlessToolkit.h"
#include "platform/ItemRects.h"

#include <gtest/gtest.h>

namespace quarvel::app {

namespace {

using namespace std::chrono_literals;
using cursor::test::make_document;

std::string paragraph(std::string_view text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// "plain" three times over two paragraphs.
document::DocumentHandle small_document()
{
    return document::DocumentHandle::make(document::OpenDocument::from_docx(
        "small.docx", make_document(paragraph("A plain text, plainly said.") + paragraph("The end is plain."))));
}

std::string text_of(document::DocumentHandle const& handle)
{
    return handle.read()->plain_text();
}

// The find bar as a user leaves it: a query typed long ago, so the delay has passed.
struct Fixture {
    document::DocumentHandle document = small_document();
    document::Editor editor;
    DocumentViews views;
    SearchBar bar;
    rendering::MonotonicTime now = rendering::monotonic_now();

    explicit Fixture(std::string query, std::optional<std::string> replacement = std::nullopt)
    {
        bar.open = true;
        bar.search.query = std::move(query);
        bar.search.replacement = std::move(replacement);
        bar.last_edit = now - 1s;
    }

    // One frame of the bar: the search decision, then the search and the replacements of the
    // buttons pressed, queued; then the queue drained, as the next frame does before the bar.
    void frame(bool changed = false, FindBar::Presses presses = {})
    {
        bool allowed = FindBar::search_allowed(bar, changed, now);
        FindBar::run(bar, editor, views, document, allowed, presses);
        editor.drain();
    }
    void replace() { frame(false, { .replace = true }); }
    void replace_all() { frame(false, { .replace_all = true }); }

    std::string counter() const { return FindBar::counter_text(bar.search); }

    // The selected text of the document.
    std::pair<cursor::Cursor, cursor::Cursor> selection() const
    {
        auto record = document.read();
        return { record->selection.primary, record->selection.secondary };
    }
    std::pair<cursor::Cursor, cursor::Cursor> match(size_t i) const { return bar.search.results->front().matches.at(i); }
};

}

TEST(FindBar, CounterStepsAndWraps)
{
    Fixture f("plain");
    EXPECT_EQ(f.counter(), "No results.");
    f.frame();
    ASSERT_EQ(FindBar::match_count(f.bar.search), 3u);
    // Right after the search nothing is selected yet.
    EXPECT_EQ(f.counter(), "1 of 3");
    EXPECT_FALSE(f.document.read()->selection.active);

    FindBar::next(f.bar.search, f.views, f.document);
    EXPECT_EQ(f.counter(), "2 of 3");
    EXPECT_EQ(f.selection(), f.match(1));
    FindBar::next(f.bar.search, f.views, f.document);
    FindBar::next(f.bar.search, f.views, f.document);
    EXPECT_EQ(f.counter(), "1 of 3");
    EXPECT_EQ(f.selection(), f.match(0));
    FindBar::previous(f.bar.search, f.views, f.document);
    EXPECT_EQ(f.counter(), "3 of 3");
    EXPECT_EQ(f.selection(), f.match(2));
    // The selection asks the panel to reveal it.
    ASSERT_TRUE(f.views.of(f.document).scroll_target.has_value());
    EXPECT_EQ(f.views.of(f.document).scroll_target->target, cursor::EditTarget::range(f.match(2).first, f.match(2).second));

    // A search is not repeated while its results are present.
    f.document.write()->selection.active = false;
    f.frame();
    EXPECT_EQ(f.counter(), "3 of 3");
}

TEST(FindBar, ResultsWithoutMatchesAndNoDocumentChangeNothing)
{
    Fixture f("absent");
    f.frame();
    ASSERT_TRUE(f.bar.search.results.has_value());
    EXPECT_EQ(f.counter(), "No results.");
    FindBar::next(f.bar.search, f.views, f.document);
    FindBar::previous(f.bar.search, f.views, f.document);
    EXPECT_EQ(f.bar.search.current, 0u);
    EXPECT_FALSE(f.document.read()->selection.active);

    // No focused document: no search runs.
    Fixture g("plain");
    FindBar::run(g.bar, g.editor, g.views, std::nullopt, true);
    EXPECT_FALSE(g.bar.search.results.has_value());
    FindBar::next(g.bar.search, g.views, std::nullopt);
    EXPECT_EQ(g.bar.search.current, 0u);
}

TEST(FindBar, SearchWaitsForTwoCharactersAndTheDelay)
{
    Fixture f("pl");
    auto const typed = f.now;
    // A two-character query typed now: no search before 350 ms have passed.
    EXPECT_FALSE(FindBar::search_allowed(f.bar, true, typed));
    EXPECT_EQ(f.bar.last_edit, typed);
    EXPECT_FALSE(FindBar::search_allowed(f.bar, false, typed + 349ms));
    // A clock before the last edit gives no search.
    EXPECT_FALSE(FindBar::search_allowed(f.bar, false, typed - 1s));
    // A further key within the delay postpones the search.
    f.bar.search.query = "pla";
    EXPECT_FALSE(FindBar::search_allowed(f.bar, true, typed + 300ms));
    EXPECT_FALSE(FindBar::search_allowed(f.bar, false, typed + 649ms));
    EXPECT_TRUE(FindBar::search_allowed(f.bar, false, typed + 650ms));
}

TEST(FindBar, AOneCharacterQueryShowsNoMatchesAndIsSearchedOnlyByAReplace)
{
    Fixture f("plain", "simple");
    f.frame();
    ASSERT_EQ(FindBar::match_count(f.bar.search), 3u);
    // A new query's first character: no search, and the old query's matches go.
    f.bar.search.query = "p";
    EXPECT_FALSE(FindBar::search_allowed(f.bar, true, f.now + 10s));
    EXPECT_EQ(FindBar::match_count(f.bar.search), 0u);
    EXPECT_FALSE(f.bar.search.results.has_value());
    // Frames without an edit of the field search nothing.
    EXPECT_FALSE(FindBar::search_allowed(f.bar, false, f.now + 20s));
    EXPECT_FALSE(f.bar.search.results.has_value());

    // Without results, Replace searches that one character and replaces in the same frame
    // the match the counter shows: the first "e" (of "text").
    Fixture g("e", "E");
    g.replace();
    EXPECT_EQ(text_of(g.document), "A plain tExt, plainly said.|The end is plain.|");
    EXPECT_FALSE(g.bar.search.results.has_value());
}

TEST(FindBar, SwapToggleAndMatchCaseStartOver)
{
    Fixture f("plain");
    f.frame();
    f.bar.search.current = 2;
    // Swap with an empty replacement row.
    FindBar::toggle_replace(f.bar);
    ASSERT_EQ(f.bar.search.replacement, std::string());
    FindBar::swap(f.bar, f.now + 5s);
    EXPECT_EQ(f.bar.search.query, "");
    EXPECT_EQ(f.bar.search.replacement, std::string("plain"));
    EXPECT_FALSE(f.bar.search.results.has_value());
    EXPECT_EQ(f.bar.search.current, 0u);
    EXPECT_EQ(f.bar.last_edit, f.now + 5s);

    // Toggle Replace drops the replacement's text; toggling again shows an empty field.
    FindBar::toggle_replace(f.bar);
    EXPECT_FALSE(f.bar.search.replacement.has_value());
    FindBar::toggle_replace(f.bar);
    EXPECT_EQ(f.bar.search.replacement, std::string());

    Fixture g("Plain");
    g.frame();
    EXPECT_EQ(FindBar::match_count(g.bar.search), 3u);
    g.bar.search.current = 1;
    FindBar::toggle_match_case(g.bar);
    EXPECT_TRUE(g.bar.search.match_case);
    EXPECT_FALSE(g.bar.search.results.has_value());
    EXPECT_EQ(g.bar.search.current, 0u);
    g.frame();
    EXPECT_EQ(g.counter(), "No results.");
}

TEST(FindBar, FocusCommandIsTakenWhenTheFieldTakesTheKeyboard)
{
    Fixture f("plain");
    FrameCommands commands;
    commands.push(command::FocusSearchQuery { command::SearchField::FindBar });
    commands.push(command::FocusSearchQuery { command::SearchField::SearchPanel });
    FindBar::field_focus(f.bar, commands, false, f.now);
    EXPECT_TRUE(commands.search_focus_asked(command::SearchField::FindBar));
    FindBar::field_focus(f.bar, commands, true, f.now + 1s);
    EXPECT_FALSE(commands.search_focus_asked(command::SearchField::FindBar));
    // The search panel's command is its own.
    EXPECT_TRUE(commands.search_focus_asked(command::SearchField::SearchPanel));
    EXPECT_TRUE(f.bar.has_focus);
    EXPECT_EQ(f.bar.last_edit, f.now + 1s);
    FindBar::close(f.bar);
    EXPECT_FALSE(f.bar.open);
    EXPECT_FALSE(f.bar.has_focus);
    EXPECT_EQ(f.bar.search.query, "plain");
}

TEST(FindBar, ReplaceActsOnTheMatchTheCounterShowsThenSelectsTheNext)
{
    Fixture f("plain", "simple");
    f.frame();
    // From a fresh search ("1 of 3") the first match is replaced; the next one takes its place
    // as "1 of 2" and is selected.
    f.replace();
    EXPECT_EQ(text_of(f.document), "A simple text, plainly said.|The end is plain.|");
    EXPECT_EQ(f.bar.search.current, 0u);
    EXPECT_FALSE(f.bar.search.results.has_value());
    f.frame();
    EXPECT_EQ(f.counter(), "1 of 2");
    EXPECT_EQ(f.selection(), f.match(0));

    // On the last match: it is replaced and the counter wraps to the first.
    f.bar.search.current = 1;
    f.replace();
    EXPECT_EQ(text_of(f.document), "A simple text, plainly said.|The end is simple.|");
    f.frame();
    EXPECT_EQ(f.counter(), "1 of 1");

    // A replacement that holds the query moves on past what it inserted.
    Fixture h("plain", "plain old");
    h.frame();
    h.replace();
    h.frame();
    EXPECT_EQ(text_of(h.document), "A plain old text, plainly said.|The end is plain.|");
    EXPECT_EQ(h.counter(), "2 of 3");

    // Without a replacement Replace only moves to the next match.
    Fixture g("plain");
    g.frame();
    FindBar::replace_next(g.bar.search, g.editor);
    EXPECT_EQ(text_of(g.document), "A plain text, plainly said.|The end is plain.|");
    EXPECT_EQ(g.bar.search.current, 1u);
    EXPECT_FALSE(g.bar.search.results.has_value());
}

TEST(FindBar, ReplaceAllReplacesEachFoundMatchOnceInOneUndo)
{
    // The replacement holds the query: no inserted text is replaced again.
    Fixture f("plain", "plain and plain");
    f.replace_all();
    EXPECT_EQ(text_of(f.document), "A plain and plain text, plain and plainly said.|The end is plain and plain.|");
    EXPECT_FALSE(f.bar.search.results.has_value());
    // One undo reverts every replacement.
    document::undo(*f.document.write());
    EXPECT_EQ(text_of(f.document), "A plain text, plainly said.|The end is plain.|");
}

TEST(FindBar, AnEmptyQueryReplacesNothing)
{
    Fixture f("plain", "X");
    f.frame();
    ASSERT_EQ(FindBar::match_count(f.bar.search), 3u);
    // The query emptied: the old results stay on screen but are not replaced.
    f.bar.search.query.clear();
    f.replace_all();
    f.frame();
    EXPECT_EQ(text_of(f.document), "A plain text, plainly said.|The end is plain.|");

    f.bar.search.results.reset();
    f.replace();
    EXPECT_EQ(text_of(f.document), "A plain text, plainly said.|The end is plain.|");

    // Replace All without a replacement changes nothing either.
    Fixture g("plain");
    g.frame();
    g.replace_all();
    EXPECT_EQ(text_of(g.document), "A plain text, plainly said.|The end is plain.|");
}

// The bar alone in a window of its own, over a small focused document.
struct BarInAWindow {
    quarvel::test::HeadlessToolkit toolkit;
    app::DocumentManager manager;
    DocumentViews views;
    document::DocumentHandle handle { small_document() };
    document::Editor editor;
    FrameCommands commands;
    SearchBar bar;

    BarInAWindow()
    {
        manager.focus(handle);
        bar.open = true;
    }
    void draw_bar(rendering::MonotonicTime at, float width)
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 120));
        ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
        search_results_bar(manager, views, editor, bar, commands, toolkit.fonts, at);
        ImGui::End();
    }
    void draw(rendering::MonotonicTime at, float width = 600)
    {
        toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] { draw_bar(at, width); });
    }
    void click(platform::Rect const& item, rendering::MonotonicTime at)
    {
        toolkit.click(ImVec2((item.left + item.right) / 2, (item.top + item.bottom) / 2), [&] { draw_bar(at, 600); });
    }
};

TEST(FindBar, TheBarInAWindowSearchesTheFocusedDocument)
{
    BarInAWindow f;
    auto& bar = f.bar;
    f.commands.push(command::FocusSearchQuery { command::SearchField::FindBar });
    bar.search.query = "plain";
    auto const now = rendering::monotonic_now();
    // A query typed long ago is searched at once; the field takes the keyboard.
    f.draw(now);
    EXPECT_EQ(FindBar::counter_text(bar.search), "1 of 3");
    f.draw(now + 100ms);
    f.draw(now + 200ms);
    EXPECT_TRUE(f.commands.empty());
    EXPECT_TRUE(bar.has_focus);
    EXPECT_EQ(bar.last_edit, now + 100ms);

    // The Replace button, clicked where it is drawn, queues the replacement in the same frame,
    // before the typing delay has passed; the next frame's edits take it in.
    bar.search.replacement = "simple";
    f.draw(now + 204ms);
    f.draw(now + 205ms);
    bar.last_edit = now + 200ms;
    auto button = platform::ItemRects::find("Replace");
    ASSERT_TRUE(button);
    f.click(*button, now + 210ms);
    EXPECT_EQ(text_of(f.handle), "A plain text, plainly said.|The end is plain.|");
    EXPECT_EQ(f.editor.drain(), 1u);
    EXPECT_EQ(text_of(f.handle), "A simple text, plainly said.|The end is plain.|");
}

// However narrow its pane, the bar ends with its close button inside it, "No results." or a
// long count shown beside the fields.
TEST(FindBar, TheCloseButtonStaysInsideANarrowBar)
{
    auto const now = rendering::monotonic_now();
    struct Case {
        char const* query;
        bool replacing;
    };
    for (float const width : { 380.0f, 460.0f, 600.0f }) {
        for (auto const& c : { Case { "zzzqqq", false }, Case { "zzzqqq", true }, Case { "plain", true } }) {
            SCOPED_TRACE(std::to_string(width) + " " + c.query + (c.replacing ? ", replacing" : ""));
            BarInAWindow f;
            f.bar.search.query = c.query;
            if (c.replacing)
                f.bar.search.replacement = "";
            for (int frame = 0; frame < 3; ++frame)
                f.draw(now + std::chrono::seconds(frame), width);
            ASSERT_EQ(FindBar::counter_text(f.bar.search) == "No results.", std::string_view(c.query) == "zzzqqq");
            // The rectangles are those left inside the bar: a button pushed past its end is cut.
            auto close = platform::ItemRects::find("Close (Escape)");
            auto next = platform::ItemRects::find("Next Match (Enter)");
            ASSERT_TRUE(close && next);
            EXPECT_GE(close->right - close->left, next->right - next->left) << "the close button runs past the bar";
            EXPECT_LE(close->right, width);
        }
    }
}

// In a bar too narrow for the fields beside the counter, the counter and the buttons go on a
// row of their own below them: the query field keeps room for a few words, and every button
// stays whole inside the bar, on as many rows as `find_bar_rows` gives.
TEST(FindBar, ANarrowBarPutsTheCounterAndButtonsBelowTheFields)
{
    auto const now = rendering::monotonic_now();
    for (float const width : { 220.0f, 300.0f, 380.0f, 600.0f }) {
        for (bool const replacing : { false, true }) {
            SCOPED_TRACE(std::to_string(width) + (replacing ? ", replacing" : ""));
            BarInAWindow f;
            f.bar.search.query = "zzzqqq";
            if (replacing)
                f.bar.search.replacement = "";
            for (int frame = 0; frame < 3; ++frame)
                f.draw(now + std::chrono::seconds(frame), width);
            auto query = platform::ItemRects::find("##find_bar_query");
            auto match_case = platform::ItemRects::find("Match Case");
            auto close = platform::ItemRects::find("Close (Escape)");
            auto previous = platform::ItemRects::find("Previous Match (Shift+Enter)");
            ASSERT_TRUE(query && match_case && close && previous);
            EXPECT_GE(query->left, 0);
            EXPECT_GE(query->right - query->left, 100) << "the query field is squeezed";
            EXPECT_LE(match_case->right, width);
            EXPECT_LE(close->right, width);
            EXPECT_NEAR(close->right - close->left, previous->right - previous->left, 0.5f) << "the close button is cut";
            bool const below = close->top >= query->bottom;
            int rows = 0;
            f.toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(width, 120));
                ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
                rows = find_bar_rows(f.bar, ImGui::GetContentRegionAvail().x, f.toolkit.fonts);
                ImGui::End();
            });
            EXPECT_EQ(rows, (replacing ? 2 : 1) + (below ? 1 : 0));
            // The rows a pane gives the bar hold the buttons.
            auto const& style = ImGui::GetStyle();
            EXPECT_LE(close->bottom, static_cast<float>(rows) * (ImGui::GetFrameHeight() + style.ItemSpacing.y) + style.WindowPadding.y);
            EXPECT_EQ(below, width < 380) << "the counter's row";
        }
    }
}
}
