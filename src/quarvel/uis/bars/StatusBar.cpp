#include "quarvel/uis/bars/StatusBar.h"

#include "cursor/CursorFormatting.h"
#include "cursor/ModelValues.h"
#include "quarvel/DocumentManager.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/PanelLayout.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Frame.h"
#include "quarvel/Palette.h"
#include "document/Editor.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>
#include <limits>

namespace quarvel::app {

namespace status {

namespace {

constexpr stdx::Color notice_yellow = platform::opaque(0xFFFFE0);

std::string translated(std::string_view key)
{
    return std::string(tr(key));
}

// Right-aligned in a field of at least three characters.
std::string padded(std::string number)
{
    if (number.size() < 3)
        number.insert(0, 3 - number.size(), ' ');
    return number;
}

}

std::string zoom_label(float zoom)
{
    double percent = std::round(double(zoom) * 100);
    if (!std::isfinite(percent))
        percent = 0;
    return padded(std::to_string(static_cast<long long>(percent))) + "%";
}

uint64_t font_size_points(docx::RPr const* run)
{
    if (!run || !run->sz())
        return 0;
    auto value = run->sz()->val.value();
    return value ? uint64_t(value->value) / 2 : 0;
}

std::string font_size_label(uint64_t points)
{
    return padded(std::to_string(points)) + " pt";
}

std::string page_label(uint64_t pages)
{
    if (pages <= 1)
        return "1 " + translated("statistics.page");
    return std::to_string(pages) + " " + translated("statistics.pages");
}

platform::Icon alignment_icon(docx::ST_Jc jc)
{
    switch (jc) {
    case docx::ST_Jc::Center:
        return platform::Icon::AlignCenter;
    case docx::ST_Jc::Both:
        return platform::Icon::AlignJustify;
    case docx::ST_Jc::End:
    case docx::ST_Jc::Right:
        return platform::Icon::AlignRight;
    default:
        return platform::Icon::AlignLeft;
    }
}

}

namespace {

StatusItem separator()
{
    return { .kind = StatusItem::Kind::Separator };
}

StatusItem icon_item(platform::Icon icon, stdx::Color color, std::optional<std::string> tooltip = std::nullopt)
{
    return { .kind = StatusItem::Kind::Icon, .icon = icon, .color = color, .tooltip = std::move(tooltip) };
}

bool has_pages(document::OpenDocument const& document)
{
    return document.canvas.has_pages() || !document.pdf_data.textured_pages.empty();
}

void formatting_items(cursor::CursorFormatting const& formatting, std::vector<StatusItem>& items)
{
    if (formatting.paragraph && formatting.paragraph->jc()) {
        // A justification that does not read shows as the left one.
        auto jc = formatting.paragraph->jc()->val.value().value_or(docx::ST_Jc::Left);
        items.push_back(icon_item(status::alignment_icon(jc), Palette::accent));
        items.push_back(separator());
    }
    docx::RPr const* run = formatting.run ? &*formatting.run : nullptr;
    struct Indicator {
        platform::Icon icon;
        bool on;
        stdx::Color on_color;
        std::string_view key;
    };
    Indicator const indicators[] = {
        { platform::Icon::Bold, run && cursor::values::is_on(run->b()), Palette::accent, "rpr.bold" },
        { platform::Icon::Italic, run && cursor::values::is_on(run->i()), Palette::accent, "rpr.italic" },
        { platform::Icon::Strikethrough, run && cursor::values::is_on(run->strike()), Palette::gold, "rpr.strikethrough" },
        { platform::Icon::Underline, run && cursor::values::underlines(run->u()), Palette::accent, "rpr.underline" },
    };
    for (auto const& indicator : indicators)
        items.push_back(icon_item(indicator.icon, indicator.on ? indicator.on_color : Palette::grey, std::string(tr(indicator.key))));
    items.push_back(separator());
    // No size is shown where none is known.
    if (uint64_t const points = status::font_size_points(run)) {
        items.push_back({ .text = status::font_size_label(points), .tooltip = std::string(tr("rpr.font_size")) + ": " + std::to_string(points) + " " + std::string(tr("point")) });
        items.push_back(separator());
    }
}

void document_items(document::OpenDocument const& document, std::vector<StatusItem>& items)
{
    if (!has_pages(document))
        return;
    if (document.statistics) {
        items.push_back({ .text = status::page_label(document.statistics->pages) });
        items.push_back(separator());
        items.push_back({ .text = std::to_string(document.statistics->words) + " " + std::string(tr("statistics.words")) });
        items.push_back(separator());
    }
    if (document.read_only) {
        if (document.is_pdf)
            items.push_back({ .kind = StatusItem::Kind::Notice, .text = std::string(tr("info.readonly")) });
        else
            items.push_back({ .kind = StatusItem::Kind::Notice, .text = std::string(tr("info.compatibility_mode")), .tooltip = std::string(tr("info.compatibility_mode.on_hover")) });
    }
    items.push_back(separator());
}

// Draws a glyph of the icon font at `size` points as one hoverable item.
void icon_label(platform::InterfaceFonts const& fonts, platform::Icon icon, stdx::Color color, ImGuiID id)
{
    ImFont* font = fonts.font(StatusBar::icon_size);
    std::string const text = platform::icon_text(icon);
    ImVec2 const size = platform::text_size(font, StatusBar::icon_size, text);
    ImVec2 const at = ImGui::GetCursorScreenPos();
    // Centred on the row's text line.
    float const lift = (ImGui::GetTextLineHeight() - size.y) / 2;
    ImRect const box(at, ImVec2(at.x + size.x, at.y + std::max(size.y, ImGui::GetTextLineHeight())));
    ImGui::ItemSize(box);
    if (!ImGui::ItemAdd(box, id))
        return;
    ImGui::GetWindowDrawList()->AddText(font, StatusBar::icon_size, ImVec2(at.x, at.y + lift), platform::toolkit_color(color), text.c_str());
}

void tooltip(std::optional<std::string> const& text)
{
    if (text && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(text->c_str());
        ImGui::EndTooltip();
    }
}

}

std::vector<StatusItem> StatusBar::items(app::DocumentManager const& manager, cursor::CursorFormatting const& formatting, std::span<std::string const> errors, std::optional<std::string> const& notice)
{
    std::vector<StatusItem> items;
    if (auto focused = manager.focused()) {
        auto document = focused->read();
        items.push_back({ .text = status::zoom_label(document->zoom) });
        items.push_back(separator());
        // A PDF's text has no formatting to show.
        if (!document->is_pdf)
            formatting_items(formatting, items);
        document_items(*document, items);
    }
    if (!errors.empty())
        items.push_back({ .text = errors.back(), .color = Palette::red });
    else if (notice)
        items.push_back({ .text = *notice });
    return items;
}

namespace {

// A paste answered sooner says nothing while it waits.
constexpr auto progress_delay = std::chrono::milliseconds(300);

// "0.3 MB", "12.5 MB": megabytes with one decimal.
std::string megabytes(size_t bytes)
{
    uint64_t const tenths = (static_cast<uint64_t>(bytes) + 50'000) / 100'000;
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
    return std::string(digits, end) + "." + std::to_string(tenths % 10) + " MB";
}

}

std::optional<std::string> paste_progress_text(document::Editor const& editor, rendering::MonotonicTime now)
{
    if (auto const& applying = editor.applying_paste()) {
        if (now - applying->started < progress_delay)
            return std::nullopt;
        return std::string(tr("notices.paste.pasting")) + " (" + megabytes(applying->next) + " / " + megabytes(applying->size()) + ")";
    }
    auto const& paste = editor.waiting_paste();
    if (!paste || now - paste->started < progress_delay)
        return std::nullopt;
    std::string text(tr("notices.paste.reading"));
    if (size_t const received = paste->received(); received > 0)
        text += " (" + megabytes(received) + ")";
    return text;
}


void StatusBar::show_panel(StatusView const& view, Frame& frame)
{
    platform::PanelFrame panel { .margins = { .left = 5, .right = 5, .top = 0, .bottom = 0 }, .fill = platform::opaque(0x121212) };
    platform::PanelSize size { min_height, min_height, std::numeric_limits<float>::infinity(), platform::PanelResize::Fixed };
    view.panels.begin_panel("##status_bar", platform::PanelSide::Bottom, size, panel);
    show(view, frame);
    view.panels.end_panel();
}

void StatusBar::show(StatusView const& view, Frame& frame)
{
    auto unseen = view.unseen_errors;
    // A paste waiting for the clipboard, or going in, says so in place of the other messages,
    // with a Cancel button after it.
    auto const progress = paste_progress_text(view.editor, rendering::monotonic_now());
    if (progress)
        unseen = {};
    auto items = StatusBar::items(view.documents, view.editor.formatting, unseen, progress ? progress : view.notice);
    // A matter download in progress says how far it got.
    if (view.download)
        items.push_back({ .text = *view.download });
    if (items.empty())
        return;
    // One row, vertically centred in the bar.
    float const top = std::max(0.0f, (ImGui::GetContentRegionAvail().y - ImGui::GetTextLineHeight()) / 2);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + top);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
    ImGui::PushID("status_bar");
    bool first = true;
    int index = 0;
    for (auto const& item : items) {
        if (!first) {
            // The indicators stand together without spacing.
            bool const joined = item.kind == StatusItem::Kind::Icon && (&item)[-1].kind == StatusItem::Kind::Icon;
            ImGui::SameLine(0, joined ? 2 : 6);
        }
        first = false;
        switch (item.kind) {
        case StatusItem::Kind::Label:
            if (item.color)
                ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(*item.color));
            ImGui::TextUnformatted(item.text.c_str());
            if (item.color)
                ImGui::PopStyleColor();
            platform::ItemRects::record_last_item(item.text);
            break;
        case StatusItem::Kind::Notice:
            ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(status::notice_yellow));
            ImGui::TextUnformatted(item.text.c_str());
            ImGui::PopStyleColor();
            break;
        case StatusItem::Kind::Icon:
            icon_label(frame.fonts, *item.icon, item.color.value_or(Palette::white), ImGui::GetCurrentWindow()->GetID(index));
            break;
        case StatusItem::Kind::Separator:
            ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
            break;
        }
        tooltip(item.tooltip);
        ++index;
    }
    if (progress) {
        ImGui::SameLine(0, 8);
        std::string const cancel(tr("cancel"));
        if (ImGui::SmallButton(cancel.c_str()))
            view.editor.cancel_paste();
        platform::ItemRects::record_last_item(cancel);
    }
    ImGui::PopID();
    ImGui::PopStyleVar();
}

}
