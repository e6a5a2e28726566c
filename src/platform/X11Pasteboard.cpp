/*
 * Runs the clipboard on one worker thread that owns the X connection, while callers on other
 * threads only post commands and wait for answers. Writes and reads travel through a locked queue
 * and an eventfd that wakes the loop; the loop then takes commands, drains X events, expires late
 * work and sleeps until the next deadline. Events go to the selection owner for outgoing data or
 * to the reader for incoming data, and the reader's callbacks finish the pending reads. The
 * offered flavours are cached in atomics, so asking for them needs no round trip. On destruction a
 * stop command starts the handover to a clipboard manager, and the destructor joins the thread.
 */
#include "platform/X11Pasteboard.h"

#include "platform/SelectionText.h"
#include "platform/X11Connection.h"
#include "platform/X11SelectionOwner.h"
#include "platform/X11SelectionReader.h"
#include "stdx/ByteReader.h"

#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <variant>

namespace quarvel::platform {

namespace {

// How long `X11SelectionOwner::take` may work on one write, whose caller is blocked meanwhile.
constexpr auto take_patience = std::chrono::seconds(1);
// Upper bound on the loop's sleep while a watched read runs, and so roughly the delay before a
// cancellation is noticed.
constexpr auto abandon_patience = std::chrono::milliseconds(50);

// `write` blocks on `answer`, so whoever takes the command off the queue must set it exactly once:
// `take` while the loop runs, `end` for what is left over.
struct WriteCommand {
    SelectionContent content;
    std::promise<stdx::ErrorOr<void>> answer;
};

// Copied into the callback that waits for the owner's list, then handed to `start_read` a second
// time. `targets_asked` set with `listed` empty means the owner gave no usable list, and keeps the
// read from asking again.
struct ReadCommand {
    PasteboardFlavour flavour;
    std::shared_ptr<PasteboardReading> reading;
    // The owner's list of targets was asked for on the read's behalf, and what it listed (an
    // owner may keep no list).
    bool targets_asked { false };
    std::optional<std::vector<Atom>> listed;
};

struct StopCommand { };

using Command = std::variant<WriteCommand, ReadCommand, StopCommand>;

PasteboardReading::Failure reading_failure(ConversionOutcome::Failure failure)
{
    switch (failure) {
    case ConversionOutcome::Failure::Answered:
        return PasteboardReading::Failure::Answered;
    // An owner that refuses the conversion has nothing to give in that flavour, so for the caller
    // the clipboard is empty.
    case ConversionOutcome::Failure::Refused:
        return PasteboardReading::Failure::Empty;
    case ConversionOutcome::Failure::TooLarge:
        return PasteboardReading::Failure::TooLarge;
    case ConversionOutcome::Failure::NoAnswer:
        return PasteboardReading::Failure::NoAnswer;
    case ConversionOutcome::Failure::Abandoned:
        return PasteboardReading::Failure::Cancelled;
    case ConversionOutcome::Failure::Unreadable:
        break;
    }
    return PasteboardReading::Failure::Unreadable;
}

// STRING is Latin-1 by convention, whatever the bytes look like. Other targets are decoded as
// Unicode; 16-bit data without a byte order mark gets a little-endian one in front, so 41 00
// becomes ff fe 41 00.
std::string decode(ConvertedSelection const& converted, Atom string_target)
{
    if (converted.target == string_target)
        return decode_selection_text(converted.bytes, SelectionEncoding::Latin1);
    if (converted.format == 16 && !converted.bytes.starts_with("\xfe\xff") && !converted.bytes.starts_with("\xff\xfe"))
        return decode_selection_text("\xff\xfe" + converted.bytes, SelectionEncoding::Unicode);
    return decode_selection_text(converted.bytes, SelectionEncoding::Unicode);
}

}

// `m_mutex` guards `m_commands` and `m_ended`, and the offer flags are atomic; the remaining state
// belongs to the worker thread once it runs and must not be touched from `post` or `offers`.
class X11Pasteboard::Worker {
public:
    Worker(std::unique_ptr<X11Connection> connection, X11PasteboardOptions options)
        : m_connection(std::move(connection))
        , m_options(options)
        , m_owner(*m_connection)
        , m_reader(*m_connection, X11ReadLimits { options.read_step, options.read_total, options.read_limit })
        , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // Started in the body, when the members that `run` uses are already built.
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        // Join comes before closing, since the thread polls and reads `m_wake` until it ends. If
        // the thread has ended by itself, the post is refused and the join returns at once.
        post(StopCommand {});
        m_thread.join();
        if (m_wake >= 0)
            close(m_wake);
    }

    // Queues a command; false once the thread has ended.
    bool post(Command command)
    {
        {
            // `end` sets `m_ended` and empties the queue under this same lock. A command is
            // therefore either refused here or answered there, and no caller waits for an answer
            // that cannot come.
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return false;
            m_commands.push_back(std::move(command));
        }
        // The eventfd adds up: three posts before the loop wakes leave 3, and one read sets it
        // back to 0.
        uint64_t one = 1;
        (void)::write(m_wake, &one, sizeof one);
        return true;
    }

    // Gives the last known state, which is false until the first owner has been looked at.
    bool offers(PasteboardFlavour flavour) const
    {
        return flavour == PasteboardFlavour::Html ? m_offers_html.load() : m_offers_text.load();
    }

private:
    void run()
    {
        Display* display = m_connection->display();
        // Looks up the owner that was there before this connection, which no notification will
        // report.
        observe_owner(XGetSelectionOwner(display, m_connection->atoms().clipboard), CurrentTime);
        while (true) {
            // Repeated each round because other code in the process may have replaced the handler
            // since the last one.
            m_connection->guard_errors();
            take_commands();
            // Drained before sleeping: Xlib may already hold events in its own queue, and poll on
            // the socket would not report those. `XPending` also flushes requests still in the
            // output buffer.
            while (!m_connection->is_broken() && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                dispatch(event);
            }
            auto now = X11Clock::now();
            m_reader.expire(now);
            m_reader.drop_abandoned();
            m_owner.drop_stalled(now);
            if (m_connection->is_broken())
                break;
            // Comes after the events, so a manager's final answer received in this round ends the
            // loop without another wait.
            if (m_stop_deadline && (m_saved || now >= *m_stop_deadline))
                break;
            wait_for_connection(m_connection->file_descriptor(), m_wake, next_deadline());
            // Resets the counter, or the next poll would return at once. Commands are taken after
            // this read, so a post that slips in between is either picked up in the next round or
            // wakes the loop again.
            uint64_t count = 0;
            (void)::read(m_wake, &count, sizeof count);
        }
        end();
    }

    // Nothing when no work has a deadline, and the loop then sleeps until an event or a command.
    // With a read step due in 1000 ms and a watched read, the result is 50 ms from now.
    std::optional<X11Clock::time_point> next_deadline() const
    {
        std::optional<X11Clock::time_point> earliest = m_stop_deadline;
        // A read its caller may give up is looked at often, so that it stops soon after.
        std::optional<X11Clock::time_point> watched;
        if (m_reader.has_watched())
            watched = X11Clock::now() + abandon_patience;
        for (auto candidate : { m_reader.next_deadline(), m_owner.next_deadline(), watched }) {
            if (candidate && (!earliest || *candidate < *earliest))
                earliest = candidate;
        }
        return earliest;
    }

    void take_commands()
    {
        std::deque<Command> commands;
        {
            // Held just for the swap, so callers can go on posting while a slow command is
            // handled.
            std::lock_guard lock(m_mutex);
            commands.swap(m_commands);
        }
        for (auto& command : commands) {
            if (auto* write = std::get_if<WriteCommand>(&command))
                take(*write);
            else if (auto* read = std::get_if<ReadCommand>(&command))
                start_read(*read);
            else
                begin_stop();
        }
    }

    void take(WriteCommand& command)
    {
        // A write after the stop would replace the content being handed to the clipboard manager.
        if (m_stop_deadline) {
            command.answer.set_value(stdx::Report("the clipboard is closing"));
            return;
        }
        // Noted first, because the content is moved away in the next call.
        bool has_html = command.content.html.has_value();
        auto taken = m_owner.take(std::move(command.content), X11Clock::now() + take_patience);
        // A failed take leaves the flags describing whoever held the clipboard before.
        if (!taken.is_error()) {
            m_offers_html = has_html;
            m_offers_text = true;
        }
        // Set after the flags, so a caller whose `write` has just returned does not see flags from
        // before its own write.
        command.answer.set_value(std::move(taken));
    }

    // Runs once for a read whose targets are known, and twice when the owner's list has to be
    // fetched first; the second run comes from the reader's callback.
    void start_read(ReadCommand& command)
    {
        auto& reading = *command.reading;
        if (reading.cancelled())
            return;
        // Our own content is answered from memory, with no conversion through the server. This
        // stands before the stop check, so such reads still succeed while closing.
        if (auto const* content = m_owner.confirmed_content()) {
            if (command.flavour == PasteboardFlavour::Text) {
                reading.add_received(content->text.size());
                reading.end(content->text);
            } else if (content->html) {
                reading.add_received(content->html->size());
                reading.end(*content->html);
            } else {
                reading.end(stdx::Report("the clipboard holds no HTML"), PasteboardReading::Failure::Empty);
            }
            return;
        }
        if (m_stop_deadline) {
            reading.end(stdx::Report("the clipboard is closing"));
            return;
        }
        auto const& atoms = m_connection->atoms();
        // Some owners answer any target with what they hold: only what the owner lists is
        // asked for. A read that comes before the list of an owner that just took the
        // clipboard asks for the list first.
        if (!m_owner_targets && !command.targets_asked) {
            m_reader.start({ atoms.targets }, CurrentTime, [this, command, generation = m_owner_generation](ConversionOutcome outcome) mutable {
                // An owner that does not answer for its list would not answer for its text.
                if (outcome.failure == ConversionOutcome::Failure::NoAnswer) {
                    command.reading->end(outcome.answer.release_error(), PasteboardReading::Failure::NoAnswer);
                    return;
                }
                if (!outcome.answer.is_error()) {
                    command.listed = listed_targets(outcome.answer.value());
                    // The list serves this read in either case, but is shared as the current
                    // owner's only if no new owner has appeared since the question was sent.
                    if (generation == m_owner_generation)
                        note_owner_targets(outcome.answer.value());
                }
                command.targets_asked = true;
                start_read(command);
            });
            return;
        }
        // Explicit UTF-8 targets come first and STRING last, since Latin-1 can hold the fewest
        // characters.
        std::vector<Atom> targets = command.flavour == PasteboardFlavour::Html
            ? std::vector<Atom> { atoms.text_html }
            : std::vector<Atom> { atoms.utf8_string, atoms.text_plain_utf8, atoms.text_plain, atoms.string };
        // The list fetched for this read wins over the shared one. If it names just TARGETS and
        // STRING, only STRING remains; with neither list, the targets stay as they are and are
        // asked for blindly.
        if (auto const& listed = command.listed ? command.listed : m_owner_targets)
            std::erase_if(targets, [&](Atom target) { return std::find(listed->begin(), listed->end(), target) == listed->end(); });
        if (targets.empty()) {
            reading.end(stdx::Report(command.flavour == PasteboardFlavour::Html ? "the clipboard holds no HTML" : "the clipboard holds no text"), PasteboardReading::Failure::Empty);
            return;
        }
        // `command` is a reference to something that is gone when the callbacks run, so they hold
        // the reading itself.
        auto shared = command.reading;
        X11SelectionReader::Watch watch {
            [shared](size_t total) { shared->add_received(total); },
            [shared] { return shared->cancelled(); },
        };
        m_reader.start(
            std::move(targets), CurrentTime,
            [shared, string_target = atoms.string](ConversionOutcome outcome) {
                if (outcome.answer.is_error())
                    shared->end(outcome.answer.release_error(), reading_failure(outcome.failure));
                else
                    shared->end(decode(outcome.answer.value(), string_target));
            },
            std::move(watch));
    }

    // A new owner of the clipboard: the flavours it offers, from its TARGETS.
    void observe_owner(Window owner, Time time)
    {
        // Raised first, so answers meant for an earlier owner are recognised. If A is asked at
        // generation 3 and B then takes the clipboard, A's late answer carries 3 against 4 and is
        // dropped.
        ++m_owner_generation;
        m_owner_targets.reset();
        // Asking ourselves for TARGETS is needless: the flags follow from the content held here.
        if (owner == m_connection->window()) {
            auto const* content = m_owner.content();
            m_offers_html = content && content->html;
            m_offers_text = content != nullptr;
            return;
        }
        if (owner == None) {
            m_offers_html = false;
            m_offers_text = false;
            return;
        }
        auto const& atoms = m_connection->atoms();
        m_reader.start({ atoms.targets }, time, [this, generation = m_owner_generation](ConversionOutcome outcome) {
            if (generation != m_owner_generation)
                return;
            if (outcome.answer.is_error()) {
                // An owner that keeps no list of targets may still answer with text.
                m_offers_html = false;
                // Only a refusal leaves hope for text; after a timeout or another failure nothing
                // is offered. `m_owner_targets` stays empty, so each read asks for the list again
                // before trying the text targets.
                m_offers_text = outcome.refused();
                return;
            }
            note_owner_targets(outcome.answer.value());
        });
    }

    // The targets an answer to TARGETS lists.
    static std::vector<Atom> listed_targets(ConvertedSelection const& converted)
    {
        std::vector<Atom> targets;
        stdx::ByteReader list(converted.bytes);
        // Atoms lie packed in four bytes each: 12 bytes give the atoms at 0, 4 and 8. An answer
        // that is not in format 32 gives an empty list.
        for (size_t i = 0; converted.format == 32 && list.has(i, 4); i += 4)
            targets.push_back(static_cast<Atom>(list.u32le_at(i)));
        return targets;
    }

    // The owner's answer to TARGETS: what it offers.
    void note_owner_targets(ConvertedSelection const& converted)
    {
        auto const& atoms = m_connection->atoms();
        std::vector<Atom> targets = listed_targets(converted);
        auto lists = [&](Atom target) { return std::find(targets.begin(), targets.end(), target) != targets.end(); };
        m_offers_html = lists(atoms.text_html);
        // These must stay the same text targets that `start_read` asks for, or `offers` and a read
        // would disagree.
        m_offers_text = lists(atoms.utf8_string) || lists(atoms.text_plain_utf8) || lists(atoms.text_plain) || lists(atoms.string);
        m_owner_targets = std::move(targets);
    }

    void dispatch(XEvent& event)
    {
        auto const& atoms = m_connection->atoms();
        switch (event.type) {
        case SelectionRequest:
            m_owner.handle_request(event.xselectionrequest);
            return;
        case SelectionClear:
            m_owner.handle_clear(event.xselectionclear);
            // With XFixes the notification about the new owner sets the flags. Without it nothing
            // would follow, so they are cleared on losing the selection.
            if (!m_connection->selection_notify_event()) {
                m_offers_html = false;
                m_offers_text = false;
            }
            return;
        case SelectionNotify:
            // Any answer to SAVE_TARGETS ends the wait, whether the manager kept the content or
            // refused.
            if (event.xselection.selection == atoms.clipboard_manager && event.xselection.target == atoms.save_targets)
                m_saved = true;
            else
                m_reader.handle_notify(event.xselection);
            return;
        case PropertyNotify:
            // A change on our window is data arriving for a read; on another program's window it
            // belongs to a transfer we are sending.
            if (event.xproperty.window == m_connection->window())
                m_reader.handle_property(event.xproperty);
            else
                m_owner.handle_property(event.xproperty);
            return;
        default:
            // The code is known only at run time, so it cannot be a case label.
            if (m_connection->selection_notify_event() && event.type == *m_connection->selection_notify_event()) {
                auto const& notify = reinterpret_cast<XFixesSelectionNotifyEvent const&>(event);
                if (notify.selection == atoms.clipboard)
                    observe_owner(notify.owner, notify.selection_timestamp);
            }
            return;
        }
    }

    // At exit a running clipboard manager is asked to keep our content; the loop goes on
    // answering its requests until it says it is done, or for a while at most.
    void begin_stop()
    {
        m_stop_deadline = X11Clock::now() + m_options.save_wait;
        Display* display = m_connection->display();
        auto const& atoms = m_connection->atoms();
        auto const* content = m_owner.content();
        // With nothing to hand over or nobody to take it, the loop may end in this same round.
        if (!content || XGetSelectionOwner(display, atoms.clipboard_manager) == None) {
            m_saved = true;
            return;
        }
        // Xlib expects format 32 data as an array of `long`, even where a `long` has 64 bits.
        std::vector<long> targets;
        for (Atom target : m_owner.data_targets())
            targets.push_back(static_cast<long>(target));
        Atom property = atoms.transfers.back();
        // The property names the targets to be saved and must be in place before the request that
        // refers to it.
        XChangeProperty(display, m_connection->window(), property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char const*>(targets.data()), static_cast<int>(targets.size()));
        XConvertSelection(display, atoms.clipboard_manager, atoms.save_targets, property, m_connection->window(), content->since);
        XFlush(display);
    }

    // Last step of the thread, on a stop or a lost connection. Running conversions fail first,
    // then the queue is closed and its remaining commands are answered, so blocked callers return.
    // A leftover stop needs no answer.
    void end()
    {
        m_reader.fail_all("the clipboard connection is closed");
        std::deque<Command> left;
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
            left.swap(m_commands);
        }
        for (auto& command : left) {
            if (auto* write = std::get_if<WriteCommand>(&command))
                write->answer.set_value(stdx::Report("the clipboard connection is closed"));
            else if (auto* read = std::get_if<ReadCommand>(&command))
                read->reading->end(stdx::Report("the clipboard connection is closed"));
        }
        // Nothing updates the flags after this, so they must not go on promising content.
        m_offers_html = false;
        m_offers_text = false;
    }

    // Declared before the owner and the reader, which are built from a reference to it, and so
    // destroyed after them.
    std::unique_ptr<X11Connection> m_connection;
    X11PasteboardOptions m_options;
    X11SelectionOwner m_owner;
    X11SelectionReader m_reader;

    int m_wake { -1 };
    std::mutex m_mutex;
    std::deque<Command> m_commands;
    bool m_ended { false };

    std::atomic<bool> m_offers_html { false };
    std::atomic<bool> m_offers_text { false };
    uint64_t m_owner_generation { 0 };
    // The targets the current owner lists; nothing while they are not known.
    std::optional<std::vector<Atom>> m_owner_targets;
    // Set once stopping has begun, and doubles as the sign to refuse new work.
    std::optional<X11Clock::time_point> m_stop_deadline;
    bool m_saved { false };

    std::thread m_thread;
};

stdx::ErrorOr<std::unique_ptr<X11Pasteboard>> X11Pasteboard::open(char const* display_name, X11PasteboardOptions options)
{
    auto connection = TRY(X11Connection::open(display_name));
    return std::unique_ptr<X11Pasteboard>(new X11Pasteboard(std::make_unique<Worker>(std::move(connection), options)));
}

X11Pasteboard::X11Pasteboard(std::unique_ptr<Worker> worker)
    : m_worker(std::move(worker))
{
}

X11Pasteboard::~X11Pasteboard() = default;

// Blocks until the worker has answered. A call from the worker's own thread would wait for itself
// without end.
stdx::ErrorOr<void> X11Pasteboard::write(std::string_view text, std::optional<std::string_view> html)
{
    // The views are copied because the content goes on being served to other programs long after
    // this call.
    WriteCommand command { SelectionContent { std::string(text), html ? std::optional<std::string>(std::string(*html)) : std::nullopt, CurrentTime }, {} };
    // Taken before the command is moved into the queue, while the promise is still here.
    auto answer = command.answer.get_future();
    if (!m_worker->post(std::move(command)))
        return stdx::Report("the clipboard connection is closed");
    return answer.get();
}

stdx::ErrorOr<std::string> X11Pasteboard::read(PasteboardFlavour flavour)
{
    return start_read(flavour)->wait();
}

std::shared_ptr<PasteboardReading> X11Pasteboard::start_read(PasteboardFlavour flavour, std::function<void()> on_end)
{
    auto reading = std::make_shared<PasteboardReading>(std::move(on_end));
    // A refused command reaches no thread that could finish the reading, so it is ended here and a
    // later `wait` can return.
    if (!m_worker->post(ReadCommand { flavour, reading }))
        reading->end(stdx::Report("the clipboard connection is closed"));
    return reading;
}

bool X11Pasteboard::offers(PasteboardFlavour flavour) const
{
    return m_worker->offers(flavour);
}

}
