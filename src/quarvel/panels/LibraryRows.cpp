/*
 * Draws the rows of a library list with ImGui: a status glyph or spinner, then a clickable name
 * with a badge, or a text field while the document is being renamed. The row functions turn
 * document state into a DocumentStatus, from which glyph, colour and badge follow; the badge then
 * sets how much width the name gets before it is cut. Clicks on a row and the end of a rename are
 * written into LibraryClicks instead of being acted on here.
 */
#include "quarvel/panels/LibraryRows.h"

#include "platform/Controls.h"
#include "platform/Icon.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/Spinner.h"
#include "quarvel/panels/LibraryMenu.h"
#include "stdx/Paths.h"

#include <array>
#include <cmath>
#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

constexpr float name_margin = 10;
constexpr float modified_badge_room = 14;
constexpr float ocr_badge_room = 39;
constexpr float status_icon_points = 12;
constexpr float spinner_points = 12.5f;
constexpr float rename_field_margin = 25;
// Longer than any name the file system takes, so an over-long name can be typed and refused.
constexpr size_t rename_buffer_size = 1024;
constexpr std::string_view ellipsis = "\xE2\x80\xA6";

void status_label(platform::InterfaceFonts const& fonts, DocumentStatus status, bool locked)
{
    auto icon = status_icon(status, locked);
    if (!icon) {
        spinner(spinner_points, ImGui::GetColorU32(ImGuiCol_Text));
        return;
    }
    ImGui::PushFont(fonts.font(status_icon_points));
    ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(half_opacity(icon->color)));
    ImGui::TextUnformatted(icon->glyph.data(), icon->glyph.data() + icon->glyph.size());
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// The rename field in place of the row's button.
void rename_field(PanelTargets const& targets, document::LibraryDocumentView const& view, std::string_view typed, LibraryClicks& clicks)
{
    auto& rename = targets.tools.library_rename;
    clicks.rename_field_shown = true;
    std::array<char, rename_buffer_size> buffer {};
    // At most 1023 bytes are copied into the zeroed buffer, so a terminating zero remains even
    // when the typed text is longer.
    std::memcpy(buffer.data(), typed.data(), std::min(typed.size(), buffer.size() - 1));

    ImGui::BeginGroup();
    if (targets.commands.take_any<command::FocusLibraryRename>())
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - rename_field_margin, 1.0f));
    (void)platform::text_field("##library_rename", buffer);
    // Both queries refer to the last submitted item, so they must stay directly after the field;
    // the message drawn below would take its place.
    rename.has_focus = ImGui::IsItemActive();
    bool const lost_focus = ImGui::IsItemDeactivated();
    if (rename.message) {
        ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::red));
        ImGui::TextWrapped("%s", rename.message->c_str());
        ImGui::PopStyleColor();
    }
    ImGui::EndGroup();

    // The text survives to the next frame, and to the commit.
    rename.renaming = std::pair(view.document, std::string(buffer.data()));
    if (!lost_focus)
        return;
    // Losing focus ends the rename: Escape cancels it, while Enter or a click elsewhere commits
    // the text stored above.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        clicks.cancel_rename = true;
    else
        clicks.commit_rename = true;
}

}

DocumentStatus document_status(document::LibraryDocumentKind kind)
{
    switch (kind.state) {
    case document::LibraryDocumentState::Recognizing:
        return DocumentStatus::OcrRunning;
    case document::LibraryDocumentState::ReadOnly:
        return DocumentStatus::ReadOnly;
    case document::LibraryDocumentState::Editable:
        return DocumentStatus::Editable;
    }
    return DocumentStatus::Editable;
}

std::string_view row_badge(bool modified, DocumentStatus status)
{
    // Edits win over recognition, so a modified document shows "M" even while its text recognition
    // runs; the spinner still tells about the latter.
    if (modified)
        return "M";
    if (status == DocumentStatus::OcrRunning)
        return "OCR";
    return {};
}

stdx::Color badge_color(stdx::Color color)
{
    return half_opacity(color);
}

// With 200 available the name gets 190 without a badge, 176 beside "M" and 151 beside "OCR"; with
// 30 available and "OCR" the sum is -19 and becomes 0. The literals must match what row_badge
// returns, or no room is kept for the badge.
float row_name_width(float available, std::string_view badge)
{
    float width = available - name_margin;
    if (badge == "M")
        width -= modified_badge_room;
    else if (badge == "OCR")
        width -= ocr_badge_room;
    return std::max(width, 0.0f);
}

// Colour tells the access and the shape tells whether the document is locked. A file that is not
// open keeps the grey note whatever `locked` says.
std::optional<StatusIcon> status_icon(DocumentStatus status, bool locked)
{
    auto glyph = [&](stdx::Color color) {
        return StatusIcon { platform::icon_text(locked ? platform::Icon::Lock : platform::Icon::Note), color };
    };
    switch (status) {
    case DocumentStatus::OcrRunning:
        return std::nullopt;
    case DocumentStatus::ReadOnly:
        return glyph(Palette::red);
    case DocumentStatus::Editable:
        return glyph(Palette::accent);
    case DocumentStatus::NotOpen:
        return StatusIcon { platform::icon_text(platform::Icon::Note), Palette::grey };
    }
    return std::nullopt;
}

// Adds up character widths until the next one would leave no place for the ellipsis. At width 60,
// with an ellipsis of 8 and characters of 10, five fit into the 52 left. When the width is below
// the ellipsis's own, the room is negative and a text that is too wide becomes the ellipsis alone.
// It measures with the current ImGui font, so the caller first pushes the font it will draw with.
std::string elide_to_width(std::string_view text, float width)
{
    ImFont* font = ImGui::GetFont();
    float const size = ImGui::GetFontSize();
    char const* end = text.data() + text.size();
    if (font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), end).x <= width)
        return std::string(text);
    float const room = width - font->CalcTextSizeA(size, FLT_MAX, 0, ellipsis.data(), ellipsis.data() + ellipsis.size()).x;
    // Cut at any character (not only between words), never inside one.
    char const* cut = text.data();
    float used = 0;
    while (cut < end) {
        unsigned int c = 0;
        int length = ImTextCharFromUtf8(&c, cut, end);
        if (length <= 0)
            break;
        float advance = font->GetCharAdvance(static_cast<ImWchar>(c)) * size / font->FontSize;
        if (used + advance > room)
            break;
        used += advance;
        cut += length;
    }
    std::string elided(text.data(), cut);
    elided += ellipsis;
    return elided;
}

// The Selectable has no visible label; name and badge are drawn over it by hand, in two colours.
// The hidden label is the same for each row, so rows need different ImGui ID scopes around them.
// The Selectable is still the last ImGui item on return, and the callers rely on that for the
// tooltip and the context menu.
RowButton library_row_button(platform::InterfaceFonts const& fonts, stdx::Color text, std::string_view name, bool selected, bool modified, DocumentStatus status)
{
    auto const badge = row_badge(modified, status);
    float const available = ImGui::GetContentRegionAvail().x;
    ImGui::PushFont(fonts.font(platform::InterfaceFonts::body_size));
    // The font must be pushed before this, because the cut and the sizes below are measured with
    // it.
    std::string const shown = elide_to_width(name, row_name_width(available, badge));
    ImVec2 const name_size = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
    float const badge_width = badge.empty() ? 0 : ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(badge.data(), badge.data() + badge.size()).x;
    ImVec2 const padding = ImGui::GetStyle().FramePadding;
    ImVec2 const size(name_size.x + badge_width + 2 * padding.x, ImGui::GetFrameHeight());

    ImVec2 const origin = ImGui::GetCursorScreenPos();
    RowButton result;
    result.clicked = ImGui::Selectable("##library_row", selected, 0, ImVec2(size.x, size.y));
    platform::ItemRects::record_last_item({ "library ", name });
    if (ImGui::IsItemHovered())
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    auto* draw = ImGui::GetWindowDrawList();
    float const text_y = origin.y + (size.y - name_size.y) / 2;
    draw->AddText(ImVec2(origin.x + padding.x, text_y), platform::toolkit_color(text), shown.data(), shown.data() + shown.size());
    if (!badge.empty())
        draw->AddText(ImVec2(origin.x + padding.x + name_size.x + ImGui::GetStyle().ItemInnerSpacing.x, text_y), platform::toolkit_color(badge_color(text)), badge.data(), badge.data() + badge.size());
    ImGui::PopFont();
    return result;
}

void library_document_row(PanelTargets const& targets, platform::InterfaceFonts const& fonts, document::LibraryDocumentView const& view, LibraryClicks& clicks)
{
    auto const status = document_status(view.kind);
    status_label(fonts, status, view.kind.locked);
    ImGui::SameLine();
    if (auto typed = targets.tools.library_rename.text_for(view.document)) {
        rename_field(targets, view, *typed, clicks);
        return;
    }
    auto button = library_row_button(fonts, view.edited ? Palette::gold : Palette::white, view.file_name, targets.documents.is_focused(view.document), view.edited, status);
    if (button.clicked)
        clicks.focus = view.document;
    if (ImGui::BeginPopupContextItem("library_document_menu")) {
        library_document_menu(targets, fonts, view.document, clicks);
        ImGui::EndPopup();
    }
}

void library_file_row(platform::InterfaceFonts const& fonts, document::LibraryPendingView const& file, LibraryClicks& clicks)
{
    auto const kind = file.kind();
    auto const refusal = file.refusal();
    // Until the file has been described there is no kind, which gives NotOpen and the unlocked
    // grey note.
    auto const status = kind ? document_status(*kind) : DocumentStatus::NotOpen;
    status_label(fonts, status, kind && kind->locked);
    ImGui::SameLine();
    std::string_view const name = stdx::file_name_of(file.path).value_or(std::string_view());
    // A refused entry is greyed; pointing at it says why, and a click says it in the status bar.
    bool const clicked = library_row_button(fonts, refusal ? Palette::grey : Palette::white, name, false, false, status).clicked;
    // The text is a view that need not end in a zero, so its length is passed as the precision.
    if (refusal && ImGui::IsItemHovered())
        ImGui::SetTooltip("%.*s", static_cast<int>(refusal->size()), refusal->data());
    if (clicked)
        clicks.load = std::string(file.path);
}

}
