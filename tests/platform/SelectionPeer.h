#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace quarvel::test {

// Another program on the display, played by a connection and a thread of the test: it owns a
// selection and answers requests as the test tells it.
class SelectionPeer {
public:
    using Answer = std::function<void(SelectionPeer&, XSelectionRequestEvent const&)>;
    using PropertyChange = std::function<void(SelectionPeer&, XPropertyEvent const&)>;

    // Called on the peer's thread between events, at least every 20 ms.
    using Idle = std::function<void(SelectionPeer&)>;

    SelectionPeer(std::string const& display_name, char const* selection, Answer answer, PropertyChange on_property = {}, Idle on_idle = {})
        : m_answer(std::move(answer))
        , m_on_property(std::move(on_property))
        , m_on_idle(std::move(on_idle))
    {
        m_display = XOpenDisplay(display_name.c_str());
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
        m_selection = atom(selection);
        take_selection();
        m_stop = eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }

    ~SelectionPeer()
    {
        if (!m_display)
            return;
        uint64_t one = 1;
        (void)write(m_stop, &one, sizeof one);
        m_thread.join();
        close(m_stop);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    bool is_open() const { return m_display != nullptr; }
    // Takes the selection (again); returns once the server has done it.
    void take_selection()
    {
        XSetSelectionOwner(m_display, m_selection, m_window, CurrentTime);
        XSync(m_display, False);
    }
    bool owns_selection() const { return m_display && XGetSelectionOwner(m_display, m_selection) == m_window; }

    Display* display() const { return m_display; }
    Window window() const { return m_window; }
    Atom atom(char const* name) const { return XInternAtom(m_display, name, False); }

    // Sends the requestor the notification that ends a request; `property` None refuses it.
    void reply(XSelectionRequestEvent const& request, Atom property)
    {
        XSelectionEvent event {};
        event.type = SelectionNotify;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        event.property = property;
        event.time = request.time;
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&event));
        XFlush(m_display);
    }

    // Waits on the peer's own connection for an event that `matches`; false after `seconds`.
    template<typename Matches>
    bool wait_for(Matches const& matches, XEvent& found, double seconds = 5)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(m_display) > 0) {
                XNextEvent(m_display, &found);
                if (matches(found))
                    return true;
                dispatch(found);
            }
            pollfd entry { ConnectionNumber(m_display), POLLIN, 0 };
            poll(&entry, 1, 50);
        }
        return false;
    }

    // Converts CLIPBOARD to `target` from its owner into `property` of the peer's window; false
    // when the owner refused or did not answer.
    bool convert_clipboard(Atom target, Atom property)
    {
        XConvertSelection(m_display, atom("CLIPBOARD"), target, property, m_window, CurrentTime);
        XFlush(m_display);
        XEvent event;
        bool answered = wait_for([](XEvent const& event) { return event.type == SelectionNotify; }, event);
        return answered && event.xselection.property != None;
    }

    // What a property of the peer's window holds, as bytes (items of 32 bits as longs).
    std::string take_property(Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, m_window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &remaining, &data);
        size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        std::string bytes(reinterpret_cast<char const*>(data), data ? count * unit : 0);
        if (data)
            XFree(data);
        return bytes;
    }

    std::atomic<int> requests { 0 };

private:
    void run()
    {
        while (true) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                dispatch(event);
            }
            if (m_on_idle)
                m_on_idle(*this);
            pollfd entries[2] = { { ConnectionNumber(m_display), POLLIN, 0 }, { m_stop, POLLIN, 0 } };
            poll(entries, 2, m_on_idle ? 20 : 100);
            if (entries[1].revents & POLLIN)
                return;
        }
    }

    void dispatch(XEvent const& event)
    {
        if (event.type == SelectionRequest) {
            ++requests;
            m_answer(*this, event.xselectionrequest);
        } else if (event.type == PropertyNotify && m_on_property) {
            m_on_property(*this, event.xproperty);
        }
    }

    Display* m_display { nullptr };
    Window m_window { 0 };
    Atom m_selection { None };
    Answer m_answer;
    PropertyChange m_on_property;
    Idle m_on_idle;
    int m_stop { -1 };
    std::thread m_thread;
};

// A slow program that holds CLIPBOARD: it offers UTF8_STRING (or another target, such as
// text/html) and its TARGETS, and hands the text over by INCR, one piece of `piece_size` bytes
// every `interval` after the requestor took the one before, and the empty piece that ends the
// transfer. It counts the pieces it sent.
class SlowIncrOwner {
public:
    SlowIncrOwner(std::string const& display_name, std::string content, size_t piece_size, std::chrono::milliseconds interval, std::string target = "UTF8_STRING")
        : m_target_name(std::move(target))
        , m_content(std::move(content))
        , m_piece_size(piece_size)
        , m_interval(interval)
        , m_peer(
              display_name, "CLIPBOARD", [this](SelectionPeer& peer, XSelectionRequestEvent const& request) { answer(peer, request); },
              [this](SelectionPeer& peer, XPropertyEvent const& event) { taken(peer, event); }, [this](SelectionPeer& peer) { idle(peer); })
    {
    }

    bool is_open() const { return m_peer.is_open(); }
    bool owns_selection() const { return m_peer.owns_selection(); }
    // Pieces sent with content, of every transfer.
    int pieces() const { return m_pieces.load(); }
    // Transfers asked for.
    int transfers() const { return m_transfers.load(); }

private:
    void answer(SelectionPeer& peer, XSelectionRequestEvent const& request)
    {
        if (request.target == peer.atom("TARGETS")) {
            long targets[] = { static_cast<long>(peer.atom("TARGETS")), static_cast<long>(peer.atom(m_target_name.c_str())) };
            XChangeProperty(peer.display(), request.requestor, request.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(targets), 2);
            peer.reply(request, request.property);
            return;
        }
        if (request.target != peer.atom(m_target_name.c_str())) {
            peer.reply(request, None);
            return;
        }
        ++m_transfers;
        m_requestor = request.requestor;
        m_property = request.property;
        m_target = request.target;
        m_sent = 0;
        m_waiting_for_take = true;
        XSelectInput(peer.display(), request.requestor, PropertyChangeMask);
        long size = static_cast<long>(m_content.size());
        XChangeProperty(peer.display(), request.requestor, request.property, peer.atom("INCR"), 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
        peer.reply(request, request.property);
    }

    void taken(SelectionPeer& peer, XPropertyEvent const& event)
    {
        if (event.window != m_requestor || event.atom != m_property || event.state != PropertyDelete || !m_waiting_for_take)
            return;
        m_waiting_for_take = false;
        m_next_piece = std::chrono::steady_clock::now() + m_interval;
        if (m_interval.count() == 0)
            idle(peer);
    }

    void idle(SelectionPeer& peer)
    {
        if (m_waiting_for_take || !m_next_piece || std::chrono::steady_clock::now() < *m_next_piece)
            return;
        m_next_piece.reset();
        size_t const count = std::min(m_piece_size, m_content.size() - std::min(m_sent, m_content.size()));
        XChangeProperty(peer.display(), m_requestor, m_property, m_target, 8, PropModeReplace, reinterpret_cast<unsigned char const*>(m_content.data() + m_sent), static_cast<int>(count));
        XFlush(peer.display());
        m_sent += count;
        m_pieces += count > 0 ? 1 : 0;
        // After the empty piece the transfer is over.
        m_waiting_for_take = count > 0;
    }

    std::string m_target_name;
    std::string m_content;
    size_t m_piece_size;
    std::chrono::milliseconds m_interval;
    Window m_requestor { 0 };
    Atom m_property { None };
    Atom m_target { None };
    size_t m_sent { 0 };
    bool m_waiting_for_take { false };
    std::optional<std::chrono::steady_clock::time_point> m_next_piece;
    std::atomic<int> m_pieces { 0 };
    std::atomic<int> m_transfers { 0 };
    SelectionPeer m_peer;
};

}
