#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <atomic>
#include <functional>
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

    SelectionPeer(std::string const& display_name, char const* selection, Answer answer, PropertyChange on_property = {})
        : m_answer(std::move(answer))
        , m_on_property(std::move(on_property))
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
            pollfd entries[2] = { { ConnectionNumber(m_display), POLLIN, 0 }, { m_stop, POLLIN, 0 } };
            poll(entries, 2, 100);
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
    int m_stop { -1 };
    std::thread m_thread;
};

}
