/*
 * Draws the context menu of a library document and carries out what was chosen in it. Drawing and
 * doing are kept apart: library_document_menu leaves its choice in LibraryClicks, and
 * perform_library_clicks acts on that record afterwards, along with the panel's other clicks. The
 * link sub-menu writes to the pasteboard while it is still being drawn. Deleting passes through
 * two questions, each continuing in a callback, before the file is touched. After a document is
 * opened, closed, renamed or moved by a command here, store_panes records the panes again, so that
 * they match the documents.
 */
#include "quarvel/panels/LibraryMenu.h"

#include "document/Backup.h"
#include "document/LibraryActions.h"
#include "html/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/Pasteboard.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/DocumentLink.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/MenuEntry.h"
#include "quarvel/uis/bars/TabMenu.h"
#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"
#include "xml/Escape.h"

#include <algorithm>
#include <cstdio>
#include <imgui.h>

namespace quarvel::app {

namespace {

using platform::Icon;

bool row(platform::InterfaceFonts const& fonts, std::string_view key, std::optional<Icon> icon, bool enabled = true, stdx::Color color = Palette::grey)
{
    return menu_entry({ .label = tr(key), .icon_color = color, .icon = icon, .enabled = enabled }, fonts);
}

// The failure shown in the status bar, and for Duplicate and Paste on standard output too.
void report(PanelTargets const& targets, bool printed, std::string const& message)
{
    if (printed) {
        std::fputs(stdx::concat({ message, "\n" }).c_str(), stdout);
        // Flushed at once, since standard output may be buffered when it goes to a pipe or a file.
        std::fflush(stdout);
    }
    targets.errors.push_back(message);
}

void delete_confirmed(PanelTargets const& targets, document::DocumentHandle const& handle)
{
    // The path is copied and the backup location worked out before the deletion, because the
    // notice below names both after the document has been deleted.
    std::optional<std::string> path = handle.read()->path;
    auto backup = path ? document::backup_location(*path) : std::nullopt;
    // The callback lets the deletion close the document's tab itself, so this code has no close of
    // its own to place before or after it.
    auto deleted = document::delete_document(targets.documents.library, handle, document::default_backup(), [&](document::DocumentHandle const& closing) { targets.documents.close_if_open(closing); });
    if (deleted.is_error()) {
        std::string const message = stdx::concat({ tr("errors.library.delete"), ": ", deleted.error().chain() });
        report(targets, false, message);
        targets.dialogs.show_message(std::string(tr("dialogs.document.delete.title")), stdx::concat({ message, "\n", tr("errors.library.nothing_deleted") }));
        return;
    }
    // Its tab closed with it: the next start does not look for the file.
    targets.actions.store_panes();
    // `backup` is only ever set from a present `path`, so testing it alone also covers the
    // dereference of `path`.
    if (backup)
        targets.actions.notify(stdx::concat({ tr("info.library.deleted"), ": ", stdx::quoted(*path), ". ", tr("info.library.backup_kept_at"), ": ", stdx::quoted(*backup) }));
    // This `path` is the one the deletion returned and hides the copy taken above; without one,
    // the stored list of files and the settings stay as they are.
    if (auto const& path = *deleted) {
        auto& files = targets.storage.files;
        // Entries are matched with paths_equal instead of by their text, and the first match is
        // the one removed.
        auto found = std::find_if(files.begin(), files.end(), [&](std::string const& file) { return stdx::paths_equal(file, *path); });
        if (found != files.end())
            files.erase(found);
        targets.settings.write(targets.storage);
    }
}

// Unsaved edits are asked about first (saved, they go into the backup with the file), then the
// deletion itself, which says where the backup copy goes.
void ask_before_deleting(PanelTargets const& targets, document::DocumentHandle const& handle)
{
    // Holds this document or stays empty, so the question never concerns other documents with
    // unsaved edits.
    std::vector<document::DocumentHandle> unsaved;
    if (handle.read()->has_unsaved_changes())
        unsaved.push_back(handle);
    // Both callbacks capture by value: an answer may come after this function has returned, when
    // its reference parameters can no longer be relied on. The handle copy keeps naming the same
    // document through both questions.
    targets.actions.after_unsaved_question(std::string(tr("dialogs.document.delete.title")), std::move(unsaved), [targets, handle] {
        std::string description(tr("dialogs.document.delete.description"));
        // Read inside the callback, so the path is the one the document has after the first
        // question. The text names the folder around the backup location, or the location itself
        // if it has no parent.
        if (auto folder = document::backup_location(handle.read()->path.value_or(std::string())))
            description += stdx::concat({ "\n", tr("info.library.backup_kept_in"), ": ", stdx::quoted(stdx::parent_path(*folder).value_or(*folder)) });
        targets.dialogs.confirm(std::string(tr("dialogs.document.delete.title")), std::move(description), [targets, handle](bool confirmed) {
            if (confirmed)
                delete_confirmed(targets, handle);
        });
    });
}

}

std::string document_link_html(std::string_view path)
{
    std::string html = "<a href=\"";
    // The attribute takes the encoded link and the anchor's text takes the path as it is. Both are
    // escaped, so an ampersand or angle bracket in a file name stays text and does not become
    // markup.
    xml::append_escaped_text(html, DocumentLink::encode(path));
    html += "\">";
    xml::append_escaped_text(html, path);
    html += "</a>";
    return html;
}

void get_link_menu(platform::InterfaceFonts const& fonts, platform::Pasteboard& pasteboard, document::DocumentHandle const& handle)
{
    // Held while the row and its sub-menu are drawn.
    auto record = handle.read();
    // A document without a path has nothing to link to, so the row is left out instead of being
    // shown disabled.
    if (!record->path)
        return;
    MenuEntry entry { .label = tr("menus.document.get_link"), .icon_color = Palette::accent, .icon = Icon::AddLink };
    auto layout = MenuEntryButton::layout(entry, fonts, 0);
    // Taken before BeginMenu moves the cursor: the recorded rectangle and the atoms painted at the
    // end both start from here.
    ImVec2 origin = ImGui::GetCursorScreenPos();
    // The rectangle covers the whole clickable row and not just its content: with 220 available
    // and a layout 180 wide, it is 220 wide.
    platform::ItemRects::record(entry.label, { origin.x, origin.y, origin.x + std::max(ImGui::GetContentRegionAvail().x, layout.width), origin.y + layout.height });
    ImGui::PushFont(fonts.font(MenuEntryButton::icon_size));
    // The row's font is popped in the menu's own window, once the sub-menu's window has ended:
    // a font popped inside the sub-menu would take the texture off that window's draw list.
    if (ImGui::BeginMenu("##get_link")) {
        ImGui::PushFont(fonts.font(platform::TextStyle::Body));
        std::string const link = DocumentLink::encode(*record->path);
        bool const clicked = ImGui::Button(link.c_str());
        // Must directly follow the button, since it records whichever item was submitted last.
        platform::ItemRects::record_last_item(link);
        if (clicked) {
            // A clipboard that does not take it changes nothing here.
            (void)html::clipboard_write(pasteboard, document_link_html(*record->path), link);
            ImGui::CloseCurrentPopup();
        }
        ImGui::PopFont();
        ImGui::EndMenu();
    }
    ImGui::PopFont();
    MenuEntryButton::paint_atoms(entry, fonts, origin.x, origin.y, layout);
}

void library_document_menu(PanelTargets const& targets, platform::InterfaceFonts const& fonts, document::DocumentHandle const& handle, LibraryClicks& clicks)
{
    // An invisible item that holds the menu open to its minimum width. The window adds its padding
    // on both sides, so that is taken off first: a minimum of 200 with a padding of 8 needs an
    // item 184 wide.
    ImGui::Dummy(ImVec2(MenuEntryButton::min_menu_width - 2 * ImGui::GetStyle().WindowPadding.x, 0));
    auto const& manager = targets.documents;
    auto const tabs = manager.documents();
    // Decides which rows are enabled: the two Open rows need a document without a tab, Close needs
    // one with a tab, so they are never enabled together.
    bool const has_tab = std::find(tabs.begin(), tabs.end(), handle) != tabs.end();
    // Opening to the side needs something to be beside, so the row stays disabled while the first
    // pane is missing or has no tabs.
    bool const first_pane_has_tabs = !manager.panes.empty() && !manager.panes.front().tabs.empty();
    // There is a single slot for the command; the handle is stored with it because the menu is
    // gone by the time it is carried out.
    auto choose = [&](LibraryCommand command) { clicks.command = std::pair(command, handle); };

    if (row(fonts, "menus.context.library.open", Icon::FileOpen, !has_tab))
        choose(LibraryCommand::Open);
    if (row(fonts, "menus.context.library.open_to_the_side", std::nullopt, !has_tab && first_pane_has_tabs))
        choose(LibraryCommand::OpenToTheSide);
    if (row(fonts, "menus.context.library.close", Icon::Close, has_tab))
        choose(LibraryCommand::Close);
    menu_separator();
    if (row(fonts, "menus.document.duplicate", Icon::Library))
        choose(LibraryCommand::Duplicate);
    if (row(fonts, "menus.document.cut", Icon::Cut))
        choose(LibraryCommand::Cut);
    if (row(fonts, "menus.document.copy", Icon::Copy))
        choose(LibraryCommand::Copy);
    if (row(fonts, "menus.document.paste", Icon::Paste, manager.library.clipboard.has_value()))
        choose(LibraryCommand::Paste);
    menu_separator();
    get_link_menu(fonts, targets.pasteboard, handle);
    if (row(fonts, "menus.document.copy_path", std::nullopt))
        choose(LibraryCommand::CopyPath);
    // A document that may be edited can take a side of the comparison.
    if (!handle.read()->read_only)
        document_role_menu(targets.tabs, fonts, handle);
    menu_separator();
    if (row(fonts, "menus.document.rename", std::nullopt))
        choose(LibraryCommand::Rename);
    if (row(fonts, "menus.document.delete", Icon::Dangerous, true, Palette::red))
        choose(LibraryCommand::Delete);
}

void commit_library_rename(PanelTargets const& targets)
{
    auto& rename = targets.tools.library_rename;
    // A commit can arrive when no rename is under way; it then does nothing.
    if (!rename.renaming)
        return;
    // Copies the pair, so the handle and name do not depend on `renaming` staying set.
    auto [handle, name] = *rename.renaming;
    auto result = document::rename_document(targets.documents.library, handle, name, document::default_backup());
    using Outcome = document::RenameResult::Outcome;
    if (result.outcome == Outcome::Refused) {
        // The field stays, with the reason under it, for another name.
        rename.message = result.message;
        // The field is given the keyboard again, and `renaming` is left set so that it is drawn in
        // the next frame. Returning here also skips action_succeeded, which would answer the
        // refusal just reported.
        targets.commands.push(command::FocusLibraryRename {});
        targets.errors.push_back(stdx::concat({ tr("errors.library.rename"), ": ", result.message }));
        return;
    }
    // From here on the rename is over, whether it worked or the file system failed it; only a
    // refusal keeps the field.
    rename.end();
    if (result.outcome == Outcome::Failed) {
        report(targets, false, stdx::concat({ tr("errors.library.rename"), ": ", result.message }));
        return;
    }
    // A tab of the document is stored under its new name.
    if (result.outcome == Outcome::Renamed)
        targets.actions.store_panes();
    // The keys of the name went to the field, so the frame saw no action of the user's: a
    // refusal said before is answered.
    targets.actions.action_succeeded();
}

// Takes the clicks by value so that the strings can be moved out of them. folder_toggled is not
// looked at here: the panel applies it to the outline before this call.
void perform_library_clicks(PanelTargets const& targets, LibraryClicks clicks)
{
    auto& manager = targets.documents;
    // A running rename is settled before the command below. Otherwise a Rename chosen in the same
    // pass would set up its field only to have it committed or ended at once. Cancelling wins over
    // committing, so when Escape also takes the keyboard from the field, the typed name is still
    // dropped.
    if (clicks.cancel_rename) {
        targets.tools.library_rename.end();
    } else if (clicks.commit_rename) {
        commit_library_rename(targets);
    }
    if (clicks.focus) {
        manager.open_or_focus(*clicks.focus);
        targets.actions.store_panes();
    }
    if (clicks.load)
        targets.actions.open_library_file(std::move(*clicks.load));
    if (clicks.new_in_folder)
        targets.actions.new_document(std::move(clicks.new_in_folder));
    if (!clicks.command)
        return;

    LibraryCommand const command = clicks.command->first;
    document::DocumentHandle const handle = clicks.command->second;
    std::string_view const copy_text = tr("copy");
    switch (command) {
    case LibraryCommand::Open:
        manager.open_or_focus(handle);
        targets.actions.store_panes();
        break;
    case LibraryCommand::OpenToTheSide:
        manager.open_to_the_side(handle);
        targets.actions.store_panes();
        break;
    case LibraryCommand::Close:
        manager.close(handle, app::DocumentManager::FocusNext::Yes);
        targets.actions.store_panes();
        break;
    case LibraryCommand::Duplicate: {
        auto copied = document::duplicate_document(handle, copy_text);
        if (copied.is_error())
            report(targets, true, stdx::concat({ tr("errors.library.copy"), ": ", copied.error().chain() }));
        break;
    }
    case LibraryCommand::Cut:
    case LibraryCommand::Copy:
        document::put_on_clipboard(manager.library, handle, command == LibraryCommand::Cut);
        break;
    case LibraryCommand::Paste: {
        auto pasted = document::paste_file(manager.library, manager.unique_documents(), handle, copy_text, document::default_backup());
        if (pasted.is_error())
            report(targets, true, stdx::concat({ tr("errors.library.paste"), ": ", pasted.error().chain() }));
        else if (manager.library.cut)
            // A document moved while open is stored in its tab under its new path.
            targets.actions.store_panes();
        break;
    }
    case LibraryCommand::CopyPath: {
        // The path is copied out first, so the record is not held during the write. A document
        // without a path leaves the pasteboard alone, and a failed write is not reported.
        auto path = handle.read()->path;
        if (path)
            (void)targets.pasteboard.write(*path, std::nullopt);
        break;
    }
    case LibraryCommand::Rename:
        // The field starts with the current file name, and the message of an earlier refusal is
        // cleared below so that it does not appear under the new field.
        targets.tools.library_rename.renaming = std::pair(handle, handle.read()->file_name);
        // The panel discards this command in a pass that did not draw the field, but it does so
        // before calling here, so the command is still queued for the next frame.
        targets.commands.push(command::FocusLibraryRename {});
        targets.tools.library_rename.message.reset();
        break;
    case LibraryCommand::Delete:
        // Returns without waiting for an answer; the deletion follows from the callbacks if it is
        // confirmed.
        ask_before_deleting(targets, handle);
        break;
    }
}

}
