#include "quarvel/panels/AssistantPanel.h"

#include "assistant/AssistantRun.h"
#include "assistant/tools/ToolParagraphs.h"
#include "document/ReaderPool.h"
#include "platform/Icon.h"
#include "platform/InputQueue.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/FrameHost.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/FrameHost.h"
#include "quarvel/uis/Spinner.h"
#include "quarvel/uis/TextField.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"
#include "stdx/Utf8.h"

#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

using assistant::AgentStatus;
using assistant::ChatEntry;

constexpr float small_size = 12.0f;
constexpr stdx::Color cancel_fill = platform::opaque(0x501E1E);
constexpr stdx::Color tool_fill = platform::opaque(0x1E2832);
constexpr stdx::Color error_fill = platform::opaque(0x3C1414);
constexpr stdx::Color input_fill = platform::opaque(0x0A0A0A);

// The lengths of Unicode White_Space characters at the text's start or end; 0 when none.
size_t white_space_at_start(std::string_view text)
{
    if (text.empty())
        return 0;
    auto byte = static_cast<unsigned char>(text[0]);
    if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D))
        return 1;
    static constexpr std::string_view wide[] = {
        "\xc2\x85", "\xc2\xa0", "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85",
        "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80",
    };
    for (auto space : wide) {
        if (text.starts_with(space))
            return space.size();
    }
    return 0;
}

size_t white_space_at_end(std::string_view text)
{
    for (size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        auto tail = text.substr(text.size() - length);
        if (white_space_at_start(tail) == length)
            return length;
    }
    return 0;
}

// A tool's output can be a whole document: the chat shows its start only.
constexpr size_t shown_tool_output = 4096;

std::string_view shown_part(std::string_view text)
{
    return text.substr(0, stdx::character_boundary(text, shown_tool_output));
}

void small_label(std::string_view text, Frame& frame, std::optional<stdx::Color> colour = std::nullopt)
{
    ImGui::PushFont(frame.fonts.font(small_size));
    if (colour)
        ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(*colour));
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    if (colour)
        ImGui::PopStyleColor();
    ImGui::PopFont();
}

// The spinner in the status line, as tall as its text, with the text after it.
void status_spinner(stdx::Color colour)
{
    spinner(ImGui::GetTextLineHeight(), platform::toolkit_color(colour));
    ImGui::SameLine();
}

// A framed entry of the chat: the content drawn over a fill of the given margin and corners.
template<typename Content>
void entry_frame(float margin, stdx::Color fill, float rounding, Content const& content)
{
    auto* draw = ImGui::GetWindowDrawList();
    ImDrawListSplitter splitter;
    splitter.Split(draw, 2);
    splitter.SetCurrentChannel(draw, 1);
    ImVec2 const top_left = ImGui::GetCursorScreenPos();
    float const width = std::max(ImGui::GetContentRegionAvail().x, 2 * margin + 1);
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + margin, top_left.y + margin));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 2 * margin);
    ImGui::PushItemWidth(width - 2 * margin);
    content(width - 2 * margin);
    ImGui::PopItemWidth();
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    float const bottom = ImGui::GetItemRectMax().y + margin;
    splitter.SetCurrentChannel(draw, 0);
    draw->AddRectFilled(top_left, ImVec2(top_left.x + width, bottom), platform::toolkit_color(fill), rounding);
    splitter.Merge(draw);
    ImGui::SetCursorScreenPos(ImVec2(top_left.x, bottom));
    ImGui::Dummy(ImVec2(width, 4));
}

// Markdown inside an entry, kept to the entry's width.
void markdown_in(AssistantPanel& panel, std::string const& text, Frame& frame, float width)
{
    ImGui::PushID(&text);
    markdown_view(panel.markdown_cache, text, frame.fonts, panel.text_scale, width);
    ImGui::PopID();
}

void chat_view(PanelTargets const& targets, Frame& frame)
{
    auto& state = targets.assistant;
    auto& panel = targets.tools.assistant_panel;
    auto you = tr("tools.assistant.you");
    auto title = tr("tools.assistant");
    for (auto const& entry : state.chat_entries) {
        std::visit(
            [&](auto const& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, ChatEntry::User>) {
                    entry_frame(8, Palette::strip_fill, 0, [&](float) {
                        small_label(you, frame);
                        ImGui::TextWrapped("%s", value.text.c_str());
                    });
                } else if constexpr (std::is_same_v<Value, ChatEntry::Assistant>) {
                    entry_frame(8, Palette::strip_fill, 0, [&](float width) {
                        small_label(title, frame);
                        markdown_in(panel, value.text, frame, width);
                        if (value.cancelled)
                            small_label(AssistantPanel::cancelled_mark(), frame, Palette::gold);
                    });
                } else if constexpr (std::is_same_v<Value, ChatEntry::Tool>) {
                    entry_frame(6, tool_fill, 3, [&](float) {
                        small_label(stdx::concat({ tr("tools.assistant.tool"), ": ", value.name }), frame);
                        auto shown = shown_part(value.output);
                        small_label(shown.size() < value.output.size() ? std::string(shown) + " \xe2\x80\xa6" : value.output, frame);
                    });
                } else {
                    entry_frame(6, error_fill, 3, [&](float) { small_label(stdx::concat({ tr("tools.assistant.error"), ": ", value.text }), frame); });
                }
            },
            entry.value);
    }
    if (!state.streaming_text.empty()) {
        entry_frame(8, Palette::strip_fill, 0, [&](float width) {
            small_label(title, frame);
            markdown_in(panel, state.streaming_text, frame, width);
        });
    }

    switch (state.agent_status.kind) {
    case AgentStatus::Kind::Thinking:
        status_spinner(Palette::white);
        small_label(tr("tools.assistant.thinking"), frame);
        break;
    case AgentStatus::Kind::Streaming:
        status_spinner(Palette::white);
        small_label(tr("tools.assistant.streaming"), frame);
        break;
    case AgentStatus::Kind::Executing:
        status_spinner(Palette::gold);
        small_label(stdx::concat({ tr("tools.assistant.executing"), ": ", state.agent_status.tool }), frame);
        break;
    case AgentStatus::Kind::Failed:
        small_label(tr("tools.assistant.agent_error"), frame);
        break;
    case AgentStatus::Kind::Idle:
    case AgentStatus::Kind::Done:
        break;
    }

    std::optional<uint32_t> percent;
    std::optional<std::string_view> notice;
    {
        std::lock_guard guard(state.conversation->mutex);
        percent = AssistantPanel::context_gauge(state.conversation->history);
        notice = AssistantPanel::trimming_notice(state.conversation->history);
    }
    if (percent)
        small_label(stdx::concat({ std::to_string(*percent), "% ", tr("tools.assistant.context_used") }), frame, Palette::red);
    if (notice)
        small_label(std::string(*notice), frame, Palette::red);
}

void header(PanelTargets const& targets)
{
    auto& state = targets.assistant;
    auto title = tr("tools.assistant");
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
    if (state.running()) {
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Button, platform::toolkit_color(cancel_fill));
        std::string const cancel_label = stdx::concat({ tr("cancel"), "##cancel_run" });
        bool const cancel = ImGui::SmallButton(cancel_label.c_str());
        platform::ItemRects::record_last_item("Cancel");
        // The button took the keyboard from the box: the box has it back, for the next question.
        if (cancel) {
            state.cancel_run();
            targets.commands.push(command::FocusAssistantInput {});
        }
        ImGui::PopStyleColor();
    }
    auto close = platform::icon_text(platform::Icon::Close);
    float const width = ImGui::CalcTextSize(close.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
    bool const closed = ImGui::Button(close.c_str());
    platform::ItemRects::record_last_item("Close Assistant");
    if (closed) {
        targets.tools.assistant_visible = !targets.tools.assistant_visible;
        if (targets.tools.assistant_visible && !targets.tools.assistant_panel.input_has_focus)
            targets.commands.push(command::FocusAssistantInput {});
    }
}

void input_box(PanelTargets const& targets, Frame& frame)
{
    auto& panel = targets.tools.assistant_panel;
    float const rows = 3 * ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().FramePadding.y;
    if (!panel.input_has_focus && targets.commands.take_any<command::FocusAssistantInput>())
        ImGui::SetKeyboardFocusHere();
    text_box("##assistant_input", panel.input, -FLT_MIN, rows);
    bool const focused = ImGui::IsItemActive();
    panel.input_has_focus = focused;
    if (!focused || !AssistantPanel::enter_sends(frame.input))
        return;
    std::string const typed = panel.input;
    auto text = AssistantPanel::take_message(panel.input);
    if (!text.empty() && AssistantPanel::send_message(targets, text))
        panel.input.clear();
    if (panel.input == typed)
        return;
    // The active box keeps its own copy of the text: it lets go of the keyboard and takes it
    // back in the next frame, showing the box's new text.
    ImGui::ClearActiveID();
    panel.input_has_focus = false;
    targets.commands.push(command::FocusAssistantInput {});
}

}

float AssistantPanel::scaled(float scale, float factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return scale;
    return std::clamp(scale * factor, min_text_scale, max_text_scale);
}

std::string AssistantPanel::take_message(std::string& input)
{
    std::string_view text = input;
    while (size_t length = white_space_at_start(text))
        text.remove_prefix(length);
    while (size_t length = white_space_at_end(text))
        text.remove_suffix(length);
    input = std::string(text);
    return input;
}

bool AssistantPanel::enter_sends(platform::InputQueue const& input)
{
    bool enter = false;
    for (auto const& press : input.key_presses()) {
        if (press.key != platform::Key::Enter && press.key != platform::Key::KeypadEnter)
            continue;
        if (press.modifiers.has_shift() || press.modifiers.has_alt())
            return false;
        enter = true;
    }
    return enter;
}

std::optional<std::string> AssistantPanel::load_token_file(assistant::Provider& provider)
{
    auto const& configuration = provider.configuration;
    if (provider.is_relay() || configuration.token || configuration.location.kind != assistant::TokenLocation::Kind::File)
        return std::nullopt;
    auto const& path = configuration.location.path;
    if (path.empty())
        return std::string(tr("tools.assistant.token_file.none"));
    auto text = document::read_regular_file(path, assistant::Provider::max_token_file_size);
    if (text.is_error())
        return stdx::concat({ tr("tools.assistant.token_file.unusable"), ": ", stdx::quoted(path), " (", text.error().message(), ")" });
    if (!stdx::is_valid_utf8(*text))
        return stdx::concat({ tr("tools.assistant.token_file.not_text"), ": ", stdx::quoted(path) });
    provider.set_token(std::string(assistant::trim_white_space(*text)));
    return std::nullopt;
}

std::vector<assistant::PromptDocument> AssistantPanel::describe_documents(PanelTargets const& targets)
{
    std::vector<assistant::PromptDocument> records;
    auto focused = targets.documents.focused();
    auto handles = targets.documents.unique_documents();
    for (size_t index = 0; index < handles.size(); ++index) {
        auto document = handles[index].read();
        records.push_back({ document->file_name, index, assistant::tool_paragraphs(*document).size(), focused && *focused == handles[index] });
    }
    return records;
}

bool AssistantPanel::send_message(PanelTargets const& targets, std::string const& text)
{
    auto& state = targets.assistant;
    auto provider = targets.storage.provider;
    if (auto problem = load_token_file(provider)) {
        state.chat_entries.push_back({ ChatEntry::Error { std::move(*problem) } });
        return false;
    }
    auto records = describe_documents(targets);
    // A run still going is told to stop: its answers would no longer arrive.
    if (state.running())
        state.cancel_run();
    state.chat_entries.push_back({ ChatEntry::User { text } });
    auto ends = assistant::start_run(*state.conversation, text, provider, records);
    if (!ends)
        return false;
    // Each event of the run, and its end, wakes the window.
    ends->events.set_waker(targets.wake_window);
    state.begin_run(std::move(*ends));
    return true;
}

void AssistantPanel::new_chat(PanelTargets const& targets)
{
    auto& state = targets.assistant;
    if (state.running())
        state.cancel_run();
    {
        std::lock_guard guard(state.conversation->mutex);
        state.conversation->history.clear();
    }
    state.chat_entries.clear();
    state.streaming_text.clear();
    state.pending_actions.clear();
}

bool AssistantPanel::chat_shows(AssistantState const& state, std::string_view text)
{
    auto holds = [&](std::string_view shown) { return shown.find(text) != std::string_view::npos; };
    for (auto const& entry : state.chat_entries) {
        bool const found = std::visit(
            [&](auto const& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, ChatEntry::Tool>)
                    return holds(value.name) || holds(value.output);
                else if constexpr (std::is_same_v<Value, ChatEntry::Assistant>)
                    return holds(value.text) || (value.cancelled && holds(cancelled_mark()));
                else
                    return holds(value.text);
            },
            entry.value);
        if (found)
            return true;
    }
    return holds(state.streaming_text);
}

std::optional<uint32_t> AssistantPanel::context_gauge(assistant::ConversationHistory const& history)
{
    if (history.token_budget == 0)
        return std::nullopt;
    double percent = std::round(static_cast<double>(history.estimate()) / static_cast<double>(history.token_budget) * 100.0);
    percent = std::clamp(percent, 0.0, 4294967295.0);
    auto value = static_cast<uint32_t>(percent);
    if (value < gauge_percent)
        return std::nullopt;
    return value;
}

std::string_view AssistantPanel::cancelled_mark()
{
    return tr("tools.assistant.cancelled");
}

std::optional<std::string_view> AssistantPanel::trimming_notice(assistant::ConversationHistory const& history)
{
    if (history.messages_dropped > 0)
        return tr("tools.assistant.trimmed.messages");
    if (history.results_cut > 0)
        return tr("tools.assistant.trimmed.tool_results");
    return std::nullopt;
}

void AssistantPanel::show(PanelTargets const& targets, Frame& frame)
{
    auto& panel = targets.tools.assistant_panel;
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) {
        for (auto const& event : frame.input.events()) {
            if (event.kind == platform::InputEventKind::Zoom)
                panel.text_scale = scaled(panel.text_scale, event.factor);
        }
        if (auto const& pinch = frame.input.pinch())
            panel.text_scale = scaled(panel.text_scale, pinch->zoom_factor);
    }
    ImGui::SetWindowFontScale(panel.text_scale);

    header(targets);
    ImGui::Separator();
    // A grey icon before a label in the text's own colour: a button that works, not a greyed one.
    std::string const icon = platform::icon_text(platform::Icon::Add) + " ";
    std::string_view const label = tr("tools.assistant.new_chat");
    ImVec2 const padding = ImGui::GetStyle().FramePadding;
    ImVec2 const icon_size = ImGui::CalcTextSize(icon.c_str());
    ImVec2 const label_size = ImGui::CalcTextSize(label.data(), label.data() + label.size());
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    bool const new_chat_clicked = ImGui::Button("##new_chat", ImVec2(icon_size.x + label_size.x + 2 * padding.x, std::max(icon_size.y, label_size.y) + 2 * padding.y));
    platform::ItemRects::record_last_item("New Chat");
    auto* draw = ImGui::GetWindowDrawList();
    draw->AddText(ImVec2(origin.x + padding.x, origin.y + padding.y), platform::toolkit_color(Palette::grey), icon.c_str());
    draw->AddText(ImVec2(origin.x + padding.x + icon_size.x, origin.y + padding.y), ImGui::GetColorU32(ImGuiCol_Text), label.data(), label.data() + label.size());
    if (new_chat_clicked) {
        new_chat(targets);
        targets.commands.push(command::FocusAssistantInput {});
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", tr("tools.assistant.new_chat.hover_text").data());
    ImGui::Separator();

    float const chat_height = std::max(0.0f, ImGui::GetContentRegionAvail().y - panel.input_height);
    ImGui::BeginChild("##chat", ImVec2(0, chat_height), false);
    // The toolkit rounds the scroll down to a whole pixel while the end may lie between two.
    bool const at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    chat_view(targets, frame);
    if (at_bottom) {
        ImGui::SetScrollHereY(1.0f);
        // The scroll moves in the next frame: frames are asked for until the end and the
        // scroll stand still, so that an answer whose last part came with its end is followed
        // to that end although nothing else draws again.
        float const end = ImGui::GetCursorPosY();
        float const scroll = ImGui::GetScrollY();
        if ((end != panel.followed_end || scroll != panel.followed_scroll) && frame.host)
            frame.host->request_repaint(0);
        panel.followed_end = end;
        panel.followed_scroll = scroll;
    }
    ImGui::EndChild();

    float const before_input = ImGui::GetCursorPosY();
    ImGui::Separator();
    entry_frame(4, input_fill, ImGui::GetStyle().FrameRounding, [&](float) { input_box(targets, frame); });
    std::string disclaimer(tr("tools.assistant.disclaimer"));
    disclaimer += " ";
    disclaimer += targets.storage.provider.configuration.name;
    disclaimer += ".";
    small_label(disclaimer, frame);
    panel.input_height = ImGui::GetCursorPosY() - before_input;
    panel.markdown_cache.end_frame();
    ImGui::SetWindowFontScale(1.0f);
}

}
