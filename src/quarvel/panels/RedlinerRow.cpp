#include "quarvel/panels/RedlinerRow.h"

#include "document/Backup.h"
#include "document/Redline.h"
#include "platform/Dialogs.h"
#include "platform/Icon.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/MenuEntry.h"
#include "stdx/Quoted.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

constexpr float note_icon_points = 12;

// The note glyph at half opacity.
stdx::Color row_icon_color(bool read_only)
{
    return half_opacity(read_only ? Palette::red : Palette::accent);
}

}

stdx::ErrorOr<RevertOutcome> revert_document(document::DocumentHandle const& handle, FrameCommands& commands, RevertOptions const& options)
{
    auto document = handle.write();
    // A locked document or a PDF holds no model of its own to go back to.
    if (!document->history || document->locked || document->is_pdf)
        return RevertOutcome::NothingRestored;

    // Whether the file still holds the base: then the reverted document matches it.
    bool const file_holds_base = document->history->base_is_saved();
    // The new history starts from the same base, which never changes.
    document::BaseModel base = document->history->shared_base();
    docx::Docx model = base.copy();
    document->history.emplace(std::move(base));
    document->restore({ std::move(model), cursor::EditTarget::caret(cursor::Cursor::start_of(cursor::Story::body())) });
    document->needs_redraw = true;

    auto keep_unsaved = [&] {
        if (!file_holds_base)
            document->history->mark_unsaved();
    };
    if (document->save_refusal()) {
        keep_unsaved();
        return RevertOutcome::NotWritable;
    }
    auto backed = options.backup ? options.backup(*document->path) : document::backup_document(*document->path);
    if (backed.is_error()) {
        keep_unsaved();
        return stdx::Report("the file could not be backed up, so the reverted document was not saved", backed.release_error());
    }
    auto saved = document->save(options.save);
    if (saved.is_error()) {
        keep_unsaved();
        return saved.release_error();
    }
    switch (saved.value()) {
    case document::SaveOutcome::Saved:
        return RevertOutcome::Written;
    case document::SaveOutcome::NeedsSaveAs:
        keep_unsaved();
        return RevertOutcome::NotWritable;
    case document::SaveOutcome::ChangedOnDisk:
        // Somebody else's version is on disk: never written over without the user's word.
        document->history->mark_unsaved();
        commands.push(command::SaveDocument { handle });
        return RevertOutcome::ChangedOnDisk;
    }
    return RevertOutcome::NotWritable;
}

bool redliner_document_row(document::OpenDocument const& document, bool focused, platform::InterfaceFonts const& fonts)
{
    auto glyph = platform::icon_text(platform::Icon::Note);
    ImGui::PushFont(fonts.font(note_icon_points));
    ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(row_icon_color(document.read_only)));
    ImGui::TextUnformatted(glyph.c_str());
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::SameLine();
    // The name is drawn over an unlabelled selectable, so that a "##" in it shows as typed.
    auto const& name = document.file_name;
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    float const width = ImGui::CalcTextSize(name.data(), name.data() + name.size()).x;
    bool const pressed = ImGui::Selectable("##redliner_row", focused, 0, ImVec2(width, 0));
    platform::ItemRects::record_last_item({ "redliner ", name });
    ImGui::GetWindowDrawList()->AddText(origin, ImGui::GetColorU32(ImGuiCol_Text), name.data(), name.data() + name.size());
    return pressed;
}

void redline_to_the_right(PanelTargets const& targets, document::DocumentHandle const& handle)
{
    targets.redlines.start(handle, handle, targets.blackline, RedlineWork::Place::Right, targets.errors);
    // A worker that ran in place (tests) built it already: shown in this frame.
    targets.redlines.open_built(targets.documents, targets.commands, targets.errors);
}

void revert_and_report(PanelTargets const& targets, document::DocumentHandle const& handle)
{
    auto reverted = revert_document(handle, targets.commands);
    if (!reverted.is_error())
        return;
    std::string file;
    {
        auto document = handle.read();
        file = document->path.value_or(document->file_name);
    }
    targets.errors.push_back(could_not_save(file, reverted.error().chain()));
}

void redlining_context_menu(PanelTargets const& targets, document::DocumentHandle const& handle, platform::InterfaceFonts const& fonts)
{
    MenuEntry redline { .label = tr("menus.context.redlining.redline"), .icon_color = Palette::grey };
    if (menu_entry(redline, fonts))
        redline_to_the_right(targets, handle);

    MenuEntry revert { .label = tr("menus.context.redlining.revert"), .icon_color = Palette::grey, .icon = platform::Icon::Revert };
    if (menu_entry(revert, fonts)) {
        // The answer comes in a later frame; a document closed meanwhile is left alone.
        auto weak = handle.weak();
        targets.dialogs.confirm(std::string(tr("menus.context.redlining.revert")), std::string(tr("dialogs.redline.revert.description")),
            [targets, weak](bool ok) {
                auto document = weak.lock();
                if (ok && !document.is_null())
                    revert_and_report(targets, document);
            });
    }
}

}
