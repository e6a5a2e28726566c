#include "quarvel/application/PasteProgress.h"

#include "document/Editor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"

#include <charconv>
#include <chrono>

namespace quarvel::app {

namespace {

// A paste answered sooner says nothing while it waits.
constexpr auto progress_delay = std::chrono::milliseconds(300);

// "0.3 MB", "12.5 MB": megabytes with one decimal.
std::string megabytes(size_t bytes)
{
    uint64_t const tenths = (static_cast<uint64_t>(bytes) + 50'000) / 100'000;
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
    return std::string(digits, end) + "." + std::to_string(tenths % 10) + " MB";
}

}

std::optional<std::string> paste_progress_text(document::Editor const& editor, rendering::MonotonicTime now)
{
    auto const& paste = editor.waiting_paste();
    if (!paste || now - paste->started < progress_delay)
        return std::nullopt;
    std::string text(tr("notices.paste.reading"));
    if (size_t const received = paste->received(); received > 0)
        text += " (" + megabytes(received) + ")";
    return text;
}

void settle_paste(Application& application)
{
    auto refusal = application.editor.take_ended_paste();
    if (!refusal)
        return;
    switch (*refusal) {
    case document::PasteRefusal::Cancelled:
        application.notify(std::string(tr("notices.paste.cancelled")));
        return;
    case document::PasteRefusal::Empty:
        application.errors.emplace_back(tr("notices.paste.empty"));
        return;
    case document::PasteRefusal::TooLarge:
        application.errors.emplace_back(tr("notices.paste.too_large"));
        return;
    case document::PasteRefusal::NoAnswer:
        application.errors.emplace_back(tr("notices.paste.no_answer"));
        return;
    case document::PasteRefusal::Unreadable:
        application.errors.emplace_back(tr("notices.paste.unreadable"));
        return;
    }
}

}
