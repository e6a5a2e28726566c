#include "document/Editor.h"

#include "document/Guard.h"

#include <atomic>
#include <utility>

namespace quarvel::document {

struct UndoReplay {
    // Set once `model` or `failure` is written.
    std::atomic<bool> done { false };
    std::optional<docx::Docx> model;
    std::optional<std::string> failure;
};

bool Editor::undo_in_background(DocumentHandle const& handle, OpenDocument& held)
{
    if (m_applying || m_undoing || held.read_only || !held.history)
        return false;
    History& history = *held.history;
    size_t const start = history.step_start();
    if (start == history.position())
        return false;
    size_t bytes = 0;
    for (size_t at = 0; at < start; ++at)
        bytes += pasted_bytes(history.entries()[at]).value_or(0);
    if (bytes < paste_piece_bytes && held.docx.document.body.children.size() < undo_apart_blocks)
        return false;
    // The thread works on copies: the entries before the step and the base, which copies share.
    std::vector<HistoryEntry> entries;
    entries.reserve(start);
    for (auto const& entry : history.entries().first(start))
        entries.push_back(entry.clone());
    auto replay = std::make_shared<UndoReplay>();
    m_undoing = RunningUndo { handle.weak(), held.change_count(), replay,
        std::jthread([replay, base = history.shared_base(), entries = std::move(entries), name = held.file_name, wake = wake] {
            auto made = guarded(GuardedWork::Edit, name, [&] { replay->model = document::replay(*base.held(), entries); });
            if (made.is_error()) {
                replay->model.reset();
                replay->failure = made.error().chain();
            }
            replay->done.store(true, std::memory_order_release);
            if (wake)
                wake();
        }) };
    return true;
}

void Editor::finish_undo()
{
    if (!m_undoing || !m_undoing->replay->done.load(std::memory_order_acquire))
        return;
    RunningUndo undoing = std::move(*m_undoing);
    m_undoing.reset();
    UndoReplay& replay = *undoing.replay;
    if (replay.failure) {
        failures.push_back(std::move(*replay.failure));
        return;
    }
    auto handle = undoing.document.lock();
    if (handle.is_null() || !replay.model)
        return;
    auto document = handle.write();
    if (!document->history || document->change_count() != undoing.change_count)
        return;
    History& history = *document->history;
    if (!history.step_back())
        return;
    document->restore_edited(HistoryState { std::move(*replay.model), history.entries()[history.position()].selection });
}

}
