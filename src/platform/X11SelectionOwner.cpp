/*
 * Serves the CLIPBOARD selection to other X clients from one shared snapshot of text and optional
 * HTML. take claims the selection and stores the snapshot; handle_request then answers each
 * request by writing into a property of the requestor's window and sending a SelectionNotify. An
 * answer too large for one property becomes an entry in m_transfers, which handle_property moves
 * on by one piece each time the requestor deletes the property. Entries share ownership of their
 * snapshot, so a new take or a lost selection does not disturb them. next_deadline tells when
 * drop_stalled will next find something to remove.
 */
#include "platform/X11SelectionOwner.h"

#include <algorithm>
#include <climits>

namespace quarvel::platform {

namespace {

// A requestor that takes no piece for this long has gone away or hung.
constexpr auto transfer_patience = std::chrono::seconds(5);

// Server times wrap around; a time counts as later when it lies less than half the range ahead.
bool is_before(Time time, Time reference)
{
    // The subtraction is modulo 2^32, so it survives the wrap: time 0xfffffffe against reference 5
    // gives ahead = 7, which is earlier. Equal times give 0, and taking 1 from that wraps to
    // 0xffffffff, so an equal time does not count as before.
    uint32_t ahead = static_cast<uint32_t>(reference) - static_cast<uint32_t>(time);
    return ahead - 1u < 0x7fffffffu;
}

}

stdx::ErrorOr<void> X11SelectionOwner::take(SelectionContent content, X11Clock::time_point deadline)
{
    Display* display = m_connection.display();
    // A real server time is needed instead of CurrentTime: it becomes `since`, which later
    // requests are compared with and which TIMESTAMP reports.
    auto time = m_connection.server_time(deadline);
    if (!time)
        return stdx::Report("the X server did not answer in time");
    XSetSelectionOwner(display, m_connection.atoms().clipboard, m_connection.window(), *time);
    // XSetSelectionOwner reports nothing back, and the server ignores it when the time is older
    // than the last change of owner. Asking who owns the selection is the way to learn the result.
    if (XGetSelectionOwner(display, m_connection.atoms().clipboard) != m_connection.window())
        return stdx::Report("another program keeps the clipboard");
    content.since = *time;
    // A new object replaces the old one instead of changing it, because running transfers hold
    // string views into the old content.
    m_content = std::make_shared<SelectionContent const>(std::move(content));
    return {};
}

SelectionContent const* X11SelectionOwner::confirmed_content()
{
    // With no content the server is not asked, which saves a round trip. The returned pointer
    // lasts only until m_content is replaced or reset.
    if (m_content && XGetSelectionOwner(m_connection.display(), m_connection.atoms().clipboard) != m_connection.window())
        m_content.reset();
    return m_content.get();
}

std::vector<Atom> X11SelectionOwner::data_targets() const
{
    auto const& atoms = m_connection.atoms();
    std::vector<Atom> targets;
    // HTML is listed only when held, and ahead of the plain text forms. convert answers exactly
    // these data targets, so the two must change together.
    if (m_content && m_content->html)
        targets.push_back(atoms.text_html);
    targets.push_back(atoms.utf8_string);
    targets.push_back(atoms.text_plain_utf8);
    return targets;
}

void X11SelectionOwner::handle_request(XSelectionRequestEvent const& request)
{
    auto const& atoms = m_connection.atoms();
    XSelectionEvent reply {};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None in the reply means refusal. It is replaced only after a conversion has succeeded, and
    // the reply goes out either way, so that the requestor is not left waiting.
    reply.property = None;

    // A request older than our ownership was meant for an earlier owner. With since = 1000, a
    // request at 999 is refused and one at 1000 is answered.
    bool current = request.time == CurrentTime || (m_content && !is_before(request.time, m_content->since));
    if (request.selection == atoms.clipboard && m_content && current) {
        // Clients of old conventions name no property: the target serves as one.
        Atom property = request.property != None ? request.property : request.target;
        // MULTIPLE reads its list of pairs from the named property, so the target cannot stand in
        // for a missing one here.
        bool converted = request.target == atoms.multiple ? request.property != None && convert_multiple(request.requestor, property)
                                                          : convert(request.requestor, request.target, property);
        if (converted)
            reply.property = property;
    }
    // Sent after the property is written, since the requestor reads the property as soon as this
    // event arrives.
    XSendEvent(m_connection.display(), request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_connection.display());
}

void X11SelectionOwner::handle_clear(XSelectionClearEvent const& event)
{
    if (event.selection == m_connection.atoms().clipboard && event.window == m_connection.window())
        m_content.reset();
}

// Needs m_content to be set, which handle_request checks first. True means that the property was
// written or a piecewise transfer was begun in it.
bool X11SelectionOwner::convert(Window requestor, Atom target, Atom property)
{
    auto const& atoms = m_connection.atoms();
    Display* display = m_connection.display();
    if (target == atoms.targets) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the atoms
        // are not stored as 32-bit integers.
        std::vector<long> list { static_cast<long>(atoms.targets), static_cast<long>(atoms.timestamp), static_cast<long>(atoms.multiple) };
        for (Atom data : data_targets())
            list.push_back(static_cast<long>(data));
        XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char const*>(list.data()), static_cast<int>(list.size()));
        return true;
    }
    if (target == atoms.timestamp) {
        long since = static_cast<long>(m_content->since);
        XChangeProperty(display, requestor, property, XA_INTEGER, 32, PropModeReplace, reinterpret_cast<unsigned char const*>(&since), 1);
        return true;
    }
    if (target == atoms.text_html && m_content->html) {
        send(requestor, property, target, *m_content->html);
        return true;
    }
    if (target == atoms.utf8_string || target == atoms.text_plain_utf8) {
        send(requestor, property, target, m_content->text);
        return true;
    }
    return false;
}

bool X11SelectionOwner::convert_multiple(Window requestor, Atom property)
{
    auto const& atoms = m_connection.atoms();
    Display* display = m_connection.display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // A few hundred pairs are more than any client asks for.
    if (XGetWindowProperty(display, requestor, property, 0, 1024, False, atoms.atom_pair, &type, &format, &count, &remaining, &data) != Success)
        return false;
    // The count is in items, so an odd one would leave a target without its property. The format
    // must be 32 before the data may be read as longs.
    if (type != atoms.atom_pair || format != 32 || count % 2 != 0) {
        if (data)
            XFree(data);
        return false;
    }
    // Copied so that Xlib's buffer can be freed at once and the pairs edited in place.
    std::vector<long> pairs(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
    for (size_t i = 0; i < pairs.size(); i += 2) {
        auto pair_target = static_cast<Atom>(pairs[i]);
        auto pair_property = static_cast<Atom>(pairs[i + 1]);
        // A failed pair is marked by setting its property to None: {UTF8_STRING, P, MULTIPLE, Q}
        // is written back as {UTF8_STRING, P, MULTIPLE, None}. Refusing MULTIPLE inside MULTIPLE
        // also keeps convert from being asked for a target it does not handle.
        if (pair_target == atoms.multiple || pair_property == None || !convert(requestor, pair_target, pair_property))
            pairs[i + 1] = None;
    }
    XChangeProperty(display, requestor, property, atoms.atom_pair, 32, PropModeReplace, reinterpret_cast<unsigned char const*>(pairs.data()), static_cast<int>(pairs.size()));
    return true;
}

// The data must be a view into the current m_content, because a transfer keeps that object alive
// and stores only the view.
void X11SelectionOwner::send(Window requestor, Atom property, Atom type, std::string_view data)
{
    Display* display = m_connection.display();
    if (data.size() <= m_connection.largest_property_bytes()) {
        XChangeProperty(display, requestor, property, type, 8, PropModeReplace, reinterpret_cast<unsigned char const*>(data.data()), static_cast<int>(data.size()));
        return;
    }
    // Too large for one request: announce the size, then a piece each time the requestor
    // deletes the property, and an empty piece at the end.
    std::erase_if(m_transfers, [&](Transfer const& transfer) { return transfer.requestor == requestor && transfer.property == property; });
    long size = static_cast<long>(std::min<size_t>(data.size(), LONG_MAX));
    // Selected before the INCR property is written, so that the requestor's first deletion cannot
    // be missed.
    XSelectInput(display, requestor, PropertyChangeMask);
    XChangeProperty(display, requestor, property, m_connection.atoms().incr, 32, PropModeReplace, reinterpret_cast<unsigned char const*>(&size), 1);
    m_transfers.push_back(Transfer { requestor, property, type, m_content, data, 0, false, X11Clock::now() });
}

bool X11SelectionOwner::handle_property(XPropertyEvent const& event)
{
    // Our own writes to the requestor's window come back as PropertyNewValue events; only a
    // deletion asks for more.
    if (event.state != PropertyDelete)
        return false;
    auto found = std::find_if(m_transfers.begin(), m_transfers.end(), [&](Transfer const& transfer) {
        return transfer.requestor == event.window && transfer.property == event.atom;
    });
    if (found == m_transfers.end())
        return false;
    Display* display = m_connection.display();
    if (found->ended) {
        // The requestor took the empty piece: the transfer is complete.
        Window requestor = found->requestor;
        // Erased before stop_watching, which looks through m_transfers for other uses of the
        // window. The window was copied first because erasing invalidates the iterator.
        m_transfers.erase(found);
        stop_watching(requestor);
        return true;
    }
    // With a limit of 100 bytes, 250 bytes go as 100, 100, 50 and then 0. The empty piece sets
    // `ended`, and the deletion after it removes the transfer.
    size_t piece = std::min(found->data.size() - found->offset, m_connection.largest_property_bytes());
    XChangeProperty(display, found->requestor, found->property, found->type, 8, PropModeReplace,
        reinterpret_cast<unsigned char const*>(found->data.data() + found->offset), static_cast<int>(piece));
    found->offset += piece;
    found->ended = piece == 0;
    found->last_progress = X11Clock::now();
    XFlush(display);
    return true;
}

void X11SelectionOwner::stop_watching(Window requestor)
{
    // One window can have several transfers at once, for instance from MULTIPLE, so its events are
    // given up only with the last of them.
    bool still_used = std::any_of(m_transfers.begin(), m_transfers.end(), [&](Transfer const& transfer) { return transfer.requestor == requestor; });
    if (!still_used) {
        XSelectInput(m_connection.display(), requestor, NoEventMask);
        XFlush(m_connection.display());
    }
}

void X11SelectionOwner::drop_stalled(X11Clock::time_point now)
{
    // Windows are collected first and released after the erase, when m_transfers holds only the
    // survivors. A window listed twice just has its mask cleared again.
    std::vector<Window> dropped;
    std::erase_if(m_transfers, [&](Transfer const& transfer) {
        if (now - transfer.last_progress < transfer_patience)
            return false;
        dropped.push_back(transfer.requestor);
        return true;
    });
    for (Window requestor : dropped)
        stop_watching(requestor);
}

std::optional<X11Clock::time_point> X11SelectionOwner::next_deadline() const
{
    std::optional<X11Clock::time_point> earliest;
    for (auto const& transfer : m_transfers) {
        // The same sum that drop_stalled tests: at this very moment the transfer already counts as
        // stalled.
        auto deadline = transfer.last_progress + transfer_patience;
        if (!earliest || deadline < *earliest)
            earliest = deadline;
    }
    return earliest;
}

}
