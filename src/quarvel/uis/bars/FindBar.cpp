#include "quarvel/uis/bars/FindBar.h"

#include "document/DocumentManager.h"
#include "document/Editor.h"
#include "document/Search.h"
#include "platform/Icon.h"
#include "platform/InterfaceFonts.h"
#include "platform/KeyboardShortcut.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/uis/TextField.h"
#include "stdx/Utf8.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

namespace quarvel::app {

using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
namespace edit = cursor::edit;

void FindBar::toggle_replace(SearchBar& bar)
{
    auto& replacement = bar.search.replacement;
    if (replacement)
        replacement.reset();
    else
        replacement = std::string();
}

void FindBar::swap(SearchBar& bar, rendering::MonotonicTime now)
{
    auto& search = bar.search;
    std::string old_query = std::exchange(search.query, search.replacement.value_or(std::string()));
    search.replacement = std::move(old_query);
    search.results.reset();
    search.current = 0;
    bar.last_edit = now;
}

void FindBar::toggle_match_case(SearchBar& bar)
{
    bar.search.match_case = !bar.search.match_case;
    bar.search.results.reset();
    bar.search.current = 0;
}

void FindBar::field_focus(SearchBar& bar, bool focused, rendering::MonotonicTime now)
{
    bar.has_focus = focused;
    if (focused && bar.focus_request) {
        bar.focus_request = false;
        bar.last_edit = now;
    }
}

bool FindBar::search_allowed(SearchBar& bar, bool changed, rendering::MonotonicTime now)
{
    if (stdx::count_code_points(bar.search.query) < min_query_chars)
        return false;
    if (changed) {
        bar.search.results.reset();
        bar.search.current = 0;
        bar.last_edit = now;
    }
    return now >= bar.last_edit && now - bar.last_edit >= search_delay;
}

void FindBar::replace_next(document::SearchState& search, document::Editor& editor)
{
    search.replace_one_requested = false;
    // Old results stay on screen while the query is emptied: they are not the query's.
    if (!search.query.empty() && search.results && !search.results->empty()) {
        auto const& first = search.results->front();
        size_t const count = first.matches.size();
        if (!first.document.is_null() && count > 0) {
            auto document = first.document;
            size_t const before = search.current;
            size_t const after = before < count - 1 ? before + 1 : 0;
            search.current = after;
            search.select_match(document);
            if (search.replacement) {
                // The replaced match leaves the next search: the counter stays on the match
                // it showed.
                search.current = after > 0 ? before : 0;
                auto const& [start, end] = first.matches[after];
                EditRequest request(EditTarget::range(start, end), EditOp(edit::InsertStyledText { std::nullopt, *search.replacement }));
                (void)document::apply(editor, document, std::move(request));
            }
        }
    }
    search.results.reset();
}

void FindBar::replace_all(document::SearchState& search, document::Editor& editor)
{
    search.replace_all_requested = false;
    auto results = std::exchange(search.results, std::nullopt);
    if (search.query.empty() || !results || !search.replacement)
        return;
    // Every batch is built before the first is applied: the matches are those of the last
    // search, and no text a replacement inserts is replaced again.
    std::vector<std::pair<document::DocumentHandle, EditRequest>> batches;
    for (auto const& result : *results) {
        if (result.document.is_null())
            continue;
        edit::Batch batch;
        for (auto match = result.matches.rbegin(); match != result.matches.rend(); ++match) {
            auto const& [a, b] = *match;
            auto target = b < a ? EditTarget::range(b, a) : EditTarget::range(a, b);
            batch.requests.emplace_back(std::move(target), EditOp(edit::InsertStyledText { std::nullopt, *search.replacement }));
        }
        batches.emplace_back(result.document, EditRequest(EditTarget::caret({}), EditOp(std::move(batch))));
    }
    for (auto& [document, request] : batches)
        (void)document::apply(editor, document, std::move(request));
}

void FindBar::run(SearchBar& bar, document::Editor& editor, std::optional<document::DocumentHandle> const& focused, bool allowed)
{
    if (!allowed || !focused)
        return;
    auto& search = bar.search;
    if (!search.results) {
        std::vector<document::DocumentSearchResults> found;
        found.push_back(search.search(*focused, search.query));
        search.results = std::move(found);
    }
    if (search.replace_all_requested)
        replace_all(search, editor);
    if (search.replace_one_requested)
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
    return std::to_string(search.current + 1) + " " + std::string(tr("elements.search.results.of")) + " " + std::to_string(n);
}

void FindBar::previous(document::SearchState& search, std::optional<document::DocumentHandle> const& focused)
{
    size_t const n = match_count(search);
    if (!focused || n == 0)
        return;
    search.current = search.current == 0 || search.current >= n ? n - 1 : search.current - 1;
    search.select_match(*focused);
}

void FindBar::next(document::SearchState& search, std::optional<document::DocumentHandle> const& focused)
{
    size_t const n = match_count(search);
    if (!focused || n == 0)
        return;
    search.current = search.current + 1 < n ? search.current + 1 : 0;
    search.select_match(*focused);
}

void FindBar::close(SearchBar& bar)
{
    bar.open = false;
    bar.has_focus = false;
}

namespace {

constexpr stdx::Color outline { 100, 100, 100, 255 };
constexpr stdx::Color match_case_color { 55, 148, 255, 255 };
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
    if (selected)
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);
    bool pressed = ImGui::Button(glyph.c_str());
    if (selected)
        ImGui::PopStyleColor();
    if (color)
        ImGui::PopStyleColor();
    ImGui::PopFont();
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%.*s", static_cast<int>(hover.size()), hover.data());
        ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
    }
    return pressed;
}

// Buttons drawn over the right end of the field just drawn, right to left.
class ButtonsOverField {
public:
    ButtonsOverField()
        : m_min(ImGui::GetItemRectMin())
        , m_right(ImGui::GetItemRectMax().x)
        , m_after(ImGui::GetCursorScreenPos())
    {
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    }
    ~ButtonsOverField()
    {
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        ImGui::SetCursorScreenPos(m_after);
    }
    ButtonsOverField(ButtonsOverField const&) = delete;
    ButtonsOverField& operator=(ButtonsOverField const&) = delete;

    // Places the next button of `width` left of the ones placed.
    void place(float width)
    {
        m_right -= width;
        ImGui::SetCursorScreenPos(ImVec2(m_right, m_min.y));
    }

private:
    ImVec2 m_min;
    float m_right;
    ImVec2 m_after;
};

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
    return fonts.font(size)->CalcTextSizeA(size, FLT_MAX, 0, glyph.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
}

}

bool search_query_field(SearchBar& bar, platform::InterfaceFonts const& fonts, rendering::MonotonicTime now)
{
    auto& search = bar.search;
    bool pressed = false;
    bool focused = false;
    ImGui::PushID(&bar);
    ImGui::BeginGroup();

    // The toggle column.
    ImGui::BeginGroup();
    if (icon_button(search.replacement ? platform::Icon::ExpandMore : platform::Icon::ChevronRight, "Toggle Replace", fonts))
        FindBar::toggle_replace(bar);
    if (search.replacement && icon_button(platform::Icon::Swap, "Swap", fonts))
        FindBar::swap(bar, now);
    ImGui::EndGroup();
    ImGui::SameLine();

    // The fields column: fields at rest outlined, the buttons over them without.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_Border, platform::toolkit_color(outline));
    float const width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);

    if (bar.focus_request && !bar.has_focus)
        ImGui::SetKeyboardFocusHere();
    bool changed = sized_text_field(query_field_id, search.query, width, ImGuiInputTextFlags_AutoSelectAll);
    focused = ImGui::IsItemActive();
    FindBar::field_focus(bar, focused, now);
    {
        ButtonsOverField over;
        over.place(icon_button_width(platform::Icon::MatchCase, fonts, match_case_size));
        if (icon_button(platform::Icon::MatchCase, "Match Case", fonts, match_case_size, match_case_color, search.match_case))
            FindBar::toggle_match_case(bar);
        focused = focused || ImGui::IsItemFocused();
    }
    bool allowed = FindBar::search_allowed(bar, changed, now);

    if (search.replacement) {
        sized_text_field("##find_bar_replacement", *search.replacement, width);
        focused = focused || ImGui::IsItemActive();
        ButtonsOverField over;
        over.place(icon_button_width(platform::Icon::DoneAll, fonts, platform::InterfaceFonts::body_size));
        if (icon_button(platform::Icon::DoneAll, "Replace All", fonts)) {
            search.replace_all_requested = true;
            pressed = true;
        }
        focused = focused || ImGui::IsItemFocused();
        over.place(icon_button_width(platform::Icon::Check, fonts, platform::InterfaceFonts::body_size));
        if (icon_button(platform::Icon::Check, "Replace", fonts)) {
            search.replace_one_requested = true;
            pressed = true;
        }
        focused = focused || ImGui::IsItemFocused();
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    ImGui::EndGroup();
    ImGui::PopID();

    bar.has_focus = bar.has_focus || focused;
    // Enter in the field asks for Replace through the same flag: acted on as a press.
    return allowed || pressed || search.replace_one_requested || search.replace_all_requested;
}

void search_results_bar(document::DocumentManager& manager, document::Editor& editor, SearchBar& bar, platform::InterfaceFonts const& fonts, rendering::MonotonicTime now)
{
    auto focused = manager.focused();
    float const buttons = 3 * icon_button_width(platform::Icon::Close, fonts, platform::InterfaceFonts::body_size);
    ImGui::BeginGroup();
    ImGui::PushItemWidth(-1);
    // The input block takes what the counter and the buttons leave.
    float const counter_width = ImGui::CalcTextSize("0000 of 0000").x;
    ImGui::BeginChild("##find_bar_fields", ImVec2(std::max(ImGui::GetContentRegionAvail().x - buttons - counter_width, 60.0f), 0), false,
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollbar);
    bool allowed = search_query_field(bar, fonts, now);
    ImGui::EndChild();
    ImGui::PopItemWidth();

    FindBar::run(bar, editor, focused, allowed);

    ImGui::SameLine();
    ImGui::TextUnformatted(FindBar::counter_text(bar.search).c_str());
    ImGui::SameLine();
    auto enter = platform::KeyboardShortcut { {}, platform::Key::Enter }.format();
    auto shift_enter = platform::KeyboardShortcut { platform::Modifiers::shift(), platform::Key::Enter }.format();
    if (icon_button(platform::Icon::ArrowUp, hover_with_keys("elements.search.results.previous_match", shift_enter), fonts))
        FindBar::previous(bar.search, focused);
    ImGui::SameLine();
    if (icon_button(platform::Icon::ArrowDown, hover_with_keys("elements.search.results.next_match", enter), fonts))
        FindBar::next(bar.search, focused);
    ImGui::SameLine();
    if (icon_button(platform::Icon::Close, hover_with_keys("elements.search.results.close", "Escape"), fonts))
        FindBar::close(bar);
    ImGui::EndGroup();
}

}
