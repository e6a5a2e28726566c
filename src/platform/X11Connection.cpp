/*
 * Opens a private connection to the X server, prepares its hidden window, atoms and limits, and
 * keeps the process alive when requests or the connection fail. Xlib reports failures through
 * callbacks that get only a Display pointer, so process-wide lists behind one mutex record which
 * displays belong here and which have broken. `open` registers a display before the first request
 * on it, the callbacks and `is_broken` consult the lists, and the destructor removes the entries.
 * Timed waits share one poll helper, whose callers check their condition again after each return.
 */
#include "platform/X11Connection.h"

#include "platform/DisplayLoss.h"

#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <poll.h>
#include <vector>

namespace quarvel::platform {

namespace {

// Xlib's error handler is one for the whole process, and its default ends the process. Errors
// of our connections come from peers that vanish in the middle of a transfer (their window is
// gone); they are counted and dropped here. Errors of other connections go to the handler that
// was in place before ours.
struct ErrorRouting {
    std::mutex mutex;
    std::vector<Display*> ours;
    std::vector<Display*> broken;
    std::atomic<XErrorHandler> previous { nullptr };
};

ErrorRouting& routing()
{
    static ErrorRouting instance;
    return instance;
}

bool is_ours(Display* display)
{
    auto& state = routing();
    std::lock_guard lock(state.mutex);
    return std::find(state.ours.begin(), state.ours.end(), display) != state.ours.end();
}

// The lock taken by `is_ours` is released before `previous` runs, so a foreign handler is not
// called with the mutex held.
int route_error(Display* display, XErrorEvent* event)
{
    if (is_ours(display))
        return 0;
    auto previous = routing().previous.load();
    return previous ? previous(display, event) : 0;
}

// Called by Xlib instead of ending the process when the server connection breaks.
void mark_broken(Display* display, void*)
{
    auto& state = routing();
    std::lock_guard lock(state.mutex);
    state.broken.push_back(display);
}

void install_routing()
{
    XErrorHandler replaced = XSetErrorHandler(route_error);
    // Storing `route_error` as its own predecessor would make it call itself without end for a
    // foreign display.
    if (replaced != route_error)
        routing().previous = replaced;
}

}

stdx::ErrorOr<std::unique_ptr<X11Connection>> X11Connection::open(char const* display_name)
{
    std::unique_ptr<X11Connection> connection(new X11Connection);
    connection->m_display = XOpenDisplay(display_name);
    if (!connection->m_display)
        return stdx::Report("no X display answers");
    Display* display = connection->m_display;
    {
        // Registered before the handlers go in and before the window is created, so an error from
        // the first request already counts as ours.
        auto& state = routing();
        std::lock_guard lock(state.mutex);
        state.ours.push_back(display);
    }
    install_routing();
    DisplayLoss::install();
    DisplayLoss::survives(display);
    XSetIOErrorExitHandler(display, mark_broken, nullptr);

    connection->m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    // Without this mask the window gets no PropertyNotify, which `server_time` waits for.
    XSelectInput(display, connection->m_window, PropertyChangeMask);

    auto& atoms = connection->m_atoms;
    atoms.clipboard = connection->intern("CLIPBOARD");
    atoms.clipboard_manager = connection->intern("CLIPBOARD_MANAGER");
    atoms.targets = connection->intern("TARGETS");
    atoms.timestamp = connection->intern("TIMESTAMP");
    atoms.multiple = connection->intern("MULTIPLE");
    atoms.save_targets = connection->intern("SAVE_TARGETS");
    atoms.atom_pair = connection->intern("ATOM_PAIR");
    atoms.incr = connection->intern("INCR");
    atoms.utf8_string = connection->intern("UTF8_STRING");
    atoms.text_plain_utf8 = connection->intern("text/plain;charset=utf-8");
    atoms.text_plain = connection->intern("text/plain");
    atoms.text_html = connection->intern("text/html");
    atoms.string = XA_STRING;
    atoms.text = connection->intern("TEXT");
    atoms.time_probe = connection->intern("QUARVEL_TIME");
    for (size_t i = 0; i < atoms.transfers.size(); ++i)
        atoms.transfers[i] = connection->intern(("QUARVEL_SELECTION_" + std::to_string(i)).c_str());

    int event_base = 0;
    int error_base = 0;
    if (XFixesQueryExtension(display, &event_base, &error_base)) {
        // XFixes reports later changes of owner only; who owns the clipboard now has to be asked
        // separately.
        XFixesSelectSelectionInput(display, connection->m_window, atoms.clipboard,
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask);
        // The server assigns extension event codes at run time, hence base plus offset and not a
        // constant.
        connection->m_selection_notify_event = event_base + XFixesSelectionNotify;
    }

    // The request size is counted in four-byte units; a little room is left for the request's
    // own fields.
    long units = XMaxRequestSize(display);
    // A limit of 65535 units gives 65535 * 4 - 256 = 261884 bytes; the floor of 4096 units gives
    // 16128.
    connection->m_largest_property_bytes = static_cast<size_t>(std::max(units, 4096L)) * 4 - 256;
    XFlush(display);
    return connection;
}

X11Connection::~X11Connection()
{
    if (!m_display)
        return;
    // A broken connection can carry no more requests, so both calls are skipped.
    if (!is_broken()) {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    DisplayLoss::forget(m_display);
    auto& state = routing();
    std::lock_guard lock(state.mutex);
    // Erased after closing, so errors raised while closing are still routed here. A stale entry in
    // `broken` would make a later display at the same address look lost.
    std::erase(state.ours, m_display);
    std::erase(state.broken, m_display);
}

Atom X11Connection::intern(char const* name) const
{
    return XInternAtom(m_display, name, False);
}

void X11Connection::guard_errors()
{
    install_routing();
}

bool X11Connection::is_broken() const
{
    auto& state = routing();
    std::lock_guard lock(state.mutex);
    return std::find(state.broken.begin(), state.broken.end(), m_display) != state.broken.end();
}

// Appending zero elements leaves the property as it is but still produces a PropertyNotify stamped
// by the server. `XCheckIfEvent` removes just the matching event.
std::optional<Time> X11Connection::server_time(X11Clock::time_point deadline)
{
    XChangeProperty(m_display, m_window, m_atoms.time_probe, XA_ATOM, 32, PropModeAppend, nullptr, 0);
    XFlush(m_display);
    struct Wanted {
        Window window;
        Atom atom;
    } wanted { m_window, m_atoms.time_probe };
    auto matches = [](Display*, XEvent* event, XPointer argument) -> Bool {
        auto const* wanted = reinterpret_cast<Wanted const*>(argument);
        return event->type == PropertyNotify && event->xproperty.window == wanted->window && event->xproperty.atom == wanted->atom;
    };
    while (!is_broken()) {
        XEvent event;
        if (XCheckIfEvent(m_display, &event, matches, reinterpret_cast<XPointer>(&wanted)))
            return event.xproperty.time;
        // Checked after the queue, so an answer that has already arrived counts even when the
        // deadline has passed.
        if (X11Clock::now() >= deadline)
            return std::nullopt;
        wait_for_connection(file_descriptor(), -1, deadline);
    }
    return std::nullopt;
}

void wait_for_connection(int connection, int other, std::optional<X11Clock::time_point> deadline)
{
    pollfd entries[2] = { { connection, POLLIN, 0 }, { other, POLLIN, 0 } };
    int timeout = -1;
    if (deadline) {
        // Rounded up: 0.4 ms left becomes 1 ms, where rounding down to 0 would make callers spin
        // until the deadline. A passed deadline gives 0, and the cap of 60000 lets a long wait
        // return early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - X11Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }
    poll(entries, other >= 0 ? 2 : 1, timeout);
}

}
