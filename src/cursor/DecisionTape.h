#pragma once

#include "cursor/Formatting.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quarvel::cursor {

// What the first application of an edit decided from outside its request (the clock, the
// formatting at the caret), in the order it decided it. A replay takes the same decisions
// back, so undo and redo rebuild exactly the model the user saw.
class DecisionTape {
public:
    struct CommentDate {
        std::string date;
    };
    struct TogglePatch {
        RunFormatPatch patch;
    };
    using Decision = std::variant<CommentDate, TogglePatch>;

    // A tape for a first application: every decision is made and written.
    static DecisionTape recording() { return DecisionTape(Mode::Recording); }
    // Plays back `decisions`; a decision missing from them is made afresh.
    static DecisionTape replaying(std::span<Decision const> decisions)
    {
        DecisionTape tape(Mode::Replaying);
        tape.m_playback = decisions;
        return tape;
    }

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
    RunFormatPatch toggle_patch(Decide const& decide)
    {
        if (auto const* recorded = next<TogglePatch>())
            return recorded->patch.clone();
        RunFormatPatch patch = decide();
        // Made in its place in the tape, not moved there.
        if (m_mode == Mode::Recording)
            m_recorded.emplace_back(std::in_place_type<TogglePatch>, TogglePatch { patch.clone() });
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

}
