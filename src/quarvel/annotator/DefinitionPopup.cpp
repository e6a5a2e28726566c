#include "quarvel/annotator/DefinitionPopup.h"

#include "cursor/ElementText.h"
#include "cursor/PageQueries.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/annotator/TermUnderlines.h"
#include "stdx/Utf8.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace quarvel::annotator {

namespace {

constexpr Color go_to_color { 55, 148, 255, 255 };
constexpr float window_padding = 10;
constexpr float min_content_width = 600;
constexpr float max_content_height = 300;
constexpr float separator_spacing = 6;

// The term inside its definition: one character after the definition's position (its opening
// quotation mark), as long as the term.
cursor::EditTarget term_in_definition(cursor::Cursor const& definition, std::string_view term)
{
    cursor::Cursor start = definition;
    start.is_after_character = false;
    start.char_i = definition.char_i + 1;
    cursor::Cursor end = start;
    end.char_i = start.char_i + stdx::count_code_points(term);
    return cursor::EditTarget::range(start, end);
}

// A link: coloured text that shows the pointing hand; true when clicked.
bool link(char const* id, std::string const& text, ImU32 color)
{
    ImGui::PushID(id);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    platform::ItemRects::record_last_item(text);
    bool hovered = ImGui::IsItemHovered();
    bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    ImGui::PopID();
    if (hovered)
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return clicked;
}

void spaced_separator()
{
    ImGui::Dummy(ImVec2(0, separator_spacing / 2));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, separator_spacing / 2));
}

}

std::string definition_text(document::OpenDocument const& document, cursor::Cursor const& definition)
{
    std::string text;
    if (document.is_pdf) {
        auto blocks = cursor::story_blocks(definition, document.canvas.pages());
        if (!blocks)
            return text;
        auto const* block = cursor::block_at_path(*blocks, definition.path, 0, std::min<uint8_t>(definition.path.depth, cursor::max_path_depth - 1));
        if (block && block->kind == rendering::LayoutBlockKind::Paragraph)
            text = cursor::lines_text(block->children);
    } else if (auto const* element = cursor::element_at(definition, document.docx); element && element->is(docx::Kind::P)) {
        if (auto children = element->children())
            text = cursor::elements_text(*children);
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

Vec2 popup_anchor(std::span<Rect const> line_rects, std::optional<Vec2> pointer)
{
    if (line_rects.empty())
        return {};
    Vec2 anchor { line_rects.front().min_x, line_rects.front().min_y };
    if (!pointer)
        return anchor;
    float const anchor_top = std::round(anchor.y);
    for (auto const& rect : line_rects) {
        if (!cursor::contains(rect, *pointer))
            continue;
        if (std::round(rect.min_y) != anchor_top)
            anchor = Vec2 { rect.min_x, rect.min_y };
        break;
    }
    return anchor;
}

void show_definition_popup(TermViewState& state, document::Annotation const& annotation, std::span<Rect const> lines, std::optional<Vec2> pointer,
    rendering::MonotonicTime now, PopupWindow& window, IsFocused const& is_focused)
{
    auto last_inside = state.popup ? state.popup->last_inside_at : now;
    state.popup = DefinitionPopup { annotation, std::vector<Rect>(lines.begin(), lines.end()), {}, last_inside, std::nullopt };

    Vec2 const anchor = popup_anchor(lines, pointer);
    auto definition_document = annotation.link->definition_document.lock();
    if (definition_document.is_null()) {
        state.popup.reset();
        return;
    }

    PopupClicks clicks;
    std::optional<Rect> shown;
    {
        bool const focused = is_focused && is_focused(definition_document);
        auto record = definition_document.read();
        PopupContent content;
        if (!focused)
            content.other_file_name = record->file_name;
        content.term = annotation.link->term;
        content.text = definition_text(*record, annotation.link->definition);
        content.term_color = TermUnderlines::underline(!focused);
        shown = window.draw(anchor, content, clicks);
    }
    if (!shown)
        return;

    state.pending_navigation.reset();
    if (clicks.term)
        state.pending_navigation = PendingNavigation { definition_document, term_in_definition(annotation.link->definition, annotation.link->term) };
    else if (clicks.file_name)
        state.pending_navigation = PendingNavigation { definition_document, std::nullopt };

    if (state.popup)
        state.popup->window_rect = shown;
}

std::optional<Rect> ToolkitPopupWindow::draw(Vec2 anchor, PopupContent const& content, PopupClicks& clicks)
{
    ImGui::SetNextWindowPos(ImVec2(anchor.x, anchor.y), ImGuiCond_Always, ImVec2(0, 1));
    float const padding = window_padding;
    ImGui::SetNextWindowSizeConstraints(ImVec2(min_content_width + 2 * padding, 0), ImVec2(FLT_MAX, max_content_height + 2 * padding));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    bool const visible = ImGui::Begin("annotation-window", nullptr, flags);
    ImGui::PopStyleVar();
    std::optional<Rect> rect;
    if (visible) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + min_content_width);
        if (content.other_file_name) {
            clicks.file_name = link("file", *content.other_file_name, ImGui::GetColorU32(ImGuiCol_ButtonHovered));
            spaced_separator();
        }
        clicks.term = link("term", content.term, platform::toolkit_color(content.term_color));
        spaced_separator();
        ImGui::TextWrapped("%s", content.text.c_str());
        ImGui::TextUnformatted("\n");
        auto const go_to = app::tr("elements.definition.go_to");
        ImGui::TextUnformatted(go_to.data(), go_to.data() + go_to.size());
        ImGui::SameLine();
        clicks.term = link("go_to", content.term, platform::toolkit_color(go_to_color)) || clicks.term;
        ImGui::PopTextWrapPos();
        ImVec2 min = ImGui::GetWindowPos();
        ImVec2 size = ImGui::GetWindowSize();
        rect = Rect { min.x, min.y, min.x + size.x, min.y + size.y };
    }
    ImGui::End();
    return rect;
}

}
