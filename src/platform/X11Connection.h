#pragma once

// Internal to the X11 pasteboard: Xlib's names (None, Bool, Status, ...) stay out of every
// other header.

#include "stdx/ErrorOr.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

namespace quarvel::platform {

using X11Clock = std::chrono::steady_clock;

struct X11Atoms {
    Atom clipboard;
    Atom clipboard_manager;
    Atom targets;
    Atom timestamp;
    Atom multiple;
    Atom save_targets;
    Atom atom_pair;
    Atom incr;
    Atom utf8_string;
    Atom text_plain_utf8;
    Atom text_plain;
    Atom text_html;
    Atom string;
    Atom text;
    // A property of our window that serves only to learn the server's time.
    Atom time_probe;
    // Properties of our window that conversions deliver into, taken in turn so that a late
    // answer to an abandoned conversion lands apart from the next one.
    std::array<Atom, 8> transfers;
};

// A connection of the pasteboard's own to the X server, with an unmapped window that owns
// the selection and receives what is converted. Every call is made on one thread.
class X11Connection {
public:
    // Nothing when the display does not answer.
    static stdx::ErrorOr<std::unique_ptr<X11Connection>> open(char const* display_name);
    ~X11Connection();

    X11Connection(X11Connection const&) = delete;
    X11Connection& operator=(X11Connection const&) = delete;

    Display* display() const { return m_display; }
    Window window() const { return m_window; }
    X11Atoms const& atoms() const { return m_atoms; }
    int file_descriptor() const { return ConnectionNumber(m_display); }
    // The event code of the XFixes selection notification; nothing without the extension.
    std::optional<int> selection_notify_event() const { return m_selection_notify_event; }

    // Largest piece of data one property change may carry; more goes by INCR.
    size_t largest_property_bytes() const { return m_largest_property_bytes; }

    // The server's time now, from a zero-length change to a property of our window; nothing
    // when the server does not answer before the deadline. Other events stay queued.
    std::optional<Time> server_time(X11Clock::time_point deadline);

    // Makes sure X errors of this connection are recorded instead of ending the process (the
    // toolkit's window code resets the process-wide handler now and then).
    void guard_errors();
    // Whether the connection to the server is lost; every later call is in vain.
    bool is_broken() const;

    Atom intern(char const* name) const;

private:
    X11Connection() = default;

    Display* m_display { nullptr };
    Window m_window { 0 };
    X11Atoms m_atoms {};
    std::optional<int> m_selection_notify_event;
    size_t m_largest_property_bytes { 0 };
};

// Waits until the connection has something to read, the other descriptor is readable or the
// deadline passes (no deadline: waits without end).
void wait_for_connection(int connection, int other, std::optional<X11Clock::time_point> deadline);

}
