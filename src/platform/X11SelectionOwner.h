#pragma once

// Internal to the X11 pasteboard.

#include "platform/X11Connection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {

// What the program put on the clipboard, and the server time from which it holds it.
struct SelectionContent {
    std::string text;
    std::optional<std::string> html;
    Time since { CurrentTime };
};

// The owner's side of the CLIPBOARD selection: takes it, answers the requests of other
// programs (TARGETS, TIMESTAMP, MULTIPLE, text/html, UTF8_STRING, text/plain;charset=utf-8),
// sends what exceeds one property in pieces (INCR), and drops its copy when another program
// takes the selection.
class X11SelectionOwner {
public:
    explicit X11SelectionOwner(X11Connection& connection)
        : m_connection(connection)
    {
    }

    // Takes the selection with a server timestamp; fails when the server does not answer in
    // time or another program keeps the selection.
    stdx::ErrorOr<void> take(SelectionContent, X11Clock::time_point deadline);

    // The content while the selection is ours, else null.
    SelectionContent const* content() const { return m_content.get(); }
    // Asks the server whether the selection is still ours (its SelectionClear may be on the
    // way); drops the content when it is not. The content, or null.
    SelectionContent const* confirmed_content();

    void handle_request(XSelectionRequestEvent const&);
    void handle_clear(XSelectionClearEvent const&);
    // A property of another window changed: an INCR requestor took a piece. False when the
    // change is none of ours.
    bool handle_property(XPropertyEvent const&);

    // The targets a clipboard manager should keep: every data target we hold.
    std::vector<Atom> data_targets() const;

    // Drops transfers whose requestor has taken nothing for a while.
    void drop_stalled(X11Clock::time_point now);
    std::optional<X11Clock::time_point> next_deadline() const;
    bool is_transferring() const { return !m_transfers.empty(); }

private:
    // Puts the target's data into the requestor's property; false for a target we do not
    // offer.
    bool convert(Window requestor, Atom target, Atom property);
    bool convert_multiple(Window requestor, Atom property);
    void send(Window requestor, Atom property, Atom type, std::string_view data);
    void stop_watching(Window requestor);

    // One answer that goes in pieces: the requestor deletes the property to ask for the next.
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        // Kept alive while the piece is sent, even when the clipboard changes meanwhile.
        std::shared_ptr<SelectionContent const> content;
        std::string_view data;
        size_t offset { 0 };
        bool ended { false };
        X11Clock::time_point last_progress;
    };

    X11Connection& m_connection;
    std::shared_ptr<SelectionContent const> m_content;
    std::vector<Transfer> m_transfers;
};

}
