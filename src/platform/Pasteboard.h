#pragma once

#include "stdx/ErrorOr.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

enum class PasteboardFlavour : uint8_t {
    Html,
    Text,
};

// The system clipboard: an HTML document and a plain text, written together and read one
// flavour at a time. Texts cross it as UTF-8.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces what the clipboard holds with the plain text and, when given, the HTML.
    virtual stdx::ErrorOr<void> write(std::string_view text, std::optional<std::string_view> html) = 0;

    // What the clipboard holds in a flavour, as valid UTF-8; an error when it holds none or
    // the holder does not answer.
    virtual stdx::ErrorOr<std::string> read(PasteboardFlavour) = 0;

    // Whether the clipboard offered the flavour when it last changed. Never asks the holder,
    // so menus may call it every frame.
    virtual bool offers(PasteboardFlavour) const = 0;

    // The X11 clipboard of $DISPLAY when a display answers, else a pasteboard in process
    // memory.
    static std::unique_ptr<Pasteboard> open_default();
};

}
