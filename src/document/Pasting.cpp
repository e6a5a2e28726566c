#include "document/Editor.h"

#include "html/HtmlScan.h"

#include <algorithm>
#include <utility>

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
    // One paste goes in at a time.
    if (m_applying)
        return;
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

size_t Editor::paste_piece_end(std::string_view text, size_t from, double scale)
{
    auto const most_paragraphs = static_cast<size_t>(static_cast<double>(paste_piece_paragraphs) * std::max(1.0, scale));
    auto const most_bytes = static_cast<size_t>(static_cast<double>(paste_piece_bytes) * std::max(1.0, scale));
    size_t paragraphs = 0;
    for (size_t at = from; at < text.size(); ++at) {
        if (text[at] != '\n')
            continue;
        // A paragraph longer than a piece goes in whole: it is laid out once.
        if (++paragraphs == most_paragraphs || at + 1 - from >= most_bytes)
            return at + 1;
    }
    return text.size();
}

void Editor::cancel_paste()
{
    if (m_applying) {
        ApplyingPaste applying = std::move(*m_applying);
        m_applying.reset();
        m_applying_cancelled = true;
        auto handle = applying.document.lock();
        if (handle.is_null() || applying.pieces == 0)
            return;
        // The pieces are the latest entries of the history, one undo step: the model before
        // them comes back, and they are gone from the history as if never pasted.
        auto document = handle.write();
        History& history = base_snapshot(*document);
        if (!history.step_back())
            return;
        auto state = history.state_at();
        history.drop_undone();
        if (state) {
            history.set_latest_selection(state->target);
            document->restore(std::move(*state));
        }
        return;
    }
    if (!m_paste)
        return;
    m_paste->text->cancel();
    if (m_paste->html)
        m_paste->html->cancel();
}

void Editor::apply_paste_piece()
{
    if (!m_applying)
        return;
    auto handle = m_applying->document.lock();
    if (handle.is_null()) {
        m_applying.reset();
        return;
    }
    size_t const end = paste_piece_end(m_applying->text, m_applying->next, m_applying->scale);
    ApplyOutcome outcome = ApplyOutcome::Applied;
    {
        auto document = handle.write();
        if (m_applying->pieces > 0) {
            // Undone meanwhile: the pieces went out with one undo step, and the paste ends.
            if (document->change_count() != m_applying->change_count) {
                if (auto& history = document->history; history && history->position() + m_applying->pieces == history->entries().size())
                    history->drop_undone();
                m_applying.reset();
                m_applying_cancelled = true;
                return;
            }
            // The caret moved meanwhile: the paste goes on where it stood.
            if (m_applying->caret)
                document->select(*m_applying->caret);
        }
        cursor::EditRequest request(cursor::target_of(document->selection, document->cursor), cursor::EditOp(cursor::edit::InsertText { m_applying->text.substr(m_applying->next, end - m_applying->next) }));
        outcome = apply_locked(*this, *document, std::move(request), m_applying->pieces > 0 ? EditSource::PastePiece : EditSource::Command);
        m_applying->caret = cursor::target_of(document->selection, document->cursor);
        m_applying->change_count = document->change_count();
    }
    if (outcome != ApplyOutcome::Applied) {
        // The piece left the document as it was before it; the pieces before it go too, and
        // the failure, held among the editor's, is what the status bar says.
        if (outcome == ApplyOutcome::Failed)
            cancel_paste();
        m_applying.reset();
        m_applying_cancelled = false;
        return;
    }
    ++m_applying->pieces;
    m_applying->next = end;
    m_applying->scale = std::min(2 * m_applying->scale, paste_piece_most_scale);
    if (end >= m_applying->text.size())
        m_applying.reset();
}

std::optional<PasteRefusal> Editor::take_ended_paste()
{
    if (std::exchange(m_applying_cancelled, false))
        return PasteRefusal::Cancelled;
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
    if (html) {
        queue_operation(document, cursor::EditOp(cursor::edit::PasteHtml { std::move(text), std::move(html) }));
    } else if (paste_piece_end(text, 0) < text.size()) {
        // Too large for one frame: a piece a frame, at the caret each piece leaves.
        m_applying = ApplyingPaste { paste.document, std::move(text), 0, 0, std::nullopt, 0, rendering::monotonic_now(), 1 };
    } else {
        queue_operation(document, cursor::EditOp(cursor::edit::InsertText { std::move(text) }));
    }
    return std::nullopt;
}

}
