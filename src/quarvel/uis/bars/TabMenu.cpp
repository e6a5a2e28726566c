#include "quarvel/uis/bars/TabMenu.h"

#include "quarvel/DocumentManager.h"
#include "document/Redline.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Palette.h"
#include "quarvel/Commands.h"
#include "quarvel/uis/bars/MenuEntry.h"

#include <algorithm>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

using document::DocumentHandle;

std::optional<size_t> position_of(std::vector<DocumentHandle> const& documents, DocumentHandle const& handle)
{
    auto found = std::find(documents.begin(), documents.end(), handle);
    if (found == documents.end())
        return std::nullopt;
    return size_t(found - documents.begin());
}

// Asks about those of `closing` whose edits would be lost, then runs `then`.
void after_closing_question(TabTargets const& targets, std::vector<DocumentHandle> const& closing, std::function<void()> then)
{
    std::vector<DocumentHandle> at_risk;
    for (auto const& handle : closing) {
        if (targets.documents.library_holds(handle))
            continue;
        if (handle.read()->has_unsaved_changes())
            at_risk.push_back(handle);
    }
    targets.actions.after_unsaved_question(std::string(tr("menus.file.close")), std::move(at_risk), std::move(then));
}

bool is_pinned(TabTargets const& targets, DocumentHandle const& handle)
{
    return targets.views.of(handle).pinned;
}

// Close Others and Close All: pinned documents stay and ask for the focus, the others close
// without passing the focus on.
void close_unpinned(TabTargets const& targets, std::vector<DocumentHandle> const& documents)
{
    auto focused = targets.documents.focused();
    for (auto const& handle : documents) {
        if (is_pinned(targets, handle)) {
            if (!(focused && *focused == handle))
                targets.commands.push(command::FocusDocument { handle });
            continue;
        }
        targets.documents.close(handle, app::DocumentManager::FocusNext::No);
    }
}

std::vector<DocumentHandle> unpinned(TabTargets const& targets, std::vector<DocumentHandle> documents)
{
    std::erase_if(documents, [&](DocumentHandle const& handle) { return is_pinned(targets, handle); });
    return documents;
}

}

void close_tab(TabTargets const& targets, DocumentHandle const& handle)
{
    after_closing_question(targets, { handle }, [targets, handle] {
        targets.documents.close(handle, app::DocumentManager::FocusNext::Yes);
        targets.actions.store_panes();
    });
}

void close_other_tabs(TabTargets const& targets, DocumentHandle const& handle)
{
    auto others = targets.documents.documents();
    std::erase(others, handle);
    after_closing_question(targets, unpinned(targets, others), [targets, handle] {
        auto others = targets.documents.documents();
        std::erase(others, handle);
        close_unpinned(targets, others);
        targets.documents.focus(handle);
        targets.actions.store_panes();
    });
}

void close_tabs_to_the_right(TabTargets const& targets, DocumentHandle const& handle)
{
    auto documents = targets.documents.documents();
    auto position = position_of(documents, handle);
    std::vector<DocumentHandle> right;
    if (position)
        right.assign(documents.begin() + std::ptrdiff_t(*position) + 1, documents.end());
    after_closing_question(targets, right, [targets, handle] {
        auto& manager = targets.documents;
        auto const documents = manager.documents();
        auto const position = position_of(documents, handle);
        if (!position) {
            targets.actions.store_panes();
            return;
        }
        for (auto const& other : documents) {
            // Positions are taken from the list as each close leaves it.
            auto now = position_of(manager.documents(), other);
            if (now && *now > *position)
                manager.close(other, app::DocumentManager::FocusNext::No);
        }
        manager.focus(handle);
        targets.actions.store_panes();
    });
}

void close_all_tabs(TabTargets const& targets, DocumentHandle const&)
{
    after_closing_question(targets, unpinned(targets, targets.documents.documents()), [targets] {
        close_unpinned(targets, targets.documents.documents());
        targets.actions.store_panes();
    });
}

void set_comparison_side(TabTargets const& targets, DocumentHandle const& handle, ComparisonSide side, RedlineNow redline)
{
    (side == ComparisonSide::Original ? targets.original : targets.modified) = handle;
    if (redline == RedlineNow::No)
        return;
    targets.actions.start_redline();
}

namespace {

struct RowLook {
    std::string_view key;
    std::optional<platform::Icon> icon;
    std::optional<platform::KeyboardShortcut> shortcut;
};

RowLook look_of(TabAction action)
{
    switch (action) {
    case TabAction::Pin:
        return { "menus.context.tab.pin", platform::Icon::Pin, {} };
    case TabAction::Unpin:
        return { "menus.context.tab.unpin", {}, {} };
    case TabAction::MoveRight:
        return { "menus.context.tab.move_right", {}, {} };
    case TabAction::Close:
        return { "menus.context.tab.close", platform::Icon::Close, command_chord(CommandId::close_document) };
    case TabAction::CloseOthers:
        return { "menus.context.tab.close_others", {}, {} };
    case TabAction::CloseToTheRight:
        return { "menus.context.tab.close_to_the_right", {}, {} };
    case TabAction::CloseAll:
        return { "menus.context.tab.close_all", {}, {} };
    case TabAction::Separator:
        return { "", {}, {} };
    case TabAction::SetAsOriginal:
        return { "menus.document.set_as_original", {}, {} };
    case TabAction::RedlineAsOriginal:
        return { "menus.document.redline_as_original", {}, {} };
    case TabAction::SetAsModified:
        return { "menus.document.set_as_modified", {}, {} };
    case TabAction::RedlineAsModified:
        return { "menus.document.redline_as_modified", {}, {} };
    }
    return {};
}

// Spaced 6 points and reaching 14 points past the menu's content on both sides.
void role_separator()
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    float const y = ImGui::GetCursorScreenPos().y + 3;
    window->DrawList->AddLine(ImVec2(window->WorkRect.Min.x - 14, y), ImVec2(window->WorkRect.Max.x + 14, y), ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::Dummy(ImVec2(0, 6));
}

void draw_rows(TabTargets const& targets, platform::InterfaceFonts const& fonts, DocumentHandle const& handle, std::vector<TabMenuRow> const& rows)
{
    for (auto const& row : rows) {
        if (row.action == TabAction::Separator) {
            role_separator();
            continue;
        }
        auto const look = look_of(row.action);
        MenuEntry entry { .label = tr(look.key), .icon_color = Palette::grey, .shortcut = look.shortcut, .icon = look.icon, .enabled = row.enabled };
        if (menu_entry(entry, fonts))
            run_tab_action(targets, handle, row.action);
    }
}

}

std::vector<TabMenuRow> document_role_rows(TabTargets const& targets)
{
    return {
        { TabAction::Separator },
        { TabAction::SetAsOriginal },
        { TabAction::RedlineAsOriginal, targets.modified.has_value() },
        { TabAction::SetAsModified },
        { TabAction::RedlineAsModified, targets.original.has_value() },
    };
}

std::vector<TabMenuRow> tab_menu_rows(TabTargets const& targets, DocumentHandle const& handle)
{
    bool const pinned = is_pinned(targets, handle);
    bool const pdf = handle.read()->is_pdf;
    // The last tab of the last pane has no right to move to.
    auto const documents = targets.documents.documents();
    bool const last = !documents.empty() && documents.back() == handle;
    std::vector<TabMenuRow> rows { { pinned ? TabAction::Unpin : TabAction::Pin } };
    if (!last)
        rows.push_back({ TabAction::MoveRight, documents.size() >= 2 });
    rows.insert(rows.end(), { { TabAction::Close }, { TabAction::CloseOthers }, { TabAction::CloseToTheRight }, { TabAction::CloseAll } });
    if (!pdf) {
        auto roles = document_role_rows(targets);
        rows.insert(rows.end(), roles.begin(), roles.end());
    }
    return rows;
}

void run_tab_action(TabTargets const& targets, DocumentHandle const& handle, TabAction action)
{
    switch (action) {
    case TabAction::Pin:
    case TabAction::Unpin:
        targets.views.of(handle).pinned = action == TabAction::Pin;
        return;
    case TabAction::MoveRight:
        targets.documents.move_right(handle);
        targets.actions.store_panes();
        return;
    case TabAction::Close:
        close_tab(targets, handle);
        return;
    case TabAction::CloseOthers:
        close_other_tabs(targets, handle);
        return;
    case TabAction::CloseToTheRight:
        close_tabs_to_the_right(targets, handle);
        return;
    case TabAction::CloseAll:
        close_all_tabs(targets, handle);
        return;
    case TabAction::Separator:
        return;
    case TabAction::SetAsOriginal:
        set_comparison_side(targets, handle, ComparisonSide::Original, RedlineNow::No);
        return;
    case TabAction::RedlineAsOriginal:
        set_comparison_side(targets, handle, ComparisonSide::Original, RedlineNow::Yes);
        return;
    case TabAction::SetAsModified:
        set_comparison_side(targets, handle, ComparisonSide::Modified, RedlineNow::No);
        return;
    case TabAction::RedlineAsModified:
        set_comparison_side(targets, handle, ComparisonSide::Modified, RedlineNow::Yes);
        return;
    }
}

void document_role_menu(TabTargets const& targets, platform::InterfaceFonts const& fonts, DocumentHandle const& handle)
{
    draw_rows(targets, fonts, handle, document_role_rows(targets));
}

void tab_context_menu(TabTargets const& targets, platform::InterfaceFonts const& fonts, DocumentHandle const& handle)
{
    ImGui::Dummy(ImVec2(MenuEntryButton::min_menu_width, 0));
    draw_rows(targets, fonts, handle, tab_menu_rows(targets, handle));
}

}
