#pragma once

#include "assistant/ConversationHistory.h"
#include "assistant/Provider.h"
#include "assistant/SystemPrompt.h"
#include "quarvel/panels/MarkdownView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {
class InputQueue;
}

namespace quarvel::app {

struct PanelTargets;
struct AssistantState;
struct Frame;

// The assistant chat panel's own state; the run, the chat entries and the conversation are
// the pump's (AssistantState).
struct AssistantPanel {
    std::string input;
    // Every text of the panel is this much larger; pinching over the panel changes it.
    float text_scale { 1.0f };
    // What the input frame and the line under it took last frame.
    float input_height { 0 };
    // Where the chat's end and its scroll stood in the last frame that followed the end.
    float followed_end { -1 };
    float followed_scroll { -1 };
    MarkdownCache markdown_cache;
    // The input box held the keyboard at the end of the last frame.
    bool input_has_focus { false };

    static constexpr float min_text_scale = 0.5f;
    static constexpr float max_text_scale = 3.0f;
    // The gauge shows from this share of the context budget on.
    static constexpr uint32_t gauge_percent = 96;

    // Under an answer the user stopped.
    static std::string_view cancelled_mark();

    // The whole panel for one frame, inside the side panel the window gives it.
    static void show(PanelTargets const&, Frame&);

    // The scale after a zoom step, kept within its bounds.
    static float scaled(float scale, float factor);
    // The message in the box without white space (Unicode White_Space) at either end; the box
    // keeps what is returned, so a box of blanks becomes empty.
    static std::string take_message(std::string& input);
    // The user sends a message: the open documents are described, the token file checked,
    // the message recorded and a run started. A token file that cannot be used adds an Error
    // entry and starts nothing, the message staying in the box. True when a run started.
    static bool send_message(PanelTargets const&, std::string const& text);
    // A new chat: a running run is cancelled first (its late answers would land in the new
    // conversation), then the history and the chat are emptied.
    static void new_chat(PanelTargets const&);
    // The share of the context budget the conversation takes, rounded, when it is at least
    // gauge_percent; nothing below it or with no budget.
    static std::optional<uint32_t> context_gauge(assistant::ConversationHistory const&);
    // What the user is told when trimming left messages out or shortened tool results.
    static std::optional<std::string_view> trimming_notice(assistant::ConversationHistory const&);
    // Enter pressed in this frame with neither Shift nor Alt held.
    static bool enter_sends(platform::InputQueue const&);
    // Why a run cannot take the provider's token file; the token is read into the provider.
    static std::optional<std::string> load_token_file(assistant::Provider&);
    // Whether an entry of the chat (or the answer streaming in) shows the text.
    static bool chat_shows(AssistantState const&, std::string_view text);
    // The open documents as the system message lists them, each read under its own lock.
    static std::vector<assistant::PromptDocument> describe_documents(PanelTargets const&);
};

}
