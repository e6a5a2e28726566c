#pragma once

#include "quarvel/application/InputScript.h"
#include "rendering/MonotonicTime.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {
class InAppDialogs;
class Window;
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

    bool is_done() const { return m_next >= m_steps.size() && !m_release_pending && !m_toolkit_key && !m_screenshot; }

private:
    std::vector<ScriptStep> m_steps;
    size_t m_next { 0 };
    std::optional<rendering::MonotonicTime> m_waiting_since;
    bool m_release_pending { false };
    // The GLFW code of a key the toolkit holds down until the next frame.
    std::optional<int> m_toolkit_key;
    float m_pointer_x { 0 };
    float m_pointer_y { 0 };
    std::optional<std::string> m_screenshot;
};

}
