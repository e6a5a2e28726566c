/*
 * Reads the CLIPBOARD selection through conversions that run side by side, each with a property of
 * our window for its answer. start sends the first request, handle_notify takes the owner's reply
 * or moves on to the next target, and handle_property collects the later pieces of an INCR answer.
 * Both pass through take_answer and take_property. Listed conversions end in finish, which removes
 * them and reports the outcome, whether they were answered, refused, timed out, given up or
 * failed.
 */
#include "platform/X11SelectionReader.h"

#include <algorithm>

namespace quarvel::platform {

void X11SelectionReader::start(std::vector<Atom> targets, Time time, Done done, Watch watch)
{
    auto const& atoms = m_connection.atoms();
    Conversion conversion;
    conversion.targets = std::move(targets);
    conversion.time = time;
    // Properties are handed out in turn, so one just used comes round again as late as possible.
    conversion.property = atoms.transfers[m_next_property++ % atoms.transfers.size()];
    conversion.total_deadline = X11Clock::now() + m_limits.total;
    conversion.done = std::move(done);
    conversion.watch = std::move(watch);
    // A property still in use by a running conversion is not taken twice, nor one a given-up
    // conversion's owner may still write to.
    auto const now = X11Clock::now();
    // Expired reservations go first, so that their properties are free for the search below.
    std::erase_if(m_abandoned, [&](auto const& abandoned) { return abandoned.second <= now; });
    for (size_t tries = 0; tries < atoms.transfers.size(); ++tries) {
        bool busy = std::any_of(m_conversions.begin(), m_conversions.end(), [&](Conversion const& running) { return running.property == conversion.property; })
            || std::any_of(m_abandoned.begin(), m_abandoned.end(), [&](auto const& abandoned) { return abandoned.first == conversion.property; });
        if (!busy)
            break;
        conversion.property = atoms.transfers[m_next_property++ % atoms.transfers.size()];
    }
    // What a late answer to an abandoned conversion left there is no answer to this one.
    XDeleteProperty(m_connection.display(), m_connection.window(), conversion.property);
    // An empty target list ends here: `done` runs inside start, and the conversion is never
    // listed.
    if (!request_next(conversion)) {
        conversion.done({ stdx::Report("nothing to ask the clipboard for"), ConversionOutcome::Failure::Refused });
        return;
    }
    // Listed only after the request was sent. That loses nothing, because the answer arrives as an
    // event and is matched when handle_notify is called.
    m_conversions.push_back(std::move(conversion));
}

bool X11SelectionReader::request_next(Conversion& conversion)
{
    if (conversion.next_target >= conversion.targets.size())
        return false;
    Atom target = conversion.targets[conversion.next_target++];
    // handle_notify matches replies by this target, so it must be set for each request. Resetting
    // the rest clears what the previous target left.
    conversion.result = ConvertedSelection { target, None, 8, {} };
    conversion.incremental = false;
    // The step never reaches past the total: with the default limits, a request made 59.5 s after
    // the start gets 0.5 s instead of 1 s.
    conversion.step_deadline = std::min(X11Clock::now() + m_limits.step, conversion.total_deadline);
    XConvertSelection(m_connection.display(), m_connection.atoms().clipboard, target, conversion.property, m_connection.window(), conversion.time);
    XFlush(m_connection.display());
    return true;
}

// True means the answer is complete, false that more pieces will come. The bytes of earlier pieces
// stay in the result and count against the limit.
stdx::ErrorOr<bool> X11SelectionReader::take_property(Conversion& conversion, bool& too_large)
{
    Display* display = m_connection.display();
    // The inner min keeps the unsigned subtraction from wrapping below zero.
    size_t room = m_limits.bytes - std::min(m_limits.bytes, conversion.result.bytes.size());
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Asked for one unit more than there is room for, so that an oversized answer shows; the
    // property is deleted only when it was read whole.
    long units = static_cast<long>(room / 4 + 1);
    // The True argument deletes the property once it is read to the end. In an INCR transfer that
    // deletion is what asks the owner for the next piece.
    if (XGetWindowProperty(display, m_connection.window(), conversion.property, 0, units, True, AnyPropertyType, &type, &format, &count, &remaining, &data) != Success)
        return stdx::Report("the clipboard's answer could not be read");
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    if (remaining > 0) {
        XDeleteProperty(display, m_connection.window(), conversion.property);
        too_large = true;
        return stdx::Report("the clipboard holds more than " + std::to_string(m_limits.bytes >> 20) + " MiB");
    }
    // The first INCR answer carries a size, not content, so nothing is appended. Reading it has
    // already deleted the property, which tells the owner to begin.
    if (type == m_connection.atoms().incr && !conversion.incremental) {
        conversion.incremental = true;
        return false;
    }
    conversion.result.type = type;
    conversion.result.format = format;
    size_t unit = format == 32 ? 4 : format == 16 ? 2 : 1;
    // The length is asked for in units of 4 bytes, so a slightly oversized answer can still arrive
    // whole. With room for 10 bytes, 3 units are asked for: 12 bytes leave nothing remaining and
    // are caught only here.
    if (count * unit > room) {
        too_large = true;
        return stdx::Report("the clipboard holds more than " + std::to_string(m_limits.bytes >> 20) + " MiB");
    }
    auto& bytes = conversion.result.bytes;
    if (format == 8) {
        bytes.append(reinterpret_cast<char const*>(data), count);
    } else if (format == 16 || format == 32) {
        // Xlib hands items of 16 bits as shorts and of 32 bits as longs.
        for (unsigned long i = 0; i < count; ++i) {
            // The cast to unsigned short prevents sign extension. The loop below writes the low
            // byte first, so 0x1234 becomes 34 12, whatever the machine's byte order or its size
            // of long.
            unsigned long value = format == 16 ? static_cast<unsigned short>(reinterpret_cast<short const*>(data)[i])
                                               : static_cast<unsigned long>(reinterpret_cast<long const*>(data)[i]);
            for (size_t byte = 0; byte < unit; ++byte)
                bytes.push_back(static_cast<char>((value >> (8 * byte)) & 0xff));
        }
    }
    if (conversion.watch.progress)
        conversion.watch.progress(bytes.size());
    // An answer that came whole is complete; an INCR transfer ends with an empty piece.
    return !conversion.incremental || count == 0;
}

// finish erases the conversion, so the reference taken here is dead after either call to it. When
// more pieces are due, the step deadline starts afresh.
void X11SelectionReader::take_answer(size_t index)
{
    auto& conversion = m_conversions[index];
    bool too_large = false;
    auto taken = take_property(conversion, too_large);
    if (taken.is_error())
        finish(index, { taken.release_error(), too_large ? ConversionOutcome::Failure::TooLarge : ConversionOutcome::Failure::Unreadable });
    else if (taken.value())
        finish(index, { std::move(conversion.result), ConversionOutcome::Failure::Answered });
    else
        conversion.step_deadline = std::min(X11Clock::now() + m_limits.step, conversion.total_deadline);
}

bool X11SelectionReader::handle_notify(XSelectionEvent const& event)
{
    if (event.requestor != m_connection.window() || event.selection != m_connection.atoms().clipboard)
        return false;
    for (size_t i = 0; i < m_conversions.size(); ++i) {
        auto& conversion = m_conversions[i];
        // An incremental conversion has already had its SelectionNotify. A refusal names no
        // property, which is why the target is compared first.
        if (conversion.incremental || conversion.result.target != event.target)
            continue;
        if (event.property == None) {
            // Refused: the next target, if any.
            if (!request_next(conversion))
                finish(i, { stdx::Report("the clipboard holds nothing of this kind"), ConversionOutcome::Failure::Refused });
            return true;
        }
        if (event.property != conversion.property)
            continue;
        take_answer(i);
        return true;
    }
    return false;
}

bool X11SelectionReader::handle_property(XPropertyEvent const& event)
{
    // Our own deletions also raise events on this window, as PropertyDelete, and must not be taken
    // for pieces.
    if (event.window != m_connection.window() || event.state != PropertyNewValue)
        return false;
    for (size_t i = 0; i < m_conversions.size(); ++i) {
        auto& conversion = m_conversions[i];
        // Before its SelectionNotify a conversion is not yet incremental, so the owner's first
        // write to the property is passed over here.
        if (!conversion.incremental || conversion.property != event.atom)
            continue;
        take_answer(i);
        return true;
    }
    return false;
}

void X11SelectionReader::finish(size_t index, ConversionOutcome outcome)
{
    // The callback is moved out and the entry erased before the call, so `done` may itself call
    // start and change m_conversions.
    Done done = std::move(m_conversions[index].done);
    m_conversions.erase(m_conversions.begin() + static_cast<ptrdiff_t>(index));
    done(std::move(outcome));
}

void X11SelectionReader::expire(X11Clock::time_point now)
{
    // Runs from the back because finish erases at i: entries below keep their index, and one
    // started by `done` is appended at the end.
    for (size_t i = m_conversions.size(); i-- > 0;) {
        if (now >= m_conversions[i].step_deadline)
            finish(i, { stdx::Report("the program holding the clipboard did not answer in time"), ConversionOutcome::Failure::NoAnswer });
    }
}

void X11SelectionReader::drop_abandoned()
{
    for (size_t i = m_conversions.size(); i-- > 0;) {
        auto const& abandoned = m_conversions[i].watch.abandoned;
        if (abandoned && abandoned()) {
            // Its property is left as it is: deleting it would ask the owner for the next piece.
            // What the owner may still put there is no answer to a later conversion.
            m_abandoned.emplace_back(m_conversions[i].property, m_conversions[i].total_deadline);
            // The property is already reserved at this point, so a start made from within `done`
            // sees it as busy. The entry's values also had to be read before finish erases it.
            finish(i, { stdx::Report("the read was given up"), ConversionOutcome::Failure::Abandoned });
        }
    }
}

// No event announces that a caller gave up; it is noticed only when drop_abandoned asks. This
// tells whether there is anyone to ask.
bool X11SelectionReader::has_watched() const
{
    return std::any_of(m_conversions.begin(), m_conversions.end(), [](Conversion const& conversion) { return bool(conversion.watch.abandoned); });
}

void X11SelectionReader::fail_all(std::string const& message)
{
    // The size is read anew each round, so conversions that a callback starts meanwhile are ended
    // too.
    while (!m_conversions.empty())
        finish(m_conversions.size() - 1, { stdx::Report(message), ConversionOutcome::Failure::Unreadable });
}

std::optional<X11Clock::time_point> X11SelectionReader::next_deadline() const
{
    std::optional<X11Clock::time_point> earliest;
    for (auto const& conversion : m_conversions) {
        // The step deadline alone is enough, as it is never later than the total one.
        if (!earliest || conversion.step_deadline < *earliest)
            earliest = conversion.step_deadline;
    }
    return earliest;
}

}
