#pragma once

#include "platform/RichText.h"
#include "stdx/Color.h"

#include <span>
#include <string_view>

namespace quarvel::document {
struct LockedContent;
struct OpenDocument;
}

// What a locked document shows in place of its pages: why it is locked and, for a PDF, a
// masked password field whose submission asks the loader to unlock it.
namespace quarvel::annotator {

struct LockedOverlay {
    // The translation key of the lock message.
    std::string_view message_key;
    // A PDF can be unlocked with its password; other locked files cannot be opened here.
    bool asks_password { false };
};
LockedOverlay locked_overlay(document::OpenDocument const&);

// The lock glyph at 12 points in `color` at half opacity (the overlay raises it to 300).
platform::RichText lock_icon_text(stdx::Color);
// Red for PDFs, blue for Word documents.
stdx::Color lock_color(document::OpenDocument const&);
inline constexpr float overlay_lock_size = 300;

// The password field's buffer and its size (terminating zero included): the document's typed
// text held at a fixed capacity, so that typing never moves its characters and leaves no copy
// behind. Empty while a submitted password waits for its unlock attempt.
inline constexpr size_t password_field_size = 256;
std::span<char> password_field_buffer(document::LockedContent&);

// Ends typing: the text is cut at its terminator and waits for the unlock attempt. An empty
// text submits nothing and stays in the field (false).
bool submit_password(document::LockedContent&);

// The overlay in the toolkit, in a child region filling the canvas region: a sixth of its
// height down, the large lock, the message and, for a PDF, the password field. The focused
// document's field takes the keyboard when no other widget holds it; Enter submits. The
// toolkit's own copies of the typed text are wiped when the field lets go of it. True when a
// password was submitted, for the caller to ask for the unlock.
bool show_locked_overlay(document::OpenDocument&, bool focused);

}
