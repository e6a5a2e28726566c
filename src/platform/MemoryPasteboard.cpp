/*
 * Holds up to one text and one HTML content behind a mutex: write() replaces both, hold() sets one
 * and empties the other, and read() and offers() look at the flavour asked for.
 */
#include "platform/MemoryPasteboard.h"

#include "stdx/Utf8.h"

namespace quarvel::platform {

stdx::ErrorOr<void> MemoryPasteboard::write(std::string_view text, std::optional<std::string_view> html)
{
    std::lock_guard lock(m_mutex);
    m_text = std::string(text);
    // Without HTML the earlier HTML goes, so it cannot be read beside a newer text.
    m_html = html ? std::optional<std::string>(std::string(*html)) : std::nullopt;
    return {};
}

stdx::ErrorOr<std::string> MemoryPasteboard::read(PasteboardFlavour flavour)
{
    std::lock_guard lock(m_mutex);
    auto const& held = flavour == PasteboardFlavour::Html ? m_html : m_text;
    if (!held)
        return stdx::Report(flavour == PasteboardFlavour::Html ? "the clipboard holds no HTML" : "the clipboard holds no text");
    // Content is stored as given; the turn to valid UTF-8 happens on reading and leaves the stored
    // bytes alone.
    return stdx::to_valid_utf8(*held);
}

bool MemoryPasteboard::offers(PasteboardFlavour flavour) const
{
    std::lock_guard lock(m_mutex);
    return flavour == PasteboardFlavour::Html ? m_html.has_value() : m_text.has_value();
}

void MemoryPasteboard::hold(PasteboardFlavour flavour, std::string content)
{
    std::lock_guard lock(m_mutex);
    m_text.reset();
    m_html.reset();
    (flavour == PasteboardFlavour::Html ? m_html : m_text) = std::move(content);
}

void MemoryPasteboard::clear()
{
    std::lock_guard lock(m_mutex);
    m_text.reset();
    m_html.reset();
}

}
