#pragma once

#include "platform/Pasteboard.h"

#include <mutex>

namespace quarvel::platform {

// A clipboard in process memory: for tests, and for a program without a display.
class MemoryPasteboard final : public Pasteboard {
public:
    stdx::ErrorOr<void> write(std::string_view text, std::optional<std::string_view> html) override;
    stdx::ErrorOr<std::string> read(PasteboardFlavour) override;
    bool offers(PasteboardFlavour) const override;

    // Puts one flavour alone on the clipboard, as another program might.
    void hold(PasteboardFlavour, std::string content);
    // Empties the clipboard.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_text;
    std::optional<std::string> m_html;
};

}
