/*
 * Decides which rows the Edit menu and the canvas context menu hold, draws them and carries out
 * the one clicked. The content functions turn plain facts into rows, menu_entry_of gives a row its
 * label, icon and shortcut, show_rows draws the rows and returns the clicked action, and
 * perform_menu_action does it. Document edits are queued on the editor, while a hyperlink dialog
 * to open or a clipboard error goes back to the caller in MenuOutcome. The context menu is drawn
 * under a read guard, which has to end before the action runs.
 */
#include "quarvel/uis/bars/EditMenu.h"

#include "cursor/ElementText.h"
#include "cursor/ops/Hyperlinks.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "docx/core/PartReader.h"
#include "docx/elements/fields/Hyperlink.h"
#include "html/Clipboard.h"
#include "platform/Pasteboard.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Palette.h"
#include "quarvel/Commands.h"
#include "quarvel/uis/bars/MenuEntry.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

using cursor::EditOp;
using platform::Icon;
using platform::KeyboardShortcut;
namespace edit = cursor::edit;

constexpr stdx::Color highlight_yellow { 255, 255, 31, 255 };

MenuEntry entry(std::string_view key, std::optional<Icon> icon, stdx::Color color, std::optional<KeyboardShortcut> shortcut)
{
    return MenuEntry { .label = tr(key), .icon_color = color, .shortcut = shortcut, .icon = icon };
}

// The run properties of a yellow highlight, toggled over the selection.
docx::RPr yellow_highlight()
{
    docx::RPr properties;
    properties.children.push_back(docx::parse_fixed_element("<w:highlight w:val=\"yellow\"/>"));
    return properties;
}

std::optional<document::DocumentHandle> focused_of(EditMenuTargets const& targets)
{
    return targets.documents.focused();
}

// A cut is this copy followed by a queued delete. When the copy fails, its message goes to the
// outcome and nothing is deleted, so the text is not lost.
void copy(document::DocumentHandle const& handle, platform::Pasteboard& pasteboard, MenuOutcome& outcome, bool then_delete, document::Editor& editor)
{
    auto copied = document::copy_selection(handle, pasteboard);
    if (copied.is_error()) {
        outcome.clipboard_error = copied.error().message();
        return;
    }
    // A cut deletes only what went to the clipboard: without a selection nothing.
    if (then_delete && copied.value() == document::CopyOutcome::Copied)
        editor.queue_operation(handle, EditOp(edit::DeleteForward {}));
}

// The hyperlink dialog's address and text for the link at the caret; nothing when the link's
// relationship is missing.
std::optional<MenuOutcome::HyperlinkDialog> hyperlink_dialog(document::OpenDocument const& document)
{
    // Each lookup gives nothing once an earlier one has failed, so the single test at the end
    // covers a caret off any link, a link without a relationship id and an id that the story's
    // relationships do not hold.
    auto const* link = cursor::hyperlink_at(document.docx, document.cursor);
    auto const* hyperlink = link ? link->as<docx::Hyperlink>() : nullptr;
    auto id = hyperlink ? hyperlink->relationship_id() : std::nullopt;
    auto const* relationships = id ? cursor::story_relationships(document.docx, document.cursor) : nullptr;
    auto const* relationship = relationships ? relationships->find(*id) : nullptr;
    if (!relationship)
        return std::nullopt;
    return MenuOutcome::HyperlinkDialog { relationship->target, cursor::element_text(*link) };
}

}

// The switch has no default: a new action needs a case here and in perform_menu_action, and one in
// show_rows too if it is not drawn as an ordinary entry.
MenuEntry menu_entry_of(MenuItem const& row)
{
    auto const grey = Palette::grey;
    MenuEntry result;
    switch (row.action) {
    // show_rows deals with these rows before it would ask for an entry, so theirs stays at its
    // defaults.
    case MenuAction::Separator:
    case MenuAction::FormatEntries:
    case MenuAction::InsertEntries:
        break;
    case MenuAction::Highlight:
        result = entry("rpr.highlight", Icon::Highlight, highlight_yellow, std::nullopt);
        break;
    case MenuAction::Cut:
        result = entry("menus.edit.cut", Icon::Cut, grey, command_chord(CommandId::cut));
        break;
    case MenuAction::Copy:
        result = entry("menus.edit.copy", Icon::Copy, grey, command_chord(CommandId::copy));
        break;
    case MenuAction::Paste:
        result = entry("menus.edit.paste", Icon::Paste, grey, command_chord(CommandId::paste));
        break;
    case MenuAction::PasteFormattedText:
        result = entry("menus.edit.paste_formatted_text", std::nullopt, grey, command_chord(CommandId::paste_formatted_text));
        break;
    case MenuAction::CopyFormatting:
        result = entry("menus.edit.copy_formatting", std::nullopt, grey, command_chord(CommandId::copy_formatting));
        break;
    case MenuAction::PasteFormatting:
        result = entry("menus.edit.paste_formatting", Icon::FormatPaint, grey, command_chord(CommandId::paste_formatting));
        break;
    case MenuAction::SetAsOriginal:
        result = entry("menus.document.set_as_original", std::nullopt, grey, command_chord(CommandId::set_as_original));
        break;
    case MenuAction::RedlineAsModified:
        result = entry("menus.document.redline_as_modified", std::nullopt, grey, command_chord(CommandId::redline_as_modified));
        break;
    case MenuAction::DeleteComment:
        result = entry("menus.context.canvas.delete_comment", std::nullopt, grey, command_chord(CommandId::delete_comment));
        break;
    case MenuAction::EditHyperlink:
        result = entry("modals.hyperlink.edit_hyperlink", std::nullopt, grey, std::nullopt);
        break;
    case MenuAction::RemoveHyperlink:
        result = entry("menus.context.canvas.remove_hyperlink", Icon::Close, Palette::red, std::nullopt);
        break;
    case MenuAction::DeleteTable:
        result = entry("menus.context.canvas.delete_table", Icon::Close, Palette::red, std::nullopt);
        break;
    case MenuAction::DeleteRow:
        result = entry("menus.context.canvas.delete_row", std::nullopt, grey, std::nullopt);
        break;
    }
    // Set last, because the cases above replace the whole entry and would overwrite it.
    result.enabled = row.enabled;
    return result;
}

// A missing document only disables rows, while a clipboard without HTML removes one. With neither,
// the menu still has six rows: three clipboard rows, a separator and two formatting rows.
std::vector<MenuItem> edit_menu_content(bool has_document, bool clipboard_offers_html)
{
    std::vector<MenuItem> rows {
        { MenuAction::Cut, has_document },
        { MenuAction::Copy, has_document },
        { MenuAction::Paste, has_document },
    };
    if (clipboard_offers_html)
        rows.push_back({ MenuAction::PasteFormattedText, has_document });
    rows.push_back({ MenuAction::Separator });
    rows.push_back({ MenuAction::CopyFormatting, has_document });
    rows.push_back({ MenuAction::PasteFormatting, has_document });
    return rows;
}

// Gathers what the document itself can tell. The facts about focus, clipboard and comparison texts
// keep their defaults here, and canvas_context_menu fills them in.
ContextMenuFacts context_menu_facts(document::OpenDocument const& document)
{
    ContextMenuFacts facts;
    facts.is_pdf = document.is_pdf;
    facts.selection_active = document.selection.active;
    auto const& caret = document.cursor;
    facts.caret_in_comment = caret.container.kind == rendering::StoryKind::Comment;
    // For a PDF the link and table facts stay at their defaults, and its docx member is not
    // consulted.
    if (document.is_pdf)
        return facts;
    auto const* link = cursor::hyperlink_at(document.docx, caret);
    if (link) {
        // The id is copied into a string of its own, so the facts do not point into the document.
        // A link without an id leaves the fact empty, and the menu then offers no link rows.
        if (auto const* hyperlink = link->as<docx::Hyperlink>(); hyperlink && hyperlink->relationship_id())
            facts.hyperlink_relationship = std::string(*hyperlink->relationship_id());
    }
    // The element at the caret is the link it is on, whose parent is the paragraph; else the
    // paragraph, whose parent may be a table cell.
    if (!link && caret.path.depth >= 1) {
        auto const* story = cursor::story_elements(caret, document.docx);
        auto parent = caret.path;
        // Dropping the last step turns the caret's path into that of the element around it. Only
        // this direct parent is tested, and a missing story or element counts as not in a cell.
        parent.pop();
        auto const* above = story ? cursor::element_at_path(*story, parent) : nullptr;
        facts.in_table_cell = above && above->is(docx::Kind::Tc);
    }
    return facts;
}

// Works from the facts alone, without touching a document. Two documents may be involved:
// has_focused and focused_is_pdf describe the focused one, while is_pdf and the selection, caret,
// link and table facts describe the one the menu was opened on.
std::vector<MenuItem> context_menu_content(ContextMenuFacts const& facts)
{
    std::vector<MenuItem> rows;
    auto separator = [&] { rows.push_back({ MenuAction::Separator }); };
    // Without a focused document the row is left out; with a focused PDF it is shown but disabled.
    if (facts.has_focused)
        rows.push_back({ MenuAction::Highlight, !facts.focused_is_pdf });
    separator();
    auto edit_rows = edit_menu_content(facts.has_focused, facts.clipboard_offers_html);
    rows.insert(rows.end(), edit_rows.begin(), edit_rows.end());
    if (!facts.is_pdf) {
        separator();
        rows.push_back({ MenuAction::FormatEntries });
        separator();
        rows.push_back({ MenuAction::InsertEntries });
    }
    if (facts.selection_active || (facts.has_original_text && facts.has_modified_text))
        separator();
    if (facts.selection_active) {
        rows.push_back({ MenuAction::SetAsOriginal });
        // Enabled only once an original text is stored: the user selects the first text and sets
        // it as original, then selects the second and picks this row.
        rows.push_back({ MenuAction::RedlineAsModified, facts.has_original_text });
    }
    if (facts.caret_in_comment) {
        separator();
        rows.push_back({ MenuAction::DeleteComment });
    }
    if (!facts.is_pdf) {
        if (facts.hyperlink_relationship) {
            separator();
            rows.push_back({ MenuAction::EditHyperlink });
            rows.push_back({ MenuAction::RemoveHyperlink });
        }
        if (facts.in_table_cell) {
            separator();
            rows.push_back({ MenuAction::DeleteTable });
            rows.push_back({ MenuAction::DeleteRow });
        }
    }
    return rows;
}

// Actions have one of two targets. Highlight, clipboard and formatting actions go to the focused
// document, asked for afresh here; comparison, comment, link and table actions go to `document`,
// the one the menu belongs to. When its target is absent, an action leaves the editor alone.
void perform_menu_action(MenuAction action, EditMenuTargets targets, std::optional<document::DocumentHandle> const& document, MenuOutcome& outcome)
{
    auto& editor = targets.editor;
    auto focused = focused_of(targets);
    auto queue = [&](EditOp op) {
        if (document)
            editor.queue_operation(*document, std::move(op));
    };
    // The read guard ends with this lambda, and the text leaves it as a string of its own. Without
    // a document the result is empty, which also empties the comparison text it is assigned to.
    auto selected_text = [&]() -> std::string {
        if (!document)
            return {};
        auto record = document->read();
        return record->canvas.selected_text(record->selection);
    };
    switch (action) {
    case MenuAction::Separator:
    case MenuAction::FormatEntries:
    case MenuAction::InsertEntries:
        break;
    case MenuAction::Highlight:
        if (focused)
            editor.queue_run_formatting(*focused, yellow_highlight());
        break;
    case MenuAction::Cut:
    case MenuAction::Copy:
        // Both actions share this call; only Cut asks for the delete afterwards.
        if (focused)
            copy(*focused, targets.pasteboard, outcome, action == MenuAction::Cut, editor);
        break;
    case MenuAction::Paste:
        // The last argument is the only difference between the two paste actions: false here, true
        // for formatted text.
        if (focused)
            editor.queue_paste(*focused, targets.pasteboard, false);
        break;
    case MenuAction::PasteFormattedText:
        if (focused)
            editor.queue_paste(*focused, targets.pasteboard, true);
        break;
    case MenuAction::CopyFormatting:
        if (focused)
            editor.refresh_formatting(*focused);
        break;
    case MenuAction::PasteFormatting:
        if (focused)
            editor.queue_formatting(*focused);
        break;
    case MenuAction::SetAsOriginal:
        targets.comparison.original = selected_text();
        break;
    case MenuAction::RedlineAsModified:
        // CompareTexts is pushed without any text of its own, so the modified text is stored
        // first.
        targets.comparison.modified = selected_text();
        targets.commands.push(command::CompareTexts {});
        break;
    case MenuAction::DeleteComment:
        queue(EditOp(edit::DeleteComment {}));
        break;
    case MenuAction::EditHyperlink:
        // The guard is a temporary that lives until the end of this statement, so the pointers
        // that hyperlink_dialog follows into the document stay covered while it runs. The dialog
        // stays empty when no link is found.
        if (document)
            outcome.hyperlink_dialog = hyperlink_dialog(*document->read());
        break;
    case MenuAction::RemoveHyperlink:
        queue(EditOp(edit::RemoveHyperlink {}));
        break;
    case MenuAction::DeleteTable:
        queue(EditOp(edit::DeleteTable {}));
        break;
    case MenuAction::DeleteRow:
        queue(EditOp(edit::DeleteTableRow {}));
        break;
    }
}

namespace {

// Draws rows; the clicked one is returned, to be carried out once no lock is held.
std::optional<MenuAction> show_rows(std::span<MenuItem const> rows, platform::InterfaceFonts const& fonts, ContextMenuHooks const* hooks, HeldDocument const* held)
{
    std::optional<MenuAction> clicked;
    for (auto const& row : rows) {
        switch (row.action) {
        case MenuAction::Separator:
            menu_separator();
            continue;
        case MenuAction::FormatEntries:
            if (hooks && hooks->format_entries && held)
                hooks->format_entries(*held);
            continue;
        case MenuAction::InsertEntries:
            if (hooks && hooks->insert_entries && held)
                hooks->insert_entries(*held);
            continue;
        default:
            break;
        }
        // A click is only noted and the loop goes on, so the remaining rows are still drawn in
        // this frame.
        if (menu_entry(menu_entry_of(row), fonts))
            clicked = row.action;
    }
    return clicked;
}

}

// The focused document serves as the menu's own document too, so both kinds of target in
// perform_menu_action start from the same handle.
void edit_menu_items(EditMenuTargets targets, platform::InterfaceFonts const& fonts, MenuOutcome& outcome)
{
    auto focused = targets.documents.focused();
    auto rows = edit_menu_content(focused.has_value(), html::clipboard_offers_html(targets.pasteboard));
    if (auto clicked = show_rows(rows, fonts, nullptr, nullptr))
        perform_menu_action(*clicked, targets, focused, outcome);
}

void canvas_context_menu(EditMenuTargets targets, document::DocumentHandle const& document, platform::InterfaceFonts const& fonts, ContextMenuHooks const& hooks,
    MenuOutcome& outcome)
{
    // Declared outside the block so that the choice outlives the guard.
    std::optional<MenuAction> clicked;
    {
        // Held through the drawing as well, because `held` is made from it and passed to the
        // hooks.
        auto guard = document.read();
        ContextMenuFacts facts = context_menu_facts(*guard);
        if (auto focused = targets.documents.focused()) {
            facts.has_focused = true;
            // When the focused document is the one already being read, its guard is used again
            // instead of taking a second one on the same document. Another document is read only
            // for the length of this expression.
            facts.focused_is_pdf = *focused == document ? guard->is_pdf : focused->read()->is_pdf;
        }
        facts.clipboard_offers_html = html::clipboard_offers_html(targets.pasteboard);
        facts.has_original_text = !targets.comparison.original.empty();
        facts.has_modified_text = !targets.comparison.modified.empty();
        // An item without height that gives the menu its least width. The window adds its padding
        // on both sides, so that is taken off twice: a least width of 200 with a padding of 8 asks
        // for 184.
        ImGui::Dummy(ImVec2(MenuEntryButton::min_menu_width - 2 * ImGui::GetStyle().WindowPadding.x, 0));
        HeldDocument held { document, *guard };
        clicked = show_rows(context_menu_content(facts), fonts, &hooks, &held);
    }
    // The guard has ended with the block above, which matters because the action may read the same
    // document again or queue an edit to it.
    if (clicked)
        perform_menu_action(*clicked, targets, document, outcome);
}

}
