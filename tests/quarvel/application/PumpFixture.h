#pragma once

#include "DocumentFixture.h"
#include "cursor/ElementText.h"
#include "quarvel/application/Pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace quarvel::app::test {

using assistant::AgentEvent;
using assistant::ContextAnswer;
using assistant::DocumentAction;
using document::DocumentHandle;
using document::OpenDocument;

// The application state the pump works on, with one pane.
struct PumpFixture {
    app::DocumentManager documents;
    document::Editor editor;
    // Every document has been still for long enough to be scanned.
    document::DefinedTerms defined_terms { [] { return rendering::monotonic_now() + std::chrono::hours(1); } };
    ComparisonTexts comparison;
    FrameCommands commands;
    AssistantState assistant;
    UpdateState update;
    // Jobs run in place unless a test gives a worker.
    RedlineWork redline_work;
    std::vector<std::string> errors;
    PumpState state { documents, editor, defined_terms, comparison, commands, assistant, update, {}, &errors, comparison::BlacklineMode::Off, &redline_work };

    DocumentHandle open(std::optional<std::string> path, std::string_view text)
    {
        auto record = document::test::record_with(document::test::paragraph_xml(text));
        if (path) {
            record.file_name = document::display_file_name(*path);
            record.path = std::move(path);
        }
        auto handle = documents.add_loaded(std::move(record));
        documents.focus(handle);
        return handle;
    }

    // The pump, then the redlines built since opened (as the frame's step does).
    void pump()
    {
        pump_background(state);
        redline_work.open_built(documents, commands, errors);
    }

    // Frames until the condition holds (an agent thread works meanwhile).
    void pump_until(std::function<bool()> const& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::yield();
        }
        ASSERT_TRUE(done());
    }

    // A run whose agent end the test holds.
    struct AgentEnd {
        stdx::ChannelSender<AgentEvent> events;
        stdx::ChannelReceiver<ContextAnswer> contexts;

        void send(AgentEvent event) { EXPECT_FALSE(events.send(std::move(event))); }
    };
    AgentEnd begin_run()
    {
        auto channels = assistant::RunChannels::make();
        assistant.begin_run(std::move(channels.event_receiver), std::move(channels.contexts));
        return AgentEnd { std::move(channels.events), std::move(channels.context_receiver) };
    }
};

// The redline documents among the open ones.
inline size_t redline_count(app::DocumentManager const& documents)
{
    size_t count = 0;
    for (auto const& handle : documents.documents())
        count += handle.read()->file_name.starts_with("redline.") ? 1 : 0;
    return count;
}

inline std::string body_text(DocumentHandle const& handle)
{
    return cursor::elements_text(handle.read()->docx.document.body.children);
}

// An edit typing text at the start of the body.
inline cursor::EditRequest typing(std::string text)
{
    return cursor::EditRequest(cursor::EditTarget::caret(cursor::test::body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { std::move(text) }), true);
}

// An edit typing at the start, computed from the document as it was at `change_count`.
inline DocumentAction edit_action(size_t index, std::string text, uint64_t change_count = 0)
{
    DocumentAction::Edit edit;
    edit.document_index = index;
    edit.change_count = change_count;
    edit.edits.push_back(typing(std::move(text)));
    return DocumentAction { std::move(edit) };
}

inline AgentEvent tool_result(std::string id, std::vector<DocumentAction> actions)
{
    AgentEvent::ToolResult result;
    result.tool_call_id = id;
    result.name = "replace_paragraph";
    result.content = "done " + id;
    result.actions = std::move(actions);
    return AgentEvent { std::move(result) };
}

// A tool result carrying the actions given, in order.
template<typename... Actions>
AgentEvent tool_result_with(std::string id, Actions&&... actions)
{
    std::vector<DocumentAction> list;
    (list.push_back(std::forward<Actions>(actions)), ...);
    return tool_result(std::move(id), std::move(list));
}

}
