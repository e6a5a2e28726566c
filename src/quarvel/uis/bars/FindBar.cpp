/*
 * Draws the find bar and runs its search and replacements on the focused document. In each frame
 * search_query_field draws the fields, applies toggles and typing to the SearchBar, and reports
 * whether a search is due and which replace buttons were pressed; FindBar::run then searches and
 * replaces. The shared state is SearchState: empty results mean a search is needed, so whatever
 * changes the query or its matching resets them. Edits go through the Editor's queue, and its
 * drain comes before the check that matches are still current. The counter is drawn after run, so
 * it shows that frame's search.
 */
#include "quarvel/uis/bars/FindBar.h"

#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "document/Search.h"
#include "platform/Icon.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/KeyboardShortcut.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/uis/TextField.h"
#include "stdx/Concat.h"
#include "stdx/Utf8.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cctype>
#include <utility>

namespace quarvel::app {

using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
namespace edit = cursor::edit;

// Whether the optional holds a value, not its text, decides if the row is shown. It also changes
// Replace: without a value replace_next only steps on. The results stay, as matches do not depend
// on the replacement.
void FindBar::toggle_replace(SearchBar& bar)
{
    auto& replacement = bar.search.replacement;
    if (replacement)
        replacement.reset();
    else
        replacement = std::string();
}

// Query "cat" with replacement "dog" becomes query "dog" with replacement "cat". A missing
// replacement counts as empty text and is present afterwards. Setting last_edit makes the new
// query wait out the typing delay.
void FindBar::swap(SearchBar& bar, rendering::MonotonicTime now)
{
    auto& search = bar.search;
    std::string old_query = std::exchange(search.query, search.replacement.value_or(std::string()));
    search.replacement = std::move(old_query);
    search.results.reset();
    search.current = 0;
    bar.last_edit = now;
}

// last_edit is left alone, so when the delay has already passed, the new search can run in the
// same frame.
void FindBar::toggle_match_case(SearchBar& bar)
{
    bar.search.match_case = !bar.search.match_case;
    bar.search.results.reset();
    bar.search.current = 0;
}

void FindBar::field_focus(SearchBar& bar, FrameCommands& commands, bool focused, rendering::MonotonicTime now)
{
    bar.has_focus = focused;
    // The focus command is taken only once the field really has the keyboard; until then it stays
    // pending and search_query_field asks for the focus again.
    if (focused && commands.take_search_focus(bar.field))
        bar.last_edit = now;
}

// Counts code points, not bytes, so a single accented letter is still too short. A change drops
// the results whatever the query's length, but only a long enough query restarts the delay and
// asks for its match to be selected. With last_edit at 1000 ms the answer is false at 1349 ms and
// true from 1350 ms; a last_edit later than now also gives false.
bool FindBar::search_allowed(SearchBar& bar, bool changed, rendering::MonotonicTime now)
{
    if (stdx::count_code_points(bar.search.query) < min_query_chars) {
        // A query too short to search leaves no matches of the one before it on the page.
        if (changed) {
            bar.search.results.reset();
            bar.search.current = 0;
        }
        return false;
    }
    if (changed) {
        bar.search.results.reset();
        bar.search.current = 0;
        bar.search.select_after_search = true;
        bar.last_edit = now;
    }
    return now >= bar.last_edit && now - bar.last_edit >= search_delay;
}

namespace {

// The text holds the query, as the search compares.
bool holds_query(std::string_view text, std::string_view query, bool match_case)
{
    if (match_case)
        return text.find(query) != std::string_view::npos;
    auto lower = [](std::string_view value) {
        std::string folded(value);
        // The cast matters: std::tolower is undefined for negative values, which bytes of
        // non-ASCII UTF-8 text can be where char is signed.
        for (char& c : folded)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return folded;
    };
    return lower(text).find(lower(query)) != std::string::npos;
}

}

// Queues at most one edit, for the first result's document. The results are dropped on every path,
// even when nothing was replaced, so the next run() that passes its gate searches again and picks
// up search.current from here.
void FindBar::replace_next(document::SearchState& search, document::Editor& editor)
{
    // The edits queued before go in first: matches in text they changed are not current.
    editor.drain();
    // Old results stay on screen while the query is emptied: they are not the query's. Results
    // from before an edit point at other text now.
    if (!search.query.empty() && search.results && !search.results->empty()) {
        auto const& first = search.results->front();
        size_t const count = first.matches.size();
        if (!first.document.is_null() && count > 0 && first.is_current()) {
            auto document = first.document;
            // current can lie past the end: 5 with three matches gives 2. count is above zero
            // here, so the subtraction cannot wrap.
            size_t const shown = std::min(search.current, count - 1);
            // Take index 2 and query "cat". Replaced by "dog", that match is gone and the
            // following one becomes index 2, so current stays. Replaced by "cats", index 2 still
            // matches, so current becomes 3. An index past the end of the new list is set to 0 by
            // run().
            if (search.replacement) {
                auto const& [start, end] = first.matches[shown];
                EditRequest request(EditTarget::range(start, end), EditOp(edit::InsertStyledText { std::nullopt, *search.replacement }));
                editor.queue_request(document, std::move(request));
                // The replaced match leaves the next search and the one after it takes its
                // place, unless the replacement is itself a match.
                search.current = holds_query(*search.replacement, search.query, search.match_case) ? shown + 1 : shown;
            } else {
                search.current = shown + 1 < count ? shown + 1 : 0;
            }
            search.select_after_search = true;
        }
    }
    search.results.reset();
}

void FindBar::replace_all(document::SearchState& search, document::Editor& editor)
{
    editor.drain();
    // Taken out before the checks, so the results are gone even when nothing is replaced.
    auto results = std::exchange(search.results, std::nullopt);
    if (search.query.empty() || !results || !search.replacement)
        return;
    // Every batch is built before the first is applied: the matches are those of the last
    // search, and no text a replacement inserts is replaced again.
    std::vector<std::pair<document::DocumentHandle, EditRequest>> batches;
    for (auto const& result : *results) {
        // A document edited since its search is left alone: its matches moved.
        if (result.document.is_null() || !result.is_current())
            continue;
        edit::Batch batch;
        // Last to first, so that a replacement of another length does not shift the matches still
        // to come. With "cat" at 3 and 10 replaced by "horse", starting at 3 would move the second
        // match to 12.
        for (auto match = result.matches.rbegin(); match != result.matches.rend(); ++match) {
            auto const& [a, b] = *match;
            auto target = b < a ? EditTarget::range(b, a) : EditTarget::range(a, b);
            batch.requests.emplace_back(std::move(target), EditOp(edit::InsertStyledText { std::nullopt, *search.replacement }));
        }
        // The outer caret is only a default value; each request in the batch carries its own
        // range.
        batches.emplace_back(result.document, EditRequest(EditTarget::caret({}), EditOp(std::move(batch))));
    }
    for (auto& [document, request] : batches)
        editor.queue_request(document, std::move(request));
}

// A pressed button passes the gate without the delay or the two-character minimum, and the search
// comes first so that the press has matches to act on. Results already present are reused. If both
// presses are set, replace_all empties the results and replace_next then replaces nothing.
void FindBar::run(SearchBar& bar, document::Editor& editor, DocumentViews& views, std::optional<document::DocumentHandle> const& focused, bool allowed, Presses presses)
{
    if (!(allowed || presses.replace || presses.replace_all) || !focused)
        return;
    auto& search = bar.search;
    if (!search.results) {
        std::vector<document::DocumentSearchResults> found;
        found.push_back(search.search(*focused, search.query));
        search.results = std::move(found);
        size_t const count = search.results->front().matches.size();
        // Brings back an index left by an earlier search or by replace_next: index 4 with four
        // matches left becomes 0.
        if (search.current >= count)
            search.current = 0;
        // The flag is cleared as it is read, so one change of the query scrolls the view once.
        if (std::exchange(search.select_after_search, false)) {
            if (auto selected = search.select_match(*focused))
                views.scroll_to(*focused, std::move(*selected));
        }
    }
    if (presses.replace_all)
        replace_all(search, editor);
    if (presses.replace)
        replace_next(search, editor);
}

size_t FindBar::match_count(document::SearchState const& search)
{
    if (!search.results || search.results->empty())
        return 0;
    return search.results->front().matches.size();
}

std::string FindBar::counter_text(document::SearchState const& search)
{
    size_t const n = match_count(search);
    if (n == 0)
        return std::string(tr("elements.search.results.no_results"));
    // current counts from zero, so index 2 of 12 matches reads as 3.
    return std::to_string(search.current + 1) + " " + std::string(tr("elements.search.results.of")) + " " + std::to_string(n);
}

void FindBar::previous(document::SearchState& search, DocumentViews& views, std::optional<document::DocumentHandle> const& focused)
{
    size_t const n = match_count(search);
    if (!focused || n == 0)
        return;
    // Both ends are tested before subtracting, as the index is unsigned. With 12 matches, 0 and
    // any index from 12 up give 11, and 5 gives 4.
    search.current = search.current == 0 || search.current >= n ? n - 1 : search.current - 1;
    if (auto selected = search.select_match(*focused))
        views.scroll_to(*focused, std::move(*selected));
}

void FindBar::next(document::SearchState& search, DocumentViews& views, std::optional<document::DocumentHandle> const& focused)
{
    size_t const n = match_count(search);
    if (!focused || n == 0)
        return;
    search.current = search.current + 1 < n ? search.current + 1 : 0;
    if (auto selected = search.select_match(*focused))
        views.scroll_to(*focused, std::move(*selected));
}

// Only the flags change; the query, replacement and results stay in the SearchBar.
void FindBar::close(SearchBar& bar)
{
    bar.open = false;
    bar.has_focus = false;
}

namespace {

constexpr stdx::Color outline { 100, 100, 100, 255 };
constexpr stdx::Color match_case_color { 55, 148, 255, 255 };
// Passed both when measuring and when drawing the button; if the two differed, the query field
// would leave the wrong room for it.
constexpr float match_case_size = 10;
// The id of the query field, so that the focus can be moved to it.
constexpr char const* query_field_id = "##find_bar_query";

// A single-line field of the given width; true when its text changed.
bool sized_text_field(char const* id, std::string& text, float width, ImGuiInputTextFlags flags = 0)
{
    ImGui::SetNextItemWidth(width);
    return app::text_field(id, text, flags);
}

// An icon button with a hover text; true when pressed (a click or keyboard activation).
bool icon_button(platform::Icon icon, std::string_view hover, platform::InterfaceFonts const& fonts, float size = platform::InterfaceFonts::body_size,
    std::optional<stdx::Color> color = std::nullopt, bool selected = false)
{
    auto glyph = platform::icon_text(icon);
    ImGui::PushFont(fonts.font(size));
    if (color)
        ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(*color));
    // Pushed after the transparent button colour of the caller, so a selected button shows its
    // fill.
    if (selected)
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);
    bool pressed = ImGui::Button(glyph.c_str());
    platform::ItemRects::record_last_item(hover);
    if (selected)
        ImGui::PopStyleColor();
    if (color)
        ImGui::PopStyleColor();
    ImGui::PopFont();
    if (ImGui::IsItemHovered()) {
        // The precision is needed because a string_view need not end in a null character.
        ImGui::SetTooltip("%.*s", static_cast<int>(hover.size()), hover.data());
        ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
    }
    return pressed;
}

// "Next Match (Enter)".
std::string hover_with_keys(std::string_view key, std::string_view keys)
{
    std::string text(tr(key));
    text += " (";
    text += keys;
    text += ")";
    return text;
}

float icon_button_width(platform::Icon icon, platform::InterfaceFonts const& fonts, float size)
{
    auto glyph = platform::icon_text(icon);
    // Mirrors how ImGui sizes a button: the text plus the frame padding on both sides. A 14 wide
    // glyph with padding 4 takes 22.
    return fonts.font(size)->CalcTextSizeA(size, FLT_MAX, 0, glyph.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
}

}

SearchFieldOutcome search_query_field(SearchBar& bar, FrameCommands& commands, platform::InterfaceFonts const& fonts, rendering::MonotonicTime now)
{
    auto& search = bar.search;
    SearchFieldOutcome outcome;
    bool focused = false;
    // Widget ids are scoped by the bar's address, so two bars do not clash, but a bar has to stay
    // at one address between frames to keep its field active.
    ImGui::PushID(&bar);
    ImGui::BeginGroup();

    // The toggle column.
    ImGui::BeginGroup();
    if (icon_button(search.replacement ? platform::Icon::ExpandMore : platform::Icon::ChevronRight, tr("elements.search.toggle_replace"), fonts))
        FindBar::toggle_replace(bar);
    if (search.replacement && icon_button(platform::Icon::Swap, tr("elements.search.swap"), fonts))
        FindBar::swap(bar, now);
    ImGui::EndGroup();
    ImGui::SameLine();

    // The fields column: each field outlined, its buttons beside it on the same row.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_Border, platform::toolkit_color(outline));
    // At least 1, because ImGui reads a zero or negative item width as a different layout request.
    float const width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // Borderless buttons, so that they read as part of their row.
    auto buttons = [] {
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    };
    auto end_buttons = [] {
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
    };

    // Applies to the next widget, so nothing may be drawn between this and the query field.
    // has_focus still holds the previous frame's value here.
    if (!bar.has_focus && commands.search_focus_asked(bar.field))
        ImGui::SetKeyboardFocusHere();
    float const match_case_width = icon_button_width(platform::Icon::MatchCase, fonts, match_case_size);
    bool changed = sized_text_field(query_field_id, search.query, std::max(width - match_case_width, 1.0f), ImGuiInputTextFlags_AutoSelectAll);
    // Asks about the last item drawn, so it has to come before the Match Case button.
    focused = ImGui::IsItemActive();
    FindBar::field_focus(bar, commands, focused, now);
    ImGui::SameLine(0, 0);
    buttons();
    if (icon_button(platform::Icon::MatchCase, tr("elements.search.match_case"), fonts, match_case_size, match_case_color, search.match_case))
        FindBar::toggle_match_case(bar);
    end_buttons();
    focused = focused || ImGui::IsItemFocused();
    outcome.search_allowed = FindBar::search_allowed(bar, changed, now);

    if (search.replacement) {
        float const replace_width = icon_button_width(platform::Icon::Check, fonts, platform::InterfaceFonts::body_size)
            + icon_button_width(platform::Icon::DoneAll, fonts, platform::InterfaceFonts::body_size);
        sized_text_field("##find_bar_replacement", *search.replacement, std::max(width - replace_width, 1.0f));
        focused = focused || ImGui::IsItemActive();
        ImGui::SameLine(0, 0);
        buttons();
        // Presses are only recorded here; run() acts on them once the fields are drawn.
        outcome.presses.replace = icon_button(platform::Icon::Check, tr("menus.edit.replace"), fonts);
        focused = focused || ImGui::IsItemFocused();
        ImGui::SameLine(0, 0);
        outcome.presses.replace_all = icon_button(platform::Icon::DoneAll, tr("elements.search.replace_all"), fonts);
        focused = focused || ImGui::IsItemFocused();
        end_buttons();
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    ImGui::EndGroup();
    ImGui::PopID();

    // field_focus set this from the query field alone; the buttons beside the fields and the
    // replacement field are added here.
    bar.has_focus = bar.has_focus || focused;
    return outcome;
}

namespace {

// What the counter and the buttons after the input block take, their spacing included; the
// counter's room holds "No results." as well, whatever the language.
float counter_and_buttons_width(SearchBar const& bar, platform::InterfaceFonts const& fonts)
{
    float const buttons = 3 * icon_button_width(platform::Icon::Close, fonts, platform::InterfaceFonts::body_size);
    std::string const widest_counter = stdx::concat({ "0000 ", tr("elements.search.results.of"), " 0000" });
    std::string const shown_counter = FindBar::counter_text(bar.search);
    // The four-digit sample keeps the layout steady while the counter changes; a longer counter
    // widens the room itself.
    float const counter_width = std::max({ ImGui::CalcTextSize(widest_counter.c_str()).x, ImGui::CalcTextSize(std::string(tr("elements.search.results.no_results")).c_str()).x,
        ImGui::CalcTextSize(shown_counter.c_str()).x });
    // The spacing before the counter and before each button.
    return buttons + counter_width + 4 * ImGui::GetStyle().ItemSpacing.x;
}

// The input block's least width beside the counter: its toggle, a query field of a few words
// and Match Case. Narrower, the counter and the buttons go on a row of their own below it.
float least_fields_width(platform::InterfaceFonts const& fonts)
{
    return icon_button_width(platform::Icon::ChevronRight, fonts, platform::InterfaceFonts::body_size) + ImGui::GetStyle().ItemSpacing.x
        + 12 * ImGui::GetFontSize() + icon_button_width(platform::Icon::MatchCase, fonts, match_case_size);
}

bool counter_below_fields(SearchBar const& bar, float width, platform::InterfaceFonts const& fonts)
{
    // With a width of 400 and 180 for the counter and buttons, 220 is left; if the fields need
    // 250, the counter goes below.
    return width - counter_and_buttons_width(bar, fonts) < least_fields_width(fonts);
}

}

int find_bar_rows(SearchBar const& bar, float width, platform::InterfaceFonts const& fonts)
{
    // Uses the same test as search_results_bar, so the rows counted match the rows drawn: 1 at
    // least, 3 for a narrow bar with a replacement.
    return (bar.search.replacement ? 2 : 1) + (counter_below_fields(bar, width, fonts) ? 1 : 0);
}

void search_results_bar(app::DocumentManager& manager, DocumentViews& views, document::Editor& editor, SearchBar& bar, FrameCommands& commands, platform::InterfaceFonts const& fonts, rendering::MonotonicTime now)
{
    auto focused = manager.focused();
    ImGui::BeginGroup();
    ImGui::PushItemWidth(-1);
    // The input block takes what the counter and the buttons leave, or the whole width with
    // them below it.
    float const width = ImGui::GetContentRegionAvail().x;
    bool const below = counter_below_fields(bar, width, fonts);
    float const fields_width = below ? width : width - counter_and_buttons_width(bar, fonts);
    // As tall as its rows, so that a row below starts under them.
    float const field_rows = bar.search.replacement ? 2 : 1;
    // Two rows of 20 with a spacing of 4 give 44.
    float const fields_height = field_rows * ImGui::GetFrameHeight() + (field_rows - 1) * ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("##find_bar_fields", ImVec2(std::max(fields_width, 60.0f), fields_height), false, ImGuiWindowFlags_NoScrollbar);
    auto fields = search_query_field(bar, commands, fonts, now);
    ImGui::EndChild();
    ImGui::PopItemWidth();

    FindBar::run(bar, editor, views, focused, fields.search_allowed, fields.presses);

    if (!below)
        ImGui::SameLine();
    ImGui::TextUnformatted(FindBar::counter_text(bar.search).c_str());
    ImGui::SameLine();
    // These shortcuts are only formatted for the hover texts.
    auto enter = platform::KeyboardShortcut { {}, platform::Key::Enter }.format();
    auto shift_enter = platform::KeyboardShortcut { platform::Modifiers::shift(), platform::Key::Enter }.format();
    if (icon_button(platform::Icon::ArrowUp, hover_with_keys("elements.search.results.previous_match", shift_enter), fonts))
        FindBar::previous(bar.search, views, focused);
    ImGui::SameLine();
    if (icon_button(platform::Icon::ArrowDown, hover_with_keys("elements.search.results.next_match", enter), fonts))
        FindBar::next(bar.search, views, focused);
    ImGui::SameLine();
    if (icon_button(platform::Icon::Close, hover_with_keys("elements.search.results.close", "Escape"), fonts))
        FindBar::close(bar);
    ImGui::EndGroup();
}

}
