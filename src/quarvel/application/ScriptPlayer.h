#pragma once

#include "platform/PanelLayout.h"
#include "platform/Window.h"
#include "quarvel/application/InputScript.h"
#include "rendering/MonotonicTime.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {
class InAppDialogs;
}

namespace quarvel::app {

class Application;

// Plays an input script in the window, one step a frame; waits end on their condition or
// after a time limit, never after a count of frames.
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
    // After the frame is drawn: writes a screenshot the step asked for.
    void after_render(platform::Window&);

    bool is_done() const { return m_next >= m_steps.size() && !m_release_pending && !m_screenshot && m_gesture.empty(); }
    // The next step needs frames at once: all but a frame count, which lets the window sleep.
    bool wants_frames() const { return !is_done() && !m_count; }
    // How long until a frame count ends; nothing when none runs.
    std::optional<double> seconds_to_next_check() const;
    // A frame count's time is up.
    bool check_due() const { return seconds_to_next_check().value_or(1) <= 0; }
    // Why the script failed, once it did.
    std::optional<std::string> const& failure() const { return m_failure; }

private:
    std::vector<ScriptStep> m_steps;
    size_t m_next { 0 };
    std::optional<rendering::MonotonicTime> m_waiting_since;
    bool m_release_pending { false };
    float m_pointer_x { 0 };
    float m_pointer_y { 0 };
    std::optional<std::string> m_screenshot;
    // A running frame count: when it ends and the frames drawn so far.
    struct FrameCount {
        rendering::MonotonicTime until;
        size_t frames { 0 };
    };
    std::optional<FrameCount> m_count;
    std::optional<std::string> m_failure;
    // Where the control a click waits for was drawn in the frame before.
    std::optional<platform::Rect> m_item_drawn;
    // Pointer states still to be given, one a frame.
    std::deque<platform::Window::ScriptedPointer> m_gesture;
};

}
