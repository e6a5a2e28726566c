/*
 * Draws Markdown text in an ImGui window, wrapping words by hand and drawing through the window's
 * draw list. markdown_view gets the parsed document from a MarkdownCache, sets the indent, marker
 * and quote bar for each block and passes its spans on; the text of paragraphs, headings, code and
 * table cells ends up in flow_line. Layout is recomputed on each call, while parsing happens when
 * a text enters the cache. A text not shown between two end_frame calls is forgotten, so end_frame
 * belongs after the views of a frame.
 */
#include "quarvel/panels/MarkdownView.h"

#include "platform/InterfaceFonts.h"
#include "platform/UrlOpener.h"
#include "platform/ToolkitColor.h"
#include "quarvel/Palette.h"

#include <algorithm>
#include <utility>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

constexpr float indent_step = 16;
constexpr float quote_indent = 12;
constexpr stdx::Color text_colour = platform::opaque(0xDCDCDC);
constexpr stdx::Color emphasis_colour = platform::opaque(0xD7BA7D);
constexpr stdx::Color code_colour = platform::opaque(0xCE9178);
constexpr stdx::Color code_fill = platform::opaque(0x2A2A2A);
constexpr stdx::Color quote_bar = platform::opaque(0x646464);

struct Flow {
    MarkdownCache& cache;
    std::vector<std::string> const& links;
    ImFont* font;
    float size;
    // Everything in the line is strong (headings, table heads).
    bool strong { false };
    // The right edge in screen coordinates; the available width's when 0.
    float right { 0 };
};

// Judges by the first byte alone: 0xE2 gives 3. Stray continuation bytes count as one, so the
// result is at least 1.
size_t utf8_length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

float text_width(Flow const& flow, std::string_view text)
{
    return flow.font->CalcTextSizeA(flow.size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

// The word at the text's start (up to a blank, a line feed or the end), as far as it fits in
// `limit`: its bytes and their width, measured character by character and no further than the
// first character past the limit (a word of megabytes costs a line, not its length).
struct Fit {
    size_t bytes { 0 };
    float width { 0 };
    // The whole word fits.
    bool whole { false };
};
Fit fitting_word(Flow const& flow, std::string_view text, float limit)
{
    Fit fit;
    float const scale = flow.size / flow.font->FontSize;
    char const* const end = text.data() + text.size();
    // A blank or a line feed ends a word; the bytes of a no-break space match neither, so it holds
    // its neighbours together.
    while (fit.bytes < text.size() && text[fit.bytes] != ' ' && text[fit.bytes] != '\n') {
        unsigned int c = 0;
        int length = ImTextCharFromUtf8(&c, text.data() + fit.bytes, end);
        if (length <= 0)
            length = 1;
        float const advance = flow.font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
        if (fit.width + advance > limit)
            return fit;
        fit.width += advance;
        fit.bytes += static_cast<size_t>(length);
    }
    fit.whole = true;
    return fit;
}

// The first match wins: a link keeps the accent colour whatever else it is, and strong code keeps
// the code colour, its weight showing through the second drawing in flow_line.
ImU32 colour_of(MarkdownSpan const& span, bool strong)
{
    if (span.link)
        return platform::toolkit_color(Palette::accent);
    if (span.style & MarkdownStyle::Code)
        return platform::toolkit_color(code_colour);
    if (span.style & (MarkdownStyle::Strike | MarkdownStyle::ImageText))
        return platform::toolkit_color(Palette::grey);
    if (strong || (span.style & MarkdownStyle::Strong))
        return platform::toolkit_color(Palette::white);
    if (span.style & MarkdownStyle::Emphasis)
        return platform::toolkit_color(emphasis_colour);
    return platform::toolkit_color(text_colour);
}

// Lays the spans out in lines from the cursor across the available width, draws them and
// moves the cursor below.
void flow_line(Flow const& flow, MarkdownLine const& spans)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    float available = ImGui::GetContentRegionAvail().x;
    if (flow.right > 0)
        available = std::min(available, flow.right - origin.x);
    float const width = std::max(available, flow.size * 4);
    float const line_height = flow.size * 1.3f;
    float x = 0;
    float y = 0;
    auto new_line = [&] {
        x = 0;
        y += line_height;
    };
    // Draws one piece at the current position without advancing x. Trailing blanks count in
    // piece_width, so backgrounds and lines run through between the words. A link that is not a
    // web address shows it as a tooltip but does nothing on a click.
    auto place = [&](MarkdownSpan const& span, std::string_view piece, float piece_width) {
        ImVec2 at(origin.x + x, origin.y + y);
        ImVec2 end(at.x + piece_width, at.y + line_height);
        // Lines scrolled out of the chat are laid out, not drawn.
        if (!ImGui::IsRectVisible(at, end))
            return;
        if (span.style & MarkdownStyle::Code)
            draw->AddRectFilled(at, end, platform::toolkit_color(code_fill));
        ImU32 colour = colour_of(span, flow.strong);
        draw->AddText(flow.font, flow.size, at, colour, piece.data(), piece.data() + piece.size());
        // The interface font has one face: strong text is drawn twice, a hair apart.
        if (flow.strong || (span.style & MarkdownStyle::Strong))
            draw->AddText(flow.font, flow.size, ImVec2(at.x + 0.6f, at.y), colour, piece.data(), piece.data() + piece.size());
        float middle = at.y + flow.size * 0.6f;
        if (span.style & MarkdownStyle::Strike)
            draw->AddLine(ImVec2(at.x, middle), ImVec2(end.x, middle), colour);
        if (!span.link)
            return;
        float base = at.y + flow.size * 1.1f;
        draw->AddLine(ImVec2(at.x, base), ImVec2(end.x, base), colour);
        if (!ImGui::IsWindowHovered() || !ImGui::IsMouseHoveringRect(at, end))
            return;
        auto const& url = flow.links[*span.link];
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", url.c_str());
        if (ImGui::IsMouseClicked(0) && is_web_link(url) && flow.cache.open_link)
            flow.cache.open_link(url);
    };

    for (auto const& span : spans) {
        std::string_view text = span.text;
        while (!text.empty()) {
            if (text.front() == '\n') {
                new_line();
                text.remove_prefix(1);
                continue;
            }
            // One word with the blanks after it, measured no further than a line: a word longer
            // than that is broken anyway.
            auto ink_fit = fitting_word(flow, text, width);
            size_t const ink = ink_fit.bytes;
            size_t end = ink;
            while (ink_fit.whole && end < text.size() && text[end] == ' ')
                ++end;
            std::string_view word = text.substr(0, end);
            // The ink is tested without the blanks after it. With a width of 100 and x at 60, a
            // word of 40 stays although its blank takes x to 104; the next word then wraps. Blanks
            // that start a span at that point are dropped, so the new line does not begin with
            // them.
            if (x > 0 && (!ink_fit.whole || x + ink_fit.width > width)) {
                new_line();
                if (ink == 0) {
                    text.remove_prefix(end);
                    continue;
                }
            }
            // Reached at x = 0, since the test above has started a new line if needed, so a fit
            // measured against a full line holds. At least one character is cut off even when none
            // fits, or the loop would not end.
            if (!ink_fit.whole) {
                // A word longer than the line breaks between characters.
                size_t cut = std::max(ink_fit.bytes, std::min(text.size(), utf8_length(static_cast<unsigned char>(text[0]))));
                std::string_view piece = text.substr(0, cut);
                place(span, piece, text_width(flow, piece));
                new_line();
                text.remove_prefix(cut);
                continue;
            }
            float word_width = text_width(flow, word);
            place(span, word, word_width);
            x += word_width;
            text.remove_prefix(end);
        }
    }
    // The draw list does not move the cursor, so this claims the space. It is also the last item,
    // whose rectangle code_block and the quote bar read for their lower edge. An empty line still
    // takes one line height.
    ImGui::Dummy(ImVec2(width, y + line_height));
}

void code_block(Flow const& flow, MarkdownBlock const& block)
{
    std::string text;
    for (auto const& span : block.spans)
        text += span.text;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    ImVec2 const top_left = ImGui::GetCursorScreenPos();
    float available = ImGui::GetContentRegionAvail().x;
    if (flow.right > 0)
        available = std::min(available, flow.right - top_left.x);
    float const width = std::max(available, 1.0f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImDrawListSplitter splitter;
    // The box's height is known once the text has been laid out, yet the box must lie beneath it.
    // The text therefore goes to channel 1 first, the fill to channel 0 afterwards, and Merge puts
    // them in channel order.
    splitter.Split(draw, 2);
    splitter.SetCurrentChannel(draw, 1);
    ImGui::Indent(4);
    flow_line(Flow { flow.cache, flow.links, flow.font, flow.size, false, flow.right }, { MarkdownSpan { text, MarkdownStyle::Plain, std::nullopt } });
    ImGui::Unindent(4);
    splitter.SetCurrentChannel(draw, 0);
    draw->AddRectFilled(top_left, ImVec2(top_left.x + width, ImGui::GetItemRectMax().y), platform::toolkit_color(code_fill));
    splitter.Merge(draw);
}

void table(Flow const& flow, MarkdownBlock const& block, size_t block_index)
{
    size_t columns = 0;
    for (auto const& row : block.rows)
        columns = std::max(columns, row.size());
    // BeginTable needs at least one column. Cells past the 64th are not drawn, and shorter rows
    // leave their last columns empty.
    columns = std::clamp<size_t>(columns, 1, 64);
    ImGui::PushID(static_cast<int>(block_index));
    float const width = flow.right > 0 ? flow.right - ImGui::GetCursorScreenPos().x : 0;
    if (ImGui::BeginTable("##table", static_cast<int>(columns), ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchSame, ImVec2(std::max(width, 0.0f), 0))) {
        for (size_t row = 0; row < block.rows.size(); ++row) {
            ImGui::TableNextRow();
            for (size_t column = 0; column < block.rows[row].size() && column < columns; ++column) {
                ImGui::TableSetColumnIndex(static_cast<int>(column));
                Flow cell = flow;
                cell.strong = row < block.header_rows;
                // 0 makes the text wrap at the column's width instead of the right edge of the
                // whole view.
                cell.right = 0;
                flow_line(cell, block.rows[row][column]);
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}

}

// Keyed by the whole text, so a text that grows is parsed again at each change. The mark keeps the
// entry through the next end_frame; the returned reference must not be kept beyond that call.
MarkdownDocument const& MarkdownCache::document(std::string const& text)
{
    auto found = m_entries.find(text);
    if (found == m_entries.end()) {
        ++m_parses;
        found = m_entries.emplace(text, Entry { MarkdownDocument::parse(text), false }).first;
    }
    found->second.shown = true;
    return found->second.document;
}

// Drops texts that were not asked for since the last call and clears the mark of the others. A
// second call with no view in between would empty the cache.
void MarkdownCache::end_frame()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!std::exchange(it->second.shown, false))
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void markdown_view(MarkdownCache& cache, std::string const& text, platform::InterfaceFonts const& fonts, float scale, float width)
{
    // Taken before any indent, so indenting narrows the text and leaves the right edge in place:
    // from x 100 with width 300 it stays at 400, and one list level leaves 284.
    float const right = width > 0 ? ImGui::GetCursorScreenPos().x + width : 0;
    if (!cache.open_link)
        cache.open_link = [](std::string const& url) { (void)platform::UrlOpener::open(url); };
    auto const& document = cache.document(text);
    ImFont* body = fonts.font(platform::InterfaceFonts::body_size);
    if (!body)
        body = ImGui::GetFont();
    float const body_size = platform::InterfaceFonts::body_size * scale;
    ImGui::PushID(&document);
    for (size_t index = 0; index < document.blocks.size(); ++index) {
        auto const& block = document.blocks[index];
        float indent = static_cast<float>(block.indent) * indent_step + (block.quoted ? quote_indent : 0);
        if (indent > 0)
            ImGui::Indent(indent);
        ImVec2 const top = ImGui::GetCursorScreenPos();
        Flow flow { cache, document.links, body, body_size, false, right };
        if (!block.marker.empty()) {
            ImGui::GetWindowDrawList()->AddText(body, body_size, ImVec2(top.x - indent_step + 4, top.y), platform::toolkit_color(text_colour), block.marker.c_str());
            float marker_width = body->CalcTextSizeA(body_size, FLT_MAX, 0, block.marker.c_str()).x;
            // Moves the text right for a marker too wide for its place. One of 22 adds 22 - 16 + 8
            // = 14: it begins 12 left of `top`, ends 10 right of it and leaves a gap of 4. The
            // extra goes into `indent` too, so the Unindent below takes back the full amount.
            if (marker_width > indent_step - 6) {
                ImGui::Indent(marker_width - indent_step + 8);
                indent += marker_width - indent_step + 8;
            }
        }
        switch (block.kind) {
        case MarkdownBlock::Kind::Heading: {
            float points = block.level == 1 ? 20.0f : block.level == 2 ? 18.0f : platform::InterfaceFonts::body_size;
            ImFont* font = fonts.font(points);
            flow_line(Flow { cache, document.links, font ? font : body, points * scale, true, right }, block.spans);
            break;
        }
        case MarkdownBlock::Kind::CodeBlock:
            code_block(flow, block);
            break;
        case MarkdownBlock::Kind::Rule:
            ImGui::Separator();
            break;
        case MarkdownBlock::Kind::Table:
            table(flow, block, index);
            break;
        case MarkdownBlock::Kind::Paragraph:
            flow_line(flow, block.spans);
            break;
        }
        if (block.quoted) {
            float bottom = ImGui::GetItemRectMax().y;
            float bar_x = top.x - quote_indent + 3;
            ImGui::GetWindowDrawList()->AddLine(ImVec2(bar_x, top.y), ImVec2(bar_x, bottom), platform::toolkit_color(quote_bar), 2);
        }
        // ImGui reads an Unindent of 0 as the style's default step, so blocks without indent must
        // skip it, as they skip Indent above.
        if (indent > 0)
            ImGui::Unindent(indent);
    }
    ImGui::PopID();
}

}
