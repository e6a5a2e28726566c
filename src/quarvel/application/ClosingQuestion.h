#pragma once

#include <cstdint>

namespace quarvel::app {

// The question asked when the window closes with unsaved changes: Save, Don't Save or
// Cancel. Saving first closes only once every document is saved.
class ClosingQuestion {
public:
    enum class State : uint8_t {
        // Nothing asked, or cancelled: the window stays.
        Idle,
        // The question is shown.
        Asking,
        // Save was chosen: the window closes when nothing unsaved is left.
        SavingBeforeClose,
        // The window may close.
        Approved,
    };
    enum class Answer : uint8_t {
        Save,
        DontSave,
        Cancel,
    };

    State state() const { return m_state; }
    bool approved() const { return m_state == State::Approved; }

    void ask() { m_state = State::Asking; }
    void answer(Answer answer)
    {
        switch (answer) {
        case Answer::Save:
            m_state = State::SavingBeforeClose;
            return;
        case Answer::DontSave:
            m_state = State::Approved;
            return;
        case Answer::Cancel:
            m_state = State::Idle;
            return;
        }
    }
    // After a frame's saving: closes when nothing is left unsaved, stays open (and asks again
    // at the next close) when a save failed or Save As was cancelled.
    void after_saving(bool unsaved_left, bool save_pending)
    {
        if (m_state != State::SavingBeforeClose || save_pending)
            return;
        m_state = unsaved_left ? State::Idle : State::Approved;
    }

private:
    State m_state { State::Idle };
};

}
