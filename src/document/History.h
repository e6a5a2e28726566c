#pragma once

#include "cursor/EditOp.h"
#include "cursor/Formatting.h"
#include "cursor/Identity.h"
#include "docx/parts/Docx.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quarvel::document {

// What the first application of a request decided from outside the model (the clock, the
// formatting at the caret), in the order it decided it. A replay takes the same decisions
// back, so undo and redo rebuild exactly the model the user saw.
class DecisionTape {
public:
    struct CommentDate {
        std::string date;
    };
    struct TogglePatch {
        cursor::RunFormatPatch patch;
    };
    using Decision = std::variant<CommentDate, TogglePatch>;

    // A tape for a first application: every decision is made and written.
    static DecisionTape recording() { return DecisionTape(Mode::Recording); }
    // Plays back `decisions`; a decision missing from them is made afresh.
    static DecisionTape replaying(std::span<Decision const> decisions);

    // The date of a new comment: the recorded one on replay, else `now()` recorded.
    template<typename Decide>
    std::string comment_date(Decide const& now)
    {
        if (auto const* recorded = next<CommentDate>())
            return recorded->date;
        std::string date = now();
        record(CommentDate { date });
        return date;
    }

    // The patch a toggle of run properties applies: the recorded one on replay, else the one
    // `decide()` computes from the formatting at the caret, recorded.
    template<typename Decide>
    cursor::RunFormatPatch toggle_patch(Decide const& decide)
    {
        if (auto const* recorded = next<TogglePatch>())
            return recorded->patch.clone();
        cursor::RunFormatPatch patch = decide();
        record(TogglePatch { patch.clone() });
        return patch;
    }

    std::vector<Decision> take() && { return std::move(m_recorded); }

private:
    enum class Mode : uint8_t {
        Recording,
        Replaying,
    };
    explicit DecisionTape(Mode mode)
        : m_mode(mode)
    {
    }

    template<typename T>
    T const* next()
    {
        if (m_mode != Mode::Replaying || m_next >= m_playback.size())
            return nullptr;
        return std::get_if<T>(&m_playback[m_next++]);
    }
    void record(Decision decision)
    {
        if (m_mode == Mode::Recording)
            m_recorded.push_back(std::move(decision));
    }

    Mode m_mode;
    std::span<Decision const> m_playback;
    size_t m_next { 0 };
    std::vector<Decision> m_recorded;
};

// One recorded edit: the target it was applied to, a deep copy of the request, the identity of
// the moment (a replayed comment keeps its author) and what its first application decided.
struct HistoryEntry {
    cursor::EditTarget selection;
    cursor::EditRequest request;
    cursor::Identity identity;
    std::vector<DecisionTape::Decision> decisions;
};

// A state to put back into a document: a model and its caret or range.
struct HistoryState {
    docx::Docx model;
    cursor::EditTarget target;
};

// A document's edits since it was loaded: a copy of the model as it was then, and the requests
// applied since, oldest first. Undo and redo rebuild the model from the base by replaying the
// entries up to the position; nothing is ever applied in reverse.
class History {
public:
    // `base` is the model the history starts from; the caller hands over a copy
    // (docx::Docx::clone()).
    explicit History(docx::Docx base);
    History(History&&) noexcept = default;
    History& operator=(History&&) noexcept = default;

    docx::Docx const& base() const { return m_base; }
    std::span<HistoryEntry const> entries() const { return m_entries; }
    size_t position() const { return m_position; }
    rendering::MonotonicTime changed_at() const { return m_changed_at; }
    std::optional<cursor::EditTarget> const& latest_selection() const { return m_latest_selection; }

    // Drops the undone entries, appends the entry and stands after it.
    void record(HistoryEntry);
    void set_latest_selection(cursor::EditTarget target) { m_latest_selection = std::move(target); }
    // One entry back or forward; false (nothing changed) at either end.
    bool step_back();
    bool step_forward();
    void touch() { m_changed_at = rendering::monotonic_now(); }

    // The model at the position, with the target of the next (undone) entry, or the latest
    // selection at the end; nothing at the end without a latest selection.
    std::optional<HistoryState> state_at() const;
    // The model after the first `count` entries.
    docx::Docx replayed(size_t count) const;

    // The position whose model is on disk; a saved state that an edit after undo cut away can
    // never come back.
    void mark_saved() { m_saved_position = m_position; }
    bool has_unsaved_changes() const { return m_saved_position != m_position; }

private:
    docx::Docx m_base;
    std::optional<cursor::EditTarget> m_latest_selection;
    std::vector<HistoryEntry> m_entries;
    rendering::MonotonicTime m_changed_at;
    size_t m_position { 0 };
    std::optional<size_t> m_saved_position { 0 };
};

}
