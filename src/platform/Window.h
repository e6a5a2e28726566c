#pragma once

#include "platform/InputQueue.h"
#include "platform/InputRouter.h"
#include "platform/InterfaceFonts.h"
#include "platform/Pasteboard.h"
#include "platform/RgbaImage.h"
#include "platform/WindowCommands.h"
#include "stdx/ErrorOr.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;
struct ImGuiContext;

namespace quarvel::platform {

class PartialFrames;
class ToolkitClipboard;
class XServerInput;

enum class WindowResizable : uint8_t {
    No,
    Yes,
};

enum class WindowDecorations : uint8_t {
    System,
    None,
};

struct WindowOptions {
    std::string title;
    int width { 1280 };
    int height { 720 };
    int x { 0 };
    int y { 0 };
    WindowResizable resizable { WindowResizable::Yes };
    WindowDecorations decorations { WindowDecorations::System };
    // An empty image leaves the window without an icon of its own.
    RgbaImage icon;
};

struct PointerPosition {
    float x { 0 };
    float y { 0 };
};

// The program's window: a GLFW window with an OpenGL 3.3 core context, the GUI toolkit
// (Dear ImGui with its GLFW and OpenGL 3 backends), the keyboard's router and the
// application's input queue.
// One per process; every call on the main thread.
class Window final : public WindowCommands {
public:
    static stdx::ErrorOr<std::unique_ptr<Window>> create(WindowOptions const&);
    ~Window();

    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;

    // Waits for input, or for at most `seconds` (0 polls; none waits until something comes),
    // and takes in what arrived.
    void wait_events(std::optional<double> seconds);
    // Wakes the waiting window; from any thread.
    static void wake();
    // What woke the window since the last call: input that reached it, or wake() called
    // (a worker's answer).
    struct Woken {
        bool input { false };
        bool outside { false };
    };
    Woken take_woken();

    // Starts a toolkit frame; moves the window while a drag from begin_drag_move lasts.
    void begin_frame();
    // Ends the toolkit frame without drawing it; the next begin_frame runs the frame again
    // without the keyboard input the discarded one took.
    void discard_frame();
    // Draws the frame into the back buffer.
    void render();
    // The next frame is drawn everywhere, not only where it changed.
    void draw_whole_next();
    // Shows the drawn frame and drops the frame's unclaimed keyboard input.
    void present();
    // Whether the toolkit's state, as the frame just shown left it, needs another frame to show
    // what the input did: a button let go that the toolkit saw only held, a window that measures
    // itself before it shows, a focus move asked for, or the hovered, active or focused item, the
    // focused window or the open pop-ups changed since the frame before.
    bool toolkit_unsettled();
    // The drawn frame, as render() left it in the back buffer.
    RgbaImage read_back_buffer() const;

    bool close_requested() const;
    // The close stays undone (the user is asked first).
    void cancel_close();
    bool is_focused() const;

    // The display's pixels per point; nothing when the platform does not say.
    std::optional<float> native_pixels_per_point() const;
    // The largest texture side the OpenGL context takes.
    size_t max_texture_side() const;
    // Paths dropped on the window since the last call.
    std::vector<std::string> take_dropped_paths();

    // A pointer given by a script instead of the device's, from the next frame on, until
    // cleared.
    struct ScriptedPointer {
        float x { 0 };
        float y { 0 };
        bool primary_down { false };
        bool secondary_down { false };
    };
    void set_scripted_pointer(std::optional<ScriptedPointer> pointer) { m_scripted_pointer = pointer; }
    // The wheel turned, as the window library reports it (positive y: up).
    void give_wheel(double x_offset, double y_offset);

    // Gives the window this size in screen coordinates (for scripts that show whole pages).
    void set_size(int width, int height);

    void request_close() override;
    void minimize() override;
    void maximize() override;
    void restore() override;
    bool is_maximized() const override;
    void begin_drag_move() override;

    // The pointer in window coordinates as the toolkit last saw it; nothing before any input.
    std::optional<PointerPosition> pointer_position() const;

    // The toolkit's text fields copy and paste through `pasteboard` from now on; it must
    // outlive the window.
    void use_pasteboard(Pasteboard& pasteboard);

    // Input sent to this window through the X server, made on first use; an error when the
    // display cannot take it.
    stdx::ErrorOr<XServerInput*> x_server_input();
    // How many of the X server input's markers arrived (each ends a batch of its input).
    uint64_t markers_arrived() const { return m_markers_arrived; }

    InputQueue& input() { return m_input; }
    // Every key and typed character of the window goes through it.
    InputRouter& router() { return m_router; }
    InterfaceFonts const& fonts() const { return m_fonts; }

private:
    Window() = default;
    stdx::ErrorOr<void> open(WindowOptions const&);
    void follow_drag();
    // The pointer in screen coordinates.
    std::pair<double, double> screen_pointer() const;
    // The wheel's turns, with the modifier keys held as they come.
    static void scroll_callback(GLFWwindow*, double x_offset, double y_offset);
    static Modifiers held_modifiers(GLFWwindow*);

    static void key_callback(GLFWwindow*, int key, int scancode, int action, int mods);
    static void mouse_button_callback(GLFWwindow*, int button, int action, int mods);
    static void cursor_position_callback(GLFWwindow*, double x, double y);
    static void cursor_enter_callback(GLFWwindow*, int entered);
    static void focus_callback(GLFWwindow*, int focused);
    static void size_callback(GLFWwindow*, int width, int height);
    static void refresh_callback(GLFWwindow*);
    // Marks that input came.
    static void note_input(GLFWwindow*);
    static void char_callback(GLFWwindow*, unsigned int code_point);
    static void drop_callback(GLFWwindow*, int count, char const** paths);
    InputRouter::ToolkitInput toolkit_input();

    GLFWwindow* m_window { nullptr };
    ImGuiContext* m_imgui { nullptr };
    bool m_glfw_backend { false };
    bool m_opengl_backend { false };
    // The toolkit's font atlas is on its texture, and its pixels and fonts gone from memory.
    bool m_atlas_uploaded { false };
    InputQueue m_input;
    InputRouter m_router { m_input, toolkit_input() };
    InterfaceFonts m_fonts;
    std::unique_ptr<ToolkitClipboard> m_clipboard;
    std::unique_ptr<XServerInput> m_x_input;
    uint64_t m_markers_arrived { 0 };
    // The toolkit's state as the last frame left it, for toolkit_unsettled.
    struct ToolkitMarks {
        uint32_t hovered { 0 };
        uint32_t active { 0 };
        uint32_t navigated { 0 };
        void const* focused_window { nullptr };
        void const* hovered_window { nullptr };
        uint32_t popups { 0 };
        uint32_t top_popup { 0 };
        int windows { 0 };
        bool text_input { false };
        bool operator==(ToolkitMarks const&) const = default;
    };
    ToolkitMarks m_toolkit_marks;

    struct Drag {
        double start_pointer_x;
        double start_pointer_y;
        int start_window_x;
        int start_window_y;
    };
    std::optional<Drag> m_drag;
    std::vector<std::string> m_dropped;
    std::optional<ScriptedPointer> m_scripted_pointer;
    bool m_input_came { true };
    // Draws each frame again only where it changed.
    std::unique_ptr<PartialFrames> m_frames;
};

}
