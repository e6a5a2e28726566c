#pragma once

#include "platform/Window.h"
#include "quarvel/application/InputScript.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {
class InAppDialogs;
class XServerInput;
}

namespace quarvel::app {

class Application;

// Plays an input script in the window, one step a frame; waits end on their condition or
// after a time limit, never after a count of frames. Input through the X server goes in
// batches, each ended by a marker: the next step comes once the window has the marker.
class ScriptPlayer {
public:
    static constexpr double wait_limit_seconds = 60;

    explicit ScriptPlayer(std::vector<ScriptStep> steps)
        : m_steps(std::move(steps))
    {
    }

    // The script named by QUARVEL_INPUT_SCRIPT; nothing without one. A script that cannot be
    // read is reported on standard error and not played.
    static std::optional<ScriptPlayer> from_environment();

    // Before the frame: feeds the window the next step's input.
    void before_frame(platform::Window&, Application&, platform::InAppDialogs&);
    // After the frame is drawn: writes a screenshot the step asked for; a quiet wait is told
    // what the frame drew.
    void after_render(platform::Window&, Application const&, platform::InAppDialogs const&);

    bool is_done() const { return m_next >= m_steps.size() && !m_screenshot && m_gesture.empty() && m_text_batches.empty() && !m_marker_due; }
    // The next step needs frames at once: all but a frame count and input on its way through the
    // X server, which let the window sleep (the input wakes it).
    bool wants_frames() const { return !is_done() && !m_count && !m_marker_due && !quiet_wait(); }
    // How long until a frame count ends, or the wait for input on its way gives up; nothing
    // when neither runs.
    std::optional<double> seconds_to_next_check() const;
    // A frame count's time is up.
    bool check_due() const { return seconds_to_next_check().value_or(1) <= 0; }
    // Why the script failed, once it did.
    std::optional<std::string> const& failure() const { return m_failure; }

private:
    // The next step is a wait that draws no frames of its own (told after each frame the
    // window draws by itself), with nothing else under way.
    bool quiet_wait() const;
    // Whether a condition wait's condition holds as the window stands, and what it waits for.
    static bool holds(ScriptStep const&, Application const&, platform::InAppDialogs const&);
    // The same, with what the script remembered when the wait began (an animation's frames).
    bool step_holds(ScriptStep const&, Application const&, platform::InAppDialogs const&) const;
    static char const* waited_for(ScriptStep::Kind);
    void play_step(platform::Window&, Application&, platform::InAppDialogs&);
    // The pointer's next state, given to the window directly or through the X server.
    void give_pointer(platform::Window&, platform::Window::ScriptedPointer);
    // The window's X server input; the script fails without one.
    platform::XServerInput* x_input(platform::Window&);
    void end_batch(platform::Window&, platform::XServerInput&);
    void fail(std::string);

    std::vector<ScriptStep> m_steps;
    size_t m_next { 0 };
    std::optional<rendering::MonotonicTime> m_waiting_since;
    // Frames drawn since the next step became the next one: a control is clicked where two of
    // them drew it, not where it stood before the step before took effect.
    size_t m_frames_in_step { 0 };
    // Input goes through the X server.
    bool m_x_server { false };
    // The count of markers the window must have had before the script goes on, and since when.
    std::optional<uint64_t> m_marker_due;
    rendering::MonotonicTime m_batch_sent_at {};
    // Text still to be typed, batch by batch.
    std::deque<std::string> m_text_batches;
    // The buttons held down for the script (by the X server, or in the scripted pointer).
    bool m_primary_down { false };
    bool m_secondary_down { false };
    std::optional<std::string> m_screenshot;
    // A running frame count: when it ends and the frames drawn so far.
    struct FrameCount {
        rendering::MonotonicTime until;
        size_t frames { 0 };
    };
    std::optional<FrameCount> m_count;
    // When the last mark was given. When the last frame was drawn; since when a batch that
    // arrived waits for the frame that takes it (its sending, or the end of the frame it was
    // sent in); the longest such wait since the last expect-answers.
    std::optional<rendering::MonotonicTime> m_mark;
    rendering::MonotonicTime m_drawn_at {};
    std::optional<rendering::MonotonicTime> m_answer_from;
    double m_slowest_answer { 0 };
    // The count of frames the animations had turned when a wait for the next began.
    std::optional<uint64_t> m_frames_turned_from;
    std::optional<std::string> m_failure;
    // Pointer states still to be given, one a frame.
    std::deque<platform::Window::ScriptedPointer> m_gesture;
};

}
