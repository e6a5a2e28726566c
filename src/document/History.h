#pragma once

#include "cursor/DecisionTape.h"
#include "cursor/EditOp.h"
#include "cursor/Identity.h"
#include "docx/parts/Docx.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::document {

// One recorded edit: the target it was applied to, a deep copy of the request, the identity of
// the moment (a replayed comment keeps its author) and what its first application decided.
struct HistoryEntry {
    // A deep copy (the request is moved, never copied in passing).
    HistoryEntry clone() const;

    cursor::EditTarget selection;
    cursor::EditRequest request;
    cursor::Identity identity;
    std::vector<cursor::DecisionTape::Decision> decisions;
    // Typed text: when it was typed.
    std::optional<rendering::MonotonicTime> typed_at;
    // Undone and redone together with the entry before it: typing that went on.
    bool joins_previous { false };
};

// The text a paste's piece put in; nothing for an entry no paste made.
std::optional<size_t> pasted_bytes(HistoryEntry const&);
// The blocks a paste's piece puts in (none for an operation no paste makes): a line ended, or
// an HTML paragraph past the first, which joins the one the caret stands in (a later piece's
// HTML starts with an empty paragraph that joins the one before).
uint64_t pasted_blocks(cursor::EditOp const&);

// Applies a request to a model at its stored target through the editing operations (a copy of
// its operation, which they consume); decisions come from and go to the tape. The new caret or
// range, or nothing when the selection is to stay.
std::optional<cursor::EditTarget> apply_request(docx::Docx&, cursor::EditRequest const&, cursor::Identity const&, cursor::DecisionTape&);

// A model that never changes, which a history starts from: kept whole, or the bytes of the
// package it was loaded from, read again when it is first asked for, so that a document as
// loaded holds no second model (its archive shares the bytes). Copies share what they hold,
// the model read from the package included, and may be read on any thread.
class BaseModel {
public:
    BaseModel() = default;
    BaseModel(std::shared_ptr<docx::Docx const> kept)
        : m_kept(std::move(kept))
    {
    }
    // The model that `bytes` open to (docx::Docx::open with its default limits).
    static BaseModel from_package(std::shared_ptr<std::string const> bytes);

    explicit operator bool() const { return m_kept || m_package; }
    void reset() { *this = {}; }
    // The model kept whole; null for one read from its package.
    std::shared_ptr<docx::Docx const> const& kept() const { return m_kept; }
    // The bytes it is read from; null for a kept one.
    std::shared_ptr<std::string const> package() const;
    // Whether the model read from the package is held.
    bool holds_read_model() const;

    // The model to read: the kept one, the one read from the package and held, or one read
    // now and not held.
    std::shared_ptr<docx::Docx const> shared() const;
    // The model, held from now on by every copy: undo, redo and redlines read it again and
    // again.
    std::shared_ptr<docx::Docx const> held() const;
    // A model of the caller's own to change: a copy of the model, or one read now.
    docx::Docx copy() const;

private:
    struct Package;
    std::shared_ptr<docx::Docx const> m_kept;
    std::shared_ptr<Package> m_package;
};

// The model after `entries`, applied in order to a copy of `base`.
docx::Docx replay(docx::Docx const& base, std::span<HistoryEntry const> entries);
docx::Docx replay(BaseModel const& base, std::span<HistoryEntry const> entries);

// A state to put back into a document: a model and its caret or range.
struct HistoryState {
    docx::Docx model;
    cursor::EditTarget target;
};

// A document's edits since it was loaded: the model as it was then (a copy, or read again from
// its package by the first undo or redo), and the requests applied since, oldest first. Undo
// and redo rebuild the model from the base by replaying the entries up to the position;
// nothing is ever applied in reverse.
class History {
public:
    // A pause in typing longer than this ends its undo step.
    static constexpr std::chrono::milliseconds typing_pause { 1500 };

    // `base` is the model the history starts from; the caller hands over a copy
    // (docx::Docx::clone()).
    explicit History(docx::Docx base);
    // A base shared with others, or read from its package when asked for: it is never changed.
    explicit History(BaseModel base);
    History(History&&) noexcept = default;
    History& operator=(History&&) noexcept = default;

    // The base to read (read from its package when it is not kept).
    std::shared_ptr<docx::Docx const> base() const { return m_base.shared(); }
    // The base itself, for another thread to read while the history goes on.
    BaseModel const& shared_base() const { return m_base; }
    std::span<HistoryEntry const> entries() const { return m_entries; }
    size_t position() const { return m_position; }
    // How many times the model has changed (edits, undos and redos), never going back.
    uint64_t change_count() const { return m_change_count; }
    rendering::MonotonicTime changed_at() const { return m_changed_at; }
    std::optional<cursor::EditTarget> const& latest_selection() const { return m_latest_selection; }

    // Drops the undone entries, appends the entry and stands after it.
    void record(HistoryEntry);
    // Drops the undone entries, as if they had never been recorded (a paste given up half way).
    void drop_undone();
    void set_latest_selection(cursor::EditTarget target) { m_latest_selection = std::move(target); }
    // Whether text typed at `at` at `now` goes on with the latest entry's undo step: that entry
    // is typing, nothing was undone or saved since, the caret stayed where the typing left it
    // and the typing did not pause.
    bool continues_typing(cursor::EditTarget const& at, rendering::MonotonicTime now) const;
    // One undo step back or forward (typing that went on is one step); false (nothing changed)
    // at either end.
    bool step_back();
    bool step_forward();
    // Where step_forward would stand: the end of the undo step at the position.
    size_t step_end() const;
    // Where step_back would stand: the start of the undo step before the position.
    size_t step_start() const;
    // One entry on, perhaps inside an undo step: a redo that applies a step's entries one at
    // a time. False at the end.
    bool forward_one();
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
    // The model at the position is not what the file holds (a revert that could not be written).
    void mark_unsaved() { m_saved_position.reset(); }
    // Whether the file holds the base model: nothing was saved since the history began.
    bool base_is_saved() const { return m_saved_position == size_t(0); }

private:
    BaseModel m_base;
    std::optional<cursor::EditTarget> m_latest_selection;
    std::vector<HistoryEntry> m_entries;
    rendering::MonotonicTime m_changed_at;
    size_t m_position { 0 };
    uint64_t m_change_count { 0 };
    std::optional<size_t> m_saved_position { 0 };
};

}
