#pragma once

#include "assistant/ConversationHistory.h"
#include "cursor/EditOp.h"
#include "document/OpenDocument.h"
#include "docx/parts/Docx.h"
#include "stdx/Channel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarvel::assistant {

// What a run is doing; Idle is the interface's state when no run is going on.
struct AgentStatus {
    enum class Kind : uint8_t {
        Idle = 0,
        Thinking = 1,
        Streaming = 2,
        Executing = 3,
        Done = 4,
        Failed = 5,
    };
    Kind kind { Kind::Idle };
    // The tool's name while Executing.
    std::string tool;
    bool operator==(AgentStatus const&) const = default;
};

// Token counts, running totals of a run.
struct Usage {
    uint32_t prompt_tokens { 0 };
    uint32_t completion_tokens { 0 };
    uint32_t total_tokens { 0 };
    bool operator==(Usage const&) const = default;
};

// A change a tool asks for, applied by the interface on its own thread. Document indices are
// positions in the list of open documents of the context the tool was given.
struct DocumentAction {
    struct Edit {
        size_t document_index { 0 };
        std::vector<cursor::EditRequest> edits;
        // The document's change count when the tool read its text: requests computed from
        // that text are dropped once the document has changed since.
        uint64_t change_count { 0 };
    };
    struct CreateDocument {
        std::unique_ptr<docx::Docx> document;
        std::string filename;
    };
    struct Compare {
        size_t original_index { 0 };
        size_t modified_index { 0 };
    };
    struct Focus {
        size_t document_index { 0 };
    };
    std::variant<Edit, CreateDocument, Compare, Focus> value;
};

// One message of a run to the interface.
struct AgentEvent {
    struct ContentDelta {
        std::string text;
    };
    struct FinalMessage {
        std::string text;
    };
    struct ToolCalls {
        std::vector<ToolCall> tool_calls;
        std::optional<std::string> content;
    };
    struct ToolResult {
        std::string tool_call_id;
        std::string name;
        std::string content;
        std::vector<DocumentAction> actions;
    };
    struct ContextRequest { };
    struct Finished { };
    struct Error {
        std::string text;
    };
    std::variant<ContentDelta, FinalMessage, ToolCalls, ToolResult, ContextRequest, Usage, Finished, Error, AgentStatus> value;
};

// One open document as a tool sees it.
struct ContextDocument {
    std::string name;
    std::optional<std::string> path;
    document::DocumentHandle handle;
    size_t index { 0 };
    bool active { false };
};

// The interface's answer to a context request: the open documents in index order and the open
// folder (whose files the folder tools list on the agent thread, never the interface).
struct ToolContext {
    std::vector<ContextDocument> documents;
    std::optional<std::string> open_folder;
    // When the library is a .zip archive: its bytes. The folder tools then list and read its
    // entries, and nothing on disk.
    std::shared_ptr<std::string const> open_archive;
};

// The context channel carries a context or, as nothing, the cancel message.
using ContextAnswer = std::optional<ToolContext>;

// The two channels of a run: events to the interface (many, sending never blocks) and
// context answers to the run (which waits on them after each context request).
struct RunChannels {
    stdx::ChannelSender<AgentEvent> events;
    stdx::ChannelReceiver<AgentEvent> event_receiver;
    stdx::ChannelSender<ContextAnswer> contexts;
    stdx::ChannelReceiver<ContextAnswer> context_receiver;

    static RunChannels make();
};

// An entry of the chat view.
struct ChatEntry {
    struct User {
        std::string text;
    };
    struct Assistant {
        std::string text;
        // The user stopped the answer: the text is what had come.
        bool cancelled { false };
    };
    struct Tool {
        std::string name;
        std::string output;
    };
    struct Error {
        std::string text;
    };
    std::variant<User, Assistant, Tool, Error> value;
};

}
