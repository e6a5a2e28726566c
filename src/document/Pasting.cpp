#include "document/Editor.h"

#include "html/HtmlScan.h"

namespace quarvel::document {

namespace {

PasteRefusal refusal_of(platform::PasteboardReading::Failure failure)
{
    using Failure = platform::PasteboardReading::Failure;
    switch (failure) {
    case Failure::Cancelled:
        return PasteRefusal::Cancelled;
    case Failure::TooLarge:
        return PasteRefusal::TooLarge;
    case Failure::NoAnswer:
        return PasteRefusal::NoAnswer;
    case Failure::Unreadable:
        return PasteRefusal::Unreadable;
    case Failure::Answered:
    case Failure::Empty:
        break;
    }
    return PasteRefusal::Empty;
}

// The content a read brought, empty when it brought none.
std::string content_of(platform::PasteboardReading& reading)
{
    auto answer = reading.take();
    if (!answer || answer->is_error())
        return {};
    return answer->release_value();
}

// Of two reads that brought nothing, the reason that tells most.
PasteRefusal telling(PasteRefusal a, PasteRefusal b)
{
    for (auto reason : { PasteRefusal::Cancelled, PasteRefusal::TooLarge, PasteRefusal::NoAnswer, PasteRefusal::Unreadable }) {
        if (a == reason || b == reason)
            return reason;
    }
    return PasteRefusal::Empty;
}

}

void Editor::queue_paste(DocumentHandle const& handle, platform::Pasteboard& pasteboard, bool formatted)
{
    cancel_paste();
    WaitingPaste paste;
    paste.document = handle.weak();
    paste.formatted = formatted;
    paste.started = rendering::monotonic_now();
    paste.text = pasteboard.start_read(platform::PasteboardFlavour::Text);
    // An owner that offers only HTML gives a plain paste the text of its HTML.
    if (formatted || (!pasteboard.offers(platform::PasteboardFlavour::Text) && pasteboard.offers(platform::PasteboardFlavour::Html)))
        paste.html = pasteboard.start_read(platform::PasteboardFlavour::Html);
    m_paste = std::move(paste);
}

void Editor::cancel_paste()
{
    if (!m_paste)
        return;
    m_paste->text->cancel();
    if (m_paste->html)
        m_paste->html->cancel();
}

std::optional<PasteRefusal> Editor::take_ended_paste()
{
    if (!m_paste || !m_paste->ended())
        return std::nullopt;
    WaitingPaste paste = std::move(*m_paste);
    m_paste.reset();
    if (paste.text->cancelled())
        return PasteRefusal::Cancelled;
    auto const text_refusal = refusal_of(paste.text->failure());
    auto const html_refusal = paste.html ? refusal_of(paste.html->failure()) : PasteRefusal::Empty;
    std::string text = content_of(*paste.text);
    std::optional<std::string> html;
    if (paste.html) {
        if (std::string read = content_of(*paste.html); !read.empty())
            html = std::move(read);
    }
    if (text.empty() && !html)
        return paste.html ? telling(text_refusal, html_refusal) : text_refusal;
    auto document = paste.document.lock();
    if (document.is_null())
        return std::nullopt;
    if (html && !paste.formatted) {
        if (text.empty())
            text = html::html_plain_text(*html);
        if (text.empty())
            return PasteRefusal::Empty;
        html.reset();
    }
    if (html)
        queue_operation(document, cursor::EditOp(cursor::edit::PasteHtml { std::move(text), std::move(html) }));
    else
        queue_operation(document, cursor::EditOp(cursor::edit::InsertText { std::move(text) }));
    return std::nullopt;
}

}
