#include "platform/Window.h"

#include "platform/DisplayLoss.h"
#include "platform/InterfaceStyle.h"
#include "platform/DialogFocus.h"
#include "platform/ItemRects.h"
#include "platform/PartialFrames.h"
#include "platform/Texture.h"
#include "platform/ToolkitClipboard.h"
#include "platform/XServerInput.h"
#include "stdx/Allocator.h"

#include <GLFW/glfw3.h>
#include <GL/glext.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <atomic>
#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>
#include <mutex>
#include <thread>

namespace quarvel::platform {

namespace {

// GLFW reports errors through a callback; the last one explains a failed call.
std::mutex glfw_error_mutex;
std::string glfw_last_error;

void record_glfw_error(int, char const* description)
{
    std::lock_guard lock(glfw_error_mutex);
    glfw_last_error = description ? description : "unknown GLFW error";
}

std::string take_glfw_error(char const* fallback)
{
    std::lock_guard lock(glfw_error_mutex);
    std::string text = glfw_last_error.empty() ? std::string(fallback) : glfw_last_error;
    glfw_last_error.clear();
    return text;
}

Window* window_of(GLFWwindow* handle)
{
    return static_cast<Window*>(glfwGetWindowUserPointer(handle));
}

// The backend uploads the atlas as white texels with the coverage as alpha; the coverage alone,
// read as white with that alpha, draws the same in a quarter of the memory.
void keep_atlas_coverage_only(ImFontAtlas& atlas)
{
    unsigned char* coverage = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
    auto const name = static_cast<GLuint>(reinterpret_cast<intptr_t>(atlas.TexID));
    if (!coverage || name == 0)
        return;
    GLint bound = 0;
    GLint alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    GLint const swizzle[] = { GL_ONE, GL_ONE, GL_ONE, GL_RED };
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    note_texture_changed(name);
}

}

stdx::ErrorOr<std::unique_ptr<Window>> Window::create(WindowOptions const& options)
{
    std::unique_ptr<Window> window(new Window);
    TRY(window->open(options));
    return window;
}

stdx::ErrorOr<void> Window::open(WindowOptions const& options)
{
    glfwSetErrorCallback(record_glfw_error);
    if (!glfwInit())
        return stdx::Report(take_glfw_error("GLFW could not start"));
    // The window's connection lost (the X server gone) ends the process: the handler runs
    // first.
    DisplayLoss::install();

    // The toolkit's font atlas is rasterised on a thread of its own while the window and its
    // context are made, at the density of the display the window opens on (X11 has one for
    // all its screens; another density builds it again below).
    IMGUI_CHECKVERSION();
    m_imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    float expected_scale = 1;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        float scale_y = 1;
        glfwGetMonitorContentScale(monitor, &expected_scale, &scale_y);
        if (!(expected_scale > 0))
            expected_scale = 1;
    }
    m_fonts.build(*io.Fonts, expected_scale);
    std::thread rasterise([atlas = io.Fonts] {
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    });
    struct Joined {
        std::thread& thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined { rasterise };

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // Nothing is drawn with a depth or stencil test: the window's buffers hold colour alone.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable == WindowResizable::Yes ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, options.decorations == WindowDecorations::System ? GLFW_TRUE : GLFW_FALSE);
    m_window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!m_window)
        return stdx::Report(take_glfw_error("no window could be created"));

    glfwSetWindowUserPointer(m_window, this);
    glfwSetWindowPos(m_window, options.x, options.y);
    if (!options.icon.is_empty()) {
        GLFWimage image { options.icon.width, options.icon.height, const_cast<unsigned char*>(options.icon.pixels.data()) };
        glfwSetWindowIcon(m_window, 1, &image);
    }
    glfwMakeContextCurrent(m_window);
    glfwSwapInterval(1);

    // The toolkit's backend installs no callbacks of its own: the keyboard reaches it only
    // through the router, the pointer and focus directly.
    glfwSetScrollCallback(m_window, scroll_callback);
    glfwSetKeyCallback(m_window, key_callback);
    glfwSetCharCallback(m_window, char_callback);
    glfwSetDropCallback(m_window, drop_callback);
    glfwSetMouseButtonCallback(m_window, mouse_button_callback);
    glfwSetCursorPosCallback(m_window, cursor_position_callback);
    glfwSetCursorEnterCallback(m_window, cursor_enter_callback);
    glfwSetWindowFocusCallback(m_window, focus_callback);
    glfwSetWindowSizeCallback(m_window, size_callback);
    glfwSetWindowRefreshCallback(m_window, refresh_callback);
    glfwSetMonitorCallback(ImGui_ImplGlfw_MonitorCallback);

    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    InterfaceStyle::disable_toolkit_zoom(io);
    InterfaceStyle::apply(ImGui::GetStyle(), InterfaceTheme::Dark);

    float scale_x = 1;
    float scale_y = 1;
    glfwGetWindowContentScale(m_window, &scale_x, &scale_y);
    float pixels_per_point = scale_x > 0 ? scale_x : 1;
    rasterise.join();
    if (pixels_per_point != expected_scale) {
        io.Fonts->Clear();
        m_fonts.build(*io.Fonts, pixels_per_point);
    }
    io.FontGlobalScale = 1.0f / pixels_per_point;

    m_glfw_backend = ImGui_ImplGlfw_InitForOpenGL(m_window, false);
    if (!m_glfw_backend)
        return stdx::Report("the toolkit's window backend could not start");
    m_opengl_backend = ImGui_ImplOpenGL3_Init("#version 330");
    if (!m_opengl_backend)
        return stdx::Report("the toolkit's OpenGL backend could not start");

    glfwShowWindow(m_window);
    return {};
}

void Window::use_pasteboard(Pasteboard& pasteboard)
{
    // Replaces the window library's clipboard, which would take the X selection for the
    // window and answer it only while events are polled.
    m_clipboard = std::make_unique<ToolkitClipboard>(pasteboard);
    m_clipboard->install(ImGui::GetIO());
}

Modifiers Window::held_modifiers(GLFWwindow* handle)
{
    auto held = [&](int left, int right) { return glfwGetKey(handle, left) == GLFW_PRESS || glfwGetKey(handle, right) == GLFW_PRESS; };
    int mods = 0;
    if (held(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL))
        mods |= GLFW_MOD_CONTROL;
    if (held(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT))
        mods |= GLFW_MOD_SHIFT;
    if (held(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT))
        mods |= GLFW_MOD_ALT;
    return Modifiers::from_glfw(mods);
}

void Window::scroll_callback(GLFWwindow* handle, double x_offset, double y_offset)
{
    if (auto* window = window_of(handle))
        window->give_wheel(x_offset, y_offset);
}

void Window::give_wheel(double x_offset, double y_offset)
{
    // The wheel carries no modifiers of its own: those held as it turns.
    m_input_came = true;
    m_router.wheel(static_cast<float>(x_offset), static_cast<float>(y_offset), held_modifiers(m_window));
    ImGui_ImplGlfw_ScrollCallback(m_window, x_offset, y_offset);
}

stdx::ErrorOr<XServerInput*> Window::x_server_input()
{
    if (!m_x_input)
        m_x_input = TRY(XServerInput::attach(m_window));
    return m_x_input.get();
}

Window::~Window()
{
    m_x_input.reset();
    m_frames.reset();
    if (m_opengl_backend)
        ImGui_ImplOpenGL3_Shutdown();
    if (m_glfw_backend)
        ImGui_ImplGlfw_Shutdown();
    if (m_imgui)
        ImGui::DestroyContext(m_imgui);
    if (m_window)
        glfwDestroyWindow(m_window);
    glfwTerminate();
}

void Window::note_input(GLFWwindow* handle)
{
    if (auto* window = window_of(handle))
        window->m_input_came = true;
}

void Window::key_callback(GLFWwindow* handle, int key, int scancode, int action, int mods)
{
    auto* window = window_of(handle);
    if (!window)
        return;
    // The end of a batch of X server input, not a key of the user's.
    if (window->m_x_input && scancode == window->m_x_input->marker_scancode()) {
        note_input(handle);
        if (action == GLFW_RELEASE)
            ++window->m_markers_arrived;
        return;
    }
    // A typed key let go after the frame that took its press asks for no frame of its own.
    if (!window->m_router.release_wakes_nothing(key, action))
        note_input(handle);
    window->m_router.key(key, scancode, action, mods);
}

void Window::char_callback(GLFWwindow* handle, unsigned int code_point)
{
    note_input(handle);
    if (auto* window = window_of(handle))
        window->m_router.text(code_point);
}

void Window::mouse_button_callback(GLFWwindow* handle, int button, int action, int mods)
{
    note_input(handle);
    if (auto* window = window_of(handle); window && action == GLFW_PRESS)
        window->m_router.pointer_button();
    ImGui_ImplGlfw_MouseButtonCallback(handle, button, action, mods);
}

void Window::cursor_position_callback(GLFWwindow* handle, double, double)
{
    note_input(handle);
}

void Window::cursor_enter_callback(GLFWwindow* handle, int entered)
{
    note_input(handle);
    ImGui_ImplGlfw_CursorEnterCallback(handle, entered);
}

void Window::focus_callback(GLFWwindow* handle, int focused)
{
    note_input(handle);
    ImGui_ImplGlfw_WindowFocusCallback(handle, focused);
}

void Window::size_callback(GLFWwindow* handle, int, int)
{
    note_input(handle);
}

void Window::refresh_callback(GLFWwindow* handle)
{
    note_input(handle);
}

InputRouter::ToolkitInput Window::toolkit_input()
{
    return InputRouter::ToolkitInput {
        .key = [this](int key, int scancode, int action, int mods) { ImGui_ImplGlfw_KeyCallback(m_window, key, scancode, action, mods); },
        .text = [this](unsigned code_point) { ImGui_ImplGlfw_CharCallback(m_window, code_point); },
    };
}

void Window::drop_callback(GLFWwindow* handle, int count, char const** paths)
{
    note_input(handle);
    auto* window = window_of(handle);
    if (!window)
        return;
    for (int i = 0; i < count; ++i) {
        if (paths[i])
            window->m_dropped.emplace_back(paths[i]);
    }
}

std::vector<std::string> Window::take_dropped_paths()
{
    return std::exchange(m_dropped, {});
}

std::optional<float> Window::native_pixels_per_point() const
{
    float scale_x = 0;
    float scale_y = 0;
    glfwGetWindowContentScale(m_window, &scale_x, &scale_y);
    if (!(scale_x > 0))
        return std::nullopt;
    return scale_x;
}

size_t Window::max_texture_side() const
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? size_t(side) : 2048;
}

namespace {

// Set by wake() on any thread.
std::atomic<bool> woken_from_outside { false };

}

void Window::wait_events(std::optional<double> seconds)
{
    if (!seconds)
        glfwWaitEvents();
    else if (*seconds <= 0)
        glfwPollEvents();
    else
        glfwWaitEventsTimeout(*seconds);
}

void Window::wake()
{
    woken_from_outside = true;
    glfwPostEmptyEvent();
}

Window::Woken Window::take_woken()
{
    return Woken { .input = std::exchange(m_input_came, false), .outside = woken_from_outside.exchange(false) };
}

void Window::begin_frame()
{
    follow_drag();
    m_input.set_held_modifiers(held_modifiers(m_window));
    m_router.begin_frame();
    ItemRects::begin_frame();
    ImGui_ImplOpenGL3_NewFrame();
    // The first frame made the atlas's texture: its pixels in memory (8 MB) and the copies of
    // the fonts it was built from (7 MB) are no longer needed. They were made on the thread
    // that rasterised the atlas, in that thread's arena.
    if (!m_atlas_uploaded) {
        keep_atlas_coverage_only(*ImGui::GetIO().Fonts);
        stdx::free_with_arenas_trimmed([] {
            ImGui::GetIO().Fonts->ClearTexData();
            ImGui::GetIO().Fonts->ClearInputData();
        });
        InterfaceFonts::let_file_pages_go();
        m_atlas_uploaded = true;
    }
    ImGui_ImplGlfw_NewFrame();
    if (m_scripted_pointer) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(m_scripted_pointer->x, m_scripted_pointer->y);
        for (bool& down : io.MouseDown)
            down = false;
        io.MouseDown[0] = m_scripted_pointer->primary_down;
        io.MouseDown[1] = m_scripted_pointer->secondary_down;
    }
    DialogFocus::begin_frame();
    ImGui::NewFrame();
}

void Window::discard_frame()
{
    ImGui::EndFrame();
    m_router.give_back(m_input.take_handed_back());
    m_input.clear();
}

void Window::render()
{
    ImGui::Render();
    ItemRects::end_frame();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(m_window, &width, &height);
    auto const& fill = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    float const background[3] = { fill.x, fill.y, fill.z };
    if (!m_frames)
        m_frames = std::make_unique<PartialFrames>();
    m_frames->draw(*ImGui::GetDrawData(), width, height, background);
}

void Window::draw_whole_next()
{
    if (m_frames)
        m_frames->draw_whole_next();
}

void Window::present()
{
    glfwSwapBuffers(m_window);
    m_router.give_back(m_input.take_handed_back());
    m_input.clear();
}

bool Window::toolkit_unsettled()
{
    ImGuiContext const& g = *ImGui::GetCurrentContext();
    bool unsettled = false;
    // A click pressed and let go between two frames: the toolkit saw the press, and sees the
    // release in the next frame.
    if (!m_scripted_pointer) {
        ImGuiIO const& io = ImGui::GetIO();
        for (int button = 0; button < IM_ARRAYSIZE(io.MouseDown); ++button)
            unsettled = unsettled || (io.MouseDown[button] && glfwGetMouseButton(m_window, button) != GLFW_PRESS);
    }
    // A window shown for the first time, or fitted to its contents, is measured hidden first. (A
    // child window clipped away is hidden in every frame, and a list kept at its end asks for
    // its scroll in every frame: neither is a change to come.)
    for (ImGuiWindow const* window : g.Windows) {
        if (!window->Active)
            continue;
        unsettled = unsettled || window->HiddenFramesCannotSkipItems > 0 || (window->Appearing && window->HiddenFramesCanSkipItems > 0) || window->HiddenFramesForRenderOnly > 0
            || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0;
    }
    // A focus move (a field asked for the keyboard, a window's first item) lands in the next frame.
    unsettled = unsettled || g.NavInitRequest || g.NavMoveSubmitted || g.NavMoveScoringItems || g.NavMoveForwardToNextFrame || g.NavNextActivateId != 0;
    ToolkitMarks const marks {
        .hovered = g.HoveredId,
        .active = g.ActiveId,
        .navigated = g.NavId,
        .focused_window = g.NavWindow,
        .hovered_window = g.HoveredWindow,
        .popups = static_cast<uint32_t>(g.OpenPopupStack.Size),
        .top_popup = g.OpenPopupStack.Size > 0 ? g.OpenPopupStack.back().PopupId : 0,
        .windows = g.WindowsActiveCount,
        .text_input = g.IO.WantTextInput,
    };
    unsettled = unsettled || marks != m_toolkit_marks;
    m_toolkit_marks = marks;
    return unsettled;
}

RgbaImage Window::read_back_buffer() const
{
    RgbaImage image;
    glfwGetFramebufferSize(m_window, &image.width, &image.height);
    if (image.width <= 0 || image.height <= 0)
        return {};
    size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(image.height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // OpenGL's rows run bottom to top.
    image.pixels.resize(flipped.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * row, flipped.data() + static_cast<size_t>(image.height - 1 - y) * row, row);
    return image;
}

bool Window::close_requested() const
{
    return glfwWindowShouldClose(m_window);
}

void Window::cancel_close()
{
    glfwSetWindowShouldClose(m_window, GLFW_FALSE);
}

void Window::request_close()
{
    glfwSetWindowShouldClose(m_window, GLFW_TRUE);
}

void Window::set_size(int width, int height)
{
    glfwSetWindowSize(m_window, width, height);
}

void Window::minimize()
{
    glfwIconifyWindow(m_window);
}

void Window::maximize()
{
    glfwMaximizeWindow(m_window);
}

void Window::restore()
{
    glfwRestoreWindow(m_window);
}

bool Window::is_maximized() const
{
    return glfwGetWindowAttrib(m_window, GLFW_MAXIMIZED) == GLFW_TRUE;
}

bool Window::is_focused() const
{
    return glfwGetWindowAttrib(m_window, GLFW_FOCUSED) == GLFW_TRUE;
}

void Window::begin_drag_move()
{
    auto [pointer_x, pointer_y] = screen_pointer();
    int window_x = 0;
    int window_y = 0;
    glfwGetWindowPos(m_window, &window_x, &window_y);
    m_drag = Drag { pointer_x, pointer_y, window_x, window_y };
}

std::pair<double, double> Window::screen_pointer() const
{
    double x = 0;
    double y = 0;
    int window_x = 0;
    int window_y = 0;
    glfwGetCursorPos(m_window, &x, &y);
    glfwGetWindowPos(m_window, &window_x, &window_y);
    return { window_x + x, window_y + y };
}

// GLFW has no system move: the window follows the pointer's travel on the screen.
void Window::follow_drag()
{
    if (!m_drag)
        return;
    if (glfwGetMouseButton(m_window, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS) {
        m_drag.reset();
        return;
    }
    auto [pointer_x, pointer_y] = screen_pointer();
    int target_x = m_drag->start_window_x + static_cast<int>(pointer_x - m_drag->start_pointer_x);
    int target_y = m_drag->start_window_y + static_cast<int>(pointer_y - m_drag->start_pointer_y);
    int window_x = 0;
    int window_y = 0;
    glfwGetWindowPos(m_window, &window_x, &window_y);
    if (target_x != window_x || target_y != window_y)
        glfwSetWindowPos(m_window, target_x, target_y);
}

std::optional<PointerPosition> Window::pointer_position() const
{
    ImGuiIO const& io = ImGui::GetIO();
    if (!ImGui::IsMousePosValid(&io.MousePos))
        return std::nullopt;
    return PointerPosition { io.MousePos.x, io.MousePos.y };
}

}
