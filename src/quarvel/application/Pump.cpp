/*
 * Moves the results of background work into the documents, the chat and the command queue, frame
 * by frame. Events drained from the agent's channel become chat entries, conversation messages and
 * pending document actions; the actions are applied next, and only then is a request for context
 * answered, so that the answer shows their effect. Document indices in later actions count in the
 * list sent with that context. Redlines of the edited documents follow in the frame where the run
 * ends. A separate entry point hands a pending installation over at exit.
 */
#include "quarvel/application/Pump.h"

#include "document/Redline.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/annotator/Annotations.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"

#include <algorithm>

namespace quarvel::app {

using assistant::AgentEvent;
using assistant::ChatEntry;
using assistant::ChatMessage;
using assistant::DocumentAction;
using assistant::Role;
using document::DocumentHandle;

namespace {

bool contains(std::vector<DocumentHandle> const& list, DocumentHandle const& handle)
{
    return std::find(list.begin(), list.end(), handle) != list.end();
}

// Step 1: the update check's result, then the installation it starts.
void take_update(PumpState& state)
{
    auto& update = state.update;
    // `handled` is set once the check has decided, so its result is acted on once; while it is
    // undecided the flag stays false and the next frame asks again.
    if (update.status && !update.handled) {
        switch (update.status->take()) {
        case UpdateStatus::Undecided:
            break;
        case UpdateStatus::UpToDate:
            update.handled = true;
            break;
        case UpdateStatus::Available:
            update.handled = true;
            // Without a setup the newer version is only marked as handled and no installation
            // starts.
            if (update.setup)
                update.installation = SelfUpdate::start(std::move(*update.setup));
            update.setup.reset();
            break;
        }
    }
    if (!update.installation)
        return;
    // The poll decides whether to ask for unsaved changes; the answer is computed at that moment
    // from the documents then open, not from an earlier list.
    auto progress = update.installation->poll([&] {
        for (auto const& handle : state.documents.unique_documents()) {
            if (handle.read()->has_unsaved_changes())
                return true;
        }
        return false;
    });
    // Any other progress keeps the installation, for the next frame's poll or for
    // install_update_at_exit.
    if (progress == SelfUpdate::Progress::Finished)
        update.installation.reset();
}

// The name of the redline of two documents: another than the redline of the modified one's
// edits ("redline." and its name) and than that of another pair.
std::string comparison_name(DocumentHandle const& original, DocumentHandle const& modified)
{
    std::string stem = original.read()->file_name;
    // Only the last extension goes: "lease.v2.docx" and "lease.v3.docx" give "redline.lease.v2 vs
    // lease.v3.docx", whose extension comes from the modified document. A dot at position 0 stays,
    // since cutting there would leave an empty stem.
    if (auto const dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    return stdx::concat({ "redline.", stem, " vs ", modified.read()->file_name });
}

// A redline built under the guard: nothing when it failed, the reason among the errors.
std::optional<document::OpenDocument> guarded_redline(PumpState& state, std::string_view name, std::function<document::OpenDocument()> const& make)
{
    // Takes the reasons when the state has no error list, so that the call below has a list to
    // write to either way; they are lost on return.
    std::vector<std::string> dropped;
    return document::guarded_redline(name, make, state.errors ? *state.errors : dropped);
}

// Step 2.
void redline_comparison_texts(PumpState& state)
{
    auto& comparison = state.comparison;
    if (!state.commands.take_any<command::CompareTexts>())
        return;
    // Built during this call, so the frame waits for it, unlike the assistant's comparisons, which
    // are handed to `state.redlines`.
    auto redline = guarded_redline(state, "generated-redline.docx", [&] { return document::redline_texts(comparison.original, comparison.modified, state.blackline); });
    if (!redline)
        return;
    auto handle = DocumentHandle::make(std::move(*redline));
    state.documents.open_or_focus(handle);
    state.commands.push(command::FocusDocument { handle });
}

// What the run's events of a frame asked for.
struct Drained {
    // The run finished in this frame.
    bool finished { false };
    // The run asked for the list of open documents.
    bool context_asked { false };
};

// Step 5.
Drained drain_agent_events(PumpState& state)
{
    auto& assistant = state.assistant;
    // No channel means no run to drain; both flags of the result stay false.
    if (!assistant.agent_events)
        return {};
    bool context_asked = false;
    std::vector<AgentEvent> events;
    while (auto event = assistant.agent_events->try_receive())
        events.push_back(std::move(*event));
    // A run whose thread is gone without saying Finished is over all the same.
    bool finished = assistant.agent_events->is_disconnected();

    // Turns the text streamed so far into a chat entry. The exchange leaves the stream empty, so
    // calling this again, as after an error that is followed by the end of the run, adds no second
    // entry.
    auto move_streaming_text = [&] {
        if (!assistant.streaming_text.empty())
            assistant.chat_entries.push_back({ ChatEntry::Assistant { std::exchange(assistant.streaming_text, {}) } });
    };
    for (auto& event : events) {
        std::visit(
            [&](auto& payload) {
                using Payload = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<Payload, AgentEvent::ContentDelta>) {
                    // A delta that only repeats the text of the tool calls before it is skipped,
                    // as that text is already in the chat. The exchange forgets the text at the
                    // first delta, whatever it holds: after "Let me check", one delta "Let me
                    // check" is dropped and a second one is appended.
                    if (std::exchange(assistant.repeated_text, std::nullopt) == payload.text)
                        return;
                    assistant.streaming_text += payload.text;
                } else if constexpr (std::is_same_v<Payload, AgentEvent::FinalMessage>) {
                    // The final message replaces the streamed pieces: after the deltas "Hel" and
                    // "lo" the stream is emptied and one entry "Hello" is added. Keeping the
                    // stream would show the answer twice once the run finishes.
                    assistant.streaming_text.clear();
                    assistant.chat_entries.push_back({ ChatEntry::Assistant { payload.text } });
                    assistant.conversation->push(ChatMessage { Role::Assistant, std::move(payload.text), std::nullopt, std::nullopt });
                } else if constexpr (std::is_same_v<Payload, AgentEvent::ToolCalls>) {
                    move_streaming_text();
                    // Copied here because the next line moves the content into the conversation.
                    assistant.repeated_text = payload.content;
                    assistant.conversation->push(ChatMessage { Role::Assistant, std::move(payload.content), std::move(payload.tool_calls), std::nullopt });
                } else if constexpr (std::is_same_v<Payload, AgentEvent::ToolResult>) {
                    // Only collected here; apply_document_actions takes them later in the same
                    // frame, even when the run finishes in it.
                    for (auto& action : payload.actions)
                        assistant.pending_actions.push_back(std::move(action));
                    // The conversation gets a copy of the content, since the chat entry on the
                    // next line takes the string itself. The call id ties this result to the tool
                    // call it answers.
                    assistant.conversation->push(ChatMessage { Role::Tool, payload.content, std::nullopt, std::move(payload.tool_call_id) });
                    assistant.chat_entries.push_back({ ChatEntry::Tool { std::move(payload.name), std::move(payload.content) } });
                } else if constexpr (std::is_same_v<Payload, AgentEvent::ContextRequest>) {
                    // Only noted: the answer waits until this frame's actions are applied, or it
                    // would list the documents as they were before them.
                    context_asked = true;
                } else if constexpr (std::is_same_v<Payload, assistant::Usage>) {
                } else if constexpr (std::is_same_v<Payload, AgentEvent::Finished>) {
                    finished = true;
                } else if constexpr (std::is_same_v<Payload, AgentEvent::Error>) {
                    // The words that came before the failure stay above it.
                    move_streaming_text();
                    assistant.chat_entries.push_back({ ChatEntry::Error { std::move(payload.text) } });
                } else if constexpr (std::is_same_v<Payload, assistant::AgentStatus>) {
                    assistant.agent_status = std::move(payload);
                }
            },
            event.value);
    }
    if (finished) {
        // Keeps what was streamed by a run that ended without a final message or an error. After
        // either of those the stream is empty, unless more deltas came.
        move_streaming_text();
        assistant.agent_status = {};
        assistant.agent_events.reset();
        assistant.context_sender.reset();
    }
    return { finished, context_asked };
}

std::string stale_edit_text(DocumentHandle const& target)
{
    return stdx::concat({ stdx::quoted(target.read()->file_name), ": ", tr("errors.assistant_edit_not_applied") });
}

// Step 6.
void apply_document_actions(PumpState& state)
{
    auto& assistant = state.assistant;
    // The list is emptied before the first action runs, so no action is applied again in the next
    // frame.
    auto actions = std::exchange(assistant.pending_actions, {});
    if (actions.empty())
        return;
    // An index names the document of the context the tool was given; one that has been
    // closed since is gone.
    auto resolve = [&](size_t index) -> std::optional<DocumentHandle> {
        // Asked anew for each index, because an earlier action of the same batch may have added a
        // document. With A, B and C in the context and B closed since, index 2 still gives C and
        // index 1 gives nothing.
        auto open = state.documents.unique_documents();
        // Before a context has been sent the list is empty, and the index counts in the documents
        // open now.
        auto const& seen = assistant.context_documents.empty() ? open : assistant.context_documents;
        if (index >= seen.size() || !contains(open, seen[index]))
            return std::nullopt;
        return seen[index];
    };
    for (auto& action : actions) {
        std::visit(
            [&](auto& payload) {
                using Payload = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<Payload, DocumentAction::Edit>) {
                    auto target = resolve(payload.document_index);
                    if (!target)
                        return;
                    // The edits queued before go in first: requests computed from text that
                    // has changed since would land in the wrong places.
                    state.editor.drain();
                    // The edits hold only for the text they were computed from. If they were made
                    // at change count 7 and the drain above brought the document to 8, they are
                    // refused with a chat entry. A second edit from the same count is refused
                    // likewise once the first has moved it.
                    if (target->read()->change_count() != payload.change_count) {
                        assistant.chat_entries.push_back({ ChatEntry::Error { stale_edit_text(*target) } });
                        return;
                    }
                    // Applied at once, through the queue: the context the agent asks for next
                    // reads the edited text.
                    for (auto& request : payload.edits)
                        state.editor.queue_request(*target, std::move(request));
                    // The queue was drained above, so this count comes from this action's requests
                    // alone. A document they left unchanged is not listed for a redline.
                    bool const changed = state.editor.drain() > 0;
                    if (changed && !contains(assistant.agent_edited_documents, *target))
                        assistant.agent_edited_documents.push_back(*target);
                } else if constexpr (std::is_same_v<Payload, DocumentAction::CreateDocument>) {
                    if (!payload.document)
                        return;
                    // Starting from a blank record gives the fields not set below the values of a
                    // new document.
                    auto created = document::OpenDocument::blank();
                    created.docx = std::move(*payload.document);
                    created.file_name = std::move(payload.filename);
                    created.only_in_memory = true;
                    auto handle = state.documents.add_loaded(std::move(created));
                    state.commands.push(command::FocusDocument { handle });
                } else if constexpr (std::is_same_v<Payload, DocumentAction::Compare>) {
                    auto original = resolve(payload.original_index);
                    auto modified = resolve(payload.modified_index);
                    // If either document was closed since, there is nothing to compare and the
                    // action is dropped.
                    if (!original || !modified)
                        return;
                    // Built on a worker; the window answers meanwhile and opens it when it is done.
                    std::vector<std::string> dropped;
                    // This runs after the present call has returned, so it captures only the name,
                    // by value, and is handed the document manager and the command queue when it
                    // runs. The name is fixed now, while both documents are known to be open.
                    auto deliver = [name = comparison_name(*original, *modified)](std::optional<document::OpenDocument> built, DocumentManager& documents, FrameCommands& commands) {
                        if (!built)
                            return;
                        built->file_name = name;
                        auto handle = documents.add_loaded(std::move(*built));
                        documents.move_right(handle);
                        commands.push(command::FocusDocument { handle });
                    };
                    if (state.redlines)
                        state.redlines->start(original, modified, state.blackline, std::move(deliver), state.errors ? *state.errors : dropped);
                } else if constexpr (std::is_same_v<Payload, DocumentAction::Focus>) {
                    auto target = resolve(payload.document_index);
                    if (!target)
                        return;
                    if (!state.documents.is_focused(*target))
                        state.commands.push(command::FocusDocument { *target });
                }
            },
            action.value);
    }
}

// Step 7.
void answer_context_request(PumpState& state, bool asked)
{
    auto& assistant = state.assistant;
    if (!asked)
        return;
    assistant::ToolContext context;
    // The position in this list is the index the agent is given, and the same list is kept below
    // for resolve, so both sides count alike.
    auto open = state.documents.unique_documents();
    for (size_t index = 0; index < open.size(); ++index) {
        // The active document is the focused one: a pane beside shows another.
        bool const focused = state.documents.is_focused(open[index]);
        auto access = open[index].read();
        context.documents.push_back({ access->file_name, access->path, open[index], index, focused });
    }
    // An empty path counts as no folder; the archive is passed on only together with a folder.
    if (auto const& folder = state.documents.library.root.path; folder && !folder->empty()) {
        context.open_folder = *folder;
        context.open_archive = state.documents.library.archive;
    }
    // The sender is gone when the run finished in this frame's drain; the list of the previous
    // context then stays as it was.
    if (assistant.context_sender) {
        assistant.context_documents = std::move(open);
        (void)assistant.context_sender->send(std::move(context));
    }
}

// Step 8.
void open_run_redlines(PumpState& state, bool was_running)
{
    auto& assistant = state.assistant;
    // While the run goes on its edited documents keep collecting, so each gets its redline after
    // the last edit instead of after every one.
    if (assistant.running())
        return;
    // Both lists are emptied before the checks below, so that the next run does not start with
    // this one's documents even when no redline is opened.
    auto edited = std::exchange(assistant.agent_edited_documents, {});
    assistant.context_documents.clear();
    // Passes only in the frame in which the run ended; in later idle frames both values are false.
    if (!was_running)
        return;
    if (!state.redlines)
        return;
    std::vector<std::string> dropped;
    auto open = state.documents.unique_documents();
    for (auto const& handle : edited) {
        // A document closed since its edit gets no redline.
        if (contains(open, handle))
            assistant.redlines.show(*state.redlines, handle, state.blackline, state.errors ? *state.errors : dropped);
    }
}

}

void pump_background(PumpState& state)
{
    take_update(state);
    redline_comparison_texts(state);
    annotator::update_defined_terms(state.defined_terms, state.documents.unique_documents(), [&](document::DocumentHandle const& handle) { return state.editor.content_arriving(handle); });
    // The hook may be unset, and calling an empty std::function throws.
    if (state.hooks.refresh_caret_formatting)
        state.hooks.refresh_caret_formatting();
    // Read before the drain, which can end the run; read after it, the end would go unnoticed and
    // no redlines would open.
    bool was_running = state.assistant.running();
    Drained const drained = drain_agent_events(state);
    // Actions go before the context answer, which must show their edits and new documents. They
    // also go before open_run_redlines, which clears the list their indices count in and reads the
    // edited documents they record.
    apply_document_actions(state);
    answer_context_request(state, drained.context_asked);
    open_run_redlines(state, was_running);
    // Done in every frame, with or without a run, since the user can edit a document long after
    // its redline was opened.
    if (state.redlines) {
        std::vector<std::string> dropped;
        state.assistant.redlines.keep_current(state.documents, *state.redlines, rendering::monotonic_now(), state.blackline, state.errors ? *state.errors : dropped);
    }
}

void install_update_at_exit(UpdateState& update)
{
    // Without a pending installation the exit has nothing to hand over; the reset below makes a
    // second call do nothing.
    if (update.installation)
        update.installation->install_at_exit();
    update.installation.reset();
}

}
