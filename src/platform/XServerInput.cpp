/*
 * Gives a window keyboard and pointer input through the X server's XTest extension, so that it
 * arrives as events from real devices do. attach reads the keyboard mapping once into a table of
 * symbols and sets aside two key codes without symbols. key and type look symbols up in that
 * table; type maps a character the keyboard lacks onto the spare code first, and the destructor
 * clears that mapping. send_marker presses the other code to mark a point in the stream. Key
 * events go to whichever window has the focus, which attach requests for this one.
 */
#include "platform/XServerInput.h"

#include "stdx/Utf8.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

// The window library's own X handles (glfw3native.h declares them too, but pulls in the headers
// of extensions the program does not use).
extern "C" {
Display* glfwGetX11Display(void);
::Window glfwGetX11Window(GLFWwindow*);
}

namespace quarvel::platform {

namespace {

// The server gives a key press the time it handles it, and the window library drops a second
// press of one key code within the same millisecond: presses are spaced by this much.
constexpr unsigned long press_spacing_ms = 1;

struct KeyPlace {
    KeyCode code { 0 };
    bool shifted { false };
};

KeySym keysym_of(char32_t c)
{
    if (c == '\n')
        return XK_Return;
    if (c == '\t')
        return XK_Tab;
    // Latin-1 keysyms are the code points themselves; the rest are Unicode keysyms.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
        return KeySym(c);
    // U+00E9 is returned above as 0xe9, while U+20AC becomes 0x010020ac. A keyboard that lists a
    // character under an older keysym is not matched, and the character is then typed through the
    // spare key.
    return KeySym(0x01000000 | c);
}

KeySym keysym_of(Key key)
{
    switch (key) {
// Each entry of Keys.def expands to one case, pasting its last argument onto XK_. The code and
// label are not used here.
#define KEY(name, glfw_code, label, x_keysym) \
    case Key::name:                           \
        return XK_##x_keysym;
#include "platform/Keys.def"
#undef KEY
    }
    return NoSymbol;
}

}

// The display belongs to the window library and is only borrowed, so nothing here closes it.
struct XServerInput::Private {
    Display* display { nullptr };
    ::Window window { 0 };
    ::Window root { 0 };
    // Where the keyboard has each symbol: the first key code, unshifted before shifted.
    std::map<KeySym, KeyPlace> places;
    KeyCode shift { 0 };
    KeyCode control { 0 };
    KeyCode alt { 0 };
    // Key codes without symbols: one typing characters the keyboard lacks, one the marker.
    KeyCode spare { 0 };
    KeyCode marker { 0 };
    // Tells the destructor whether the server still has a symbol on the spare key.
    bool spare_mapped { false };
    // Presses spaced apart; off, a batch reaches the window at once.
    bool spaced { true };

    std::optional<KeyPlace> place_of(KeySym symbol) const
    {
        auto found = places.find(symbol);
        if (found == places.end())
            return std::nullopt;
        return found->second;
    }

    // The last argument is a delay in milliseconds before the event. Releases need none, since
    // only presses are spaced.
    void press(KeyCode code) { XTestFakeKeyEvent(display, code, True, spaced ? press_spacing_ms : 0); }
    void release(KeyCode code) { XTestFakeKeyEvent(display, code, False, 0); }

    // The modifier keys pressed, in the order they are let go in reverse.
    std::vector<KeyCode> hold(Modifiers modifiers)
    {
        std::vector<KeyCode> held;
        if (modifiers.has_ctrl_or_command())
            held.push_back(control);
        if (modifiers.has_shift())
            held.push_back(shift);
        if (modifiers.has_alt())
            held.push_back(alt);
        // Pressed in the order Control, Shift, Alt. The caller must pass the returned list to
        // let_go, or the server goes on treating these keys as held.
        for (auto code : held)
            press(code);
        return held;
    }
    void let_go(std::vector<KeyCode> const& held)
    {
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            release(*it);
    }

    // For a shifted place Shift goes down before the key and up after it, so it does not carry
    // over to the next character.
    void tap(KeyPlace place)
    {
        if (place.shifted)
            press(shift);
        press(place.code);
        release(place.code);
        if (place.shifted)
            release(shift);
    }

    void map_spare(KeySym symbol)
    {
        // The symbol fills both the plain and the Shift level, so the key gives it whether or not
        // Shift is down.
        KeySym symbols[2] = { symbol, symbol };
        XChangeKeyboardMapping(display, spare, 2, symbols, 1);
        spare_mapped = symbol != NoSymbol;
        // Waits until the server has handled the new mapping, before any press that relies on it
        // is sent.
        XSync(display, False);
    }
};

// m_marker is read through m_private, so m_private has to be declared before it in the class.
XServerInput::XServerInput(std::unique_ptr<Private> state)
    : m_private(std::move(state))
    , m_marker(m_private->marker)
{
}

XServerInput::~XServerInput()
{
    // The keyboard mapping belongs to the server and outlasts this program, so a symbol left on
    // the spare key would stay there for every client.
    if (m_private->spare_mapped)
        m_private->map_spare(NoSymbol);
}

stdx::ErrorOr<std::unique_ptr<XServerInput>> XServerInput::attach(GLFWwindow* handle)
{
    if (!handle)
        return stdx::Report("no window to give input to");
    Display* display = glfwGetX11Display();
    ::Window window = glfwGetX11Window(handle);
    if (!display || !window)
        return stdx::Report("the window is not on an X server");
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor))
        return stdx::Report("the X server has no XTest extension");

    auto state = std::make_unique<Private>();
    state->display = display;
    state->window = window;
    state->root = DefaultRootWindow(display);

    int min_code = 0;
    int max_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(display, KeyCode(min_code), max_code - min_code + 1, &per_code);
    if (!map)
        return stdx::Report("the X server gave no keyboard mapping");
    std::vector<KeyCode> empty;
    for (int code = min_code; code <= max_code; ++code) {
        // The mapping is one flat array with per_code symbols for each key code. With min_code 8
        // and per_code 7, the symbols of code 38 begin at index 210.
        KeySym const* symbols = map + size_t(code - min_code) * size_t(per_code);
        bool any = false;
        for (int level = 0; level < per_code; ++level)
            any |= symbols[level] != NoSymbol;
        if (!any) {
            empty.push_back(KeyCode(code));
            continue;
        }
        // Only the plain and the Shift level are recorded, because tap can press no other modifier
        // to reach higher ones. The contains check keeps the first place found for a symbol.
        for (int level = 0; level < std::min(per_code, 2); ++level) {
            if (symbols[level] != NoSymbol && !state->places.contains(symbols[level]))
                state->places[symbols[level]] = KeyPlace { KeyCode(code), level == 1 };
        }
    }
    XFree(map);
    // Two are needed, one to be remapped for typing and one kept without a symbol as the marker.
    if (empty.size() < 2)
        return stdx::Report("the keyboard mapping has no spare key codes");
    state->spare = empty[0];
    state->marker = empty[1];
    state->shift = XKeysymToKeycode(display, XK_Shift_L);
    state->control = XKeysymToKeycode(display, XK_Control_L);
    state->alt = XKeysymToKeycode(display, XK_Alt_L);
    // XKeysymToKeycode gives 0 for a symbol that no key has.
    if (!state->shift || !state->control || !state->alt)
        return stdx::Report("the keyboard mapping lacks Shift, Control or Alt");

    // Keys go to the window that has the focus: this one.
    glfwFocusWindow(handle);
    XSync(display, False);
    return std::unique_ptr<XServerInput>(new XServerInput(std::move(state)));
}

stdx::ErrorOr<void> XServerInput::key(Key key, Modifiers modifiers)
{
    auto& state = *m_private;
    auto place = state.place_of(keysym_of(key));
    // Letters are named by their capitals in shortcuts and typed unshifted.
    if (!place)
        return stdx::Report("the keyboard has no key " + std::string(key_label(key)));
    // Held only after the key was found, so a failure leaves no modifier down. The place's own
    // Shift level is ignored: just the modifiers asked for are pressed.
    auto const held = state.hold(modifiers);
    state.press(place->code);
    state.release(place->code);
    state.let_go(held);
    XFlush(state.display);
    return {};
}

bool XServerInput::has_key_for(char32_t c) const
{
    // True means that type will tap an existing key and leave the mapping alone.
    return m_private->place_of(keysym_of(c)).has_value();
}

// Characters that have keys are gathered into runs, and each one without a key is a batch of its
// own. If only € lacks a key, "ab€c" gives "ab", "€" and "c". All such characters share the one
// spare key, and remapping it while an earlier press is still unread could change what that press
// means.
std::vector<std::string> XServerInput::text_batches(std::string_view utf8, XServerInput const& input)
{
    std::vector<std::string> batches;
    std::string run;
    size_t offset = 0;
    while (auto decoded = stdx::decode_utf8(utf8, offset)) {
        auto const piece = utf8.substr(offset, decoded->length);
        offset += decoded->length;
        if (input.has_key_for(decoded->code_point)) {
            run.append(piece);
            continue;
        }
        // The run goes out before the keyless character to keep the text's order, and exchange
        // leaves it empty for what follows.
        if (!run.empty())
            batches.push_back(std::exchange(run, {}));
        batches.emplace_back(piece);
    }
    if (!run.empty())
        batches.push_back(std::move(run));
    return batches;
}

stdx::ErrorOr<void> XServerInput::type(std::string_view batch)
{
    auto& state = *m_private;
    size_t offset = 0;
    while (auto decoded = stdx::decode_utf8(batch, offset)) {
        offset += decoded->length;
        KeySym const symbol = keysym_of(decoded->code_point);
        if (auto place = state.place_of(symbol)) {
            state.tap(*place);
            continue;
        }
        // The window reads the new mapping before the key, which the server sends after it.
        state.map_spare(symbol);
        // The symbol stays on the spare key after this call, until the next remap or the
        // destructor.
        state.tap(KeyPlace { state.spare, false });
    }
    XFlush(state.display);
    return {};
}

void XServerInput::move_to(float x, float y)
{
    auto& state = *m_private;
    int root_x = 0;
    int root_y = 0;
    ::Window child = 0;
    // XTest motion is in screen coordinates, so the window's are translated on every call, as the
    // window may have moved. Fractions are cut off: 10.9 becomes 10.
    XTranslateCoordinates(state.display, state.window, state.root, int(x), int(y), &root_x, &root_y, &child);
    // Screen -1 stands for the one the pointer is on.
    XTestFakeMotionEvent(state.display, -1, root_x, root_y, 0);
    XFlush(state.display);
}

void XServerInput::button(PointerButton which, bool down)
{
    // Button 1 is the primary one; any other value of `which` is sent as button 3.
    unsigned const number = which == PointerButton::Primary ? 1 : 3;
    XTestFakeButtonEvent(m_private->display, number, down ? True : False, down ? press_spacing_ms : 0);
    XFlush(m_private->display);
}

void XServerInput::wheel(int notches, Modifiers modifiers)
{
    auto& state = *m_private;
    auto const held = state.hold(modifiers);
    // Buttons 4 and 5 are the wheel's turns up and down.
    unsigned const number = notches < 0 ? 4 : 5;
    // Each notch is one press and release: -3 sends button 4 three times. With 0 notches the
    // modifiers are still pressed and let go.
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        XTestFakeButtonEvent(state.display, number, True, press_spacing_ms);
        XTestFakeButtonEvent(state.display, number, False, 0);
    }
    state.let_go(held);
    XFlush(state.display);
}

void XServerInput::set_spaced(bool spaced)
{
    // Read only by key presses made from now on, the marker's included; button and wheel presses
    // keep their spacing regardless.
    m_private->spaced = spaced;
}

void XServerInput::send_marker()
{
    auto& state = *m_private;
    // The code has no symbol, so it types nothing. The server delivers input in order, so once the
    // window sees this key, what was sent before it has come through.
    state.press(state.marker);
    state.release(state.marker);
    XFlush(state.display);
}

}
