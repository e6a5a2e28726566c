#pragma once

#include "platform/Key.h"
#include "platform/Modifiers.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GLFWwindow;

namespace quarvel::platform {

enum class PointerButton : uint8_t {
    Primary,
    Secondary,
};

// Input given to the program's own window through the X server (its XTest extension), as a
// keyboard and a mouse give it: what is sent takes the whole way, through the server and the
// window library's callbacks to the keyboard's router. For tests and demonstrations.
//
// The server takes events in order but delivers them later; each batch of input ends with a
// marker (a press and release of a key no keyboard has), and the window tells when the marker
// arrived, so whatever came before it has arrived too. Main thread only.
class XServerInput {
public:
    // Nothing when the window is not on an X server that has the extension.
    static stdx::ErrorOr<std::unique_ptr<XServerInput>> attach(GLFWwindow*);
    // Gives the borrowed key codes back their empty mapping.
    ~XServerInput();

    XServerInput(XServerInput const&) = delete;
    XServerInput& operator=(XServerInput const&) = delete;

    // The modifier keys down, the key down and up, the modifier keys up.
    stdx::ErrorOr<void> key(Key, Modifiers);
    // The pieces `text` is typed in, one batch each: a run of characters the keyboard has, or
    // one character it lacks, typed with a spare key code mapped to it for that batch.
    static std::vector<std::string> text_batches(std::string_view utf8, XServerInput const&);
    // Types one batch as text_batches cut it.
    stdx::ErrorOr<void> type(std::string_view batch);
    // The pointer to a place in the window (window coordinates).
    void move_to(float x, float y);
    void button(PointerButton, bool down);
    // The wheel turned by `notches` (positive: down, towards the end of the document), the
    // modifier keys held down meanwhile.
    void wheel(int notches, Modifiers = {});
    // Key presses come 1 ms apart (the default), or at once: the window then reads them in one
    // go, but drops a second press of a key code within the same millisecond.
    void set_spaced(bool);
    // Ends a batch; the window's key callback sees its key code.
    void send_marker();
    int marker_scancode() const { return m_marker; }
    // Whether the keyboard types the character without a borrowed key code.
    bool has_key_for(char32_t) const;

private:
    struct Private;
    explicit XServerInput(std::unique_ptr<Private>);
    std::unique_ptr<Private> m_private;
    int m_marker { 0 };
};

}
