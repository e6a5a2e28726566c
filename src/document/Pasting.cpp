#include "document/Editor.h"

#include "document/Guard.h"
#include "docx/elements/paragraph/P.h"
#include "html/HtmlCopy.h"
#include "html/HtmlReader.h"
#include "html/HtmlScan.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace quarvel::document {

struct PasteConversion {
    // Set once `content` is written.
    std::atomic<bool> done { false };
    // The pasted paragraphs as a copy writes them in HTML, or (`html` clear) the plain text
    // that goes in when the HTML could not be read or gave no paragraphs; empty for nothing.
    std::string content;
    bool html { false };
    // Why the HTML could not be read (memory ran out): nothing goes in.
    std::optional<std::string> failure;
};

namespace {

// What a formatted paste of `html` puts in, as paste_html reads it: its paragraphs, else the
// text of HTML it cannot read, else the clipboard's plain text. Only the paragraphs' runs go
// in, so writing them again as HTML keeps all that the paste keeps, in a record of about the
// HTML's size.
void read_pasted_html(PasteConversion& conversion, std::string const& html, std::string&& text)
{
    auto read = html::read_html_paragraphs(html);
    if (!read) {
        conversion.content = html::html_plain_text(html);
        return;
    }
    std::vector<docx::Element> paragraphs;
    paragraphs.reserve(read->size());
    for (auto& element : *read) {
        if (element.as<docx::P>())
            paragraphs.push_back(std::move(element));
    }
    read.reset();
    if (paragraphs.empty()) {
        conversion.content = std::move(text);
        return;
    }
    conversion.content = html::copy_paragraphs(paragraphs).fragment;
    conversion.html = true;
}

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

uint64_t Editor::paste_blocks_in(std::string_view text, bool html)
{
    uint64_t ends = 0;
    if (html) {
        constexpr std::string_view paragraph_end = "</p>";
        for (size_t at = text.find(paragraph_end); at != std::string_view::npos; at = text.find(paragraph_end, at + paragraph_end.size()))
            ++ends;
        return ends;
    }
    // A carriage return ends a paragraph as a line feed does, and the two together as one.
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
            ++ends;
    }
    return ends;
}

size_t Editor::paste_html_piece_end(std::string_view html, size_t from, double scale)
{
    auto const most_paragraphs = static_cast<size_t>(static_cast<double>(paste_piece_paragraphs) * std::max(1.0, scale));
    auto const most_bytes = static_cast<size_t>(static_cast<double>(paste_piece_bytes) * std::max(1.0, scale));
    constexpr std::string_view paragraph_end = "</p>";
    size_t paragraphs = 0;
    for (size_t at = html.find(paragraph_end, from); at != std::string_view::npos; at = html.find(paragraph_end, at)) {
        at += paragraph_end.size();
        if (++paragraphs == most_paragraphs || at - from >= most_bytes)
            return at;
    }
    return html.size();
}

uint64_t pasted_blocks(cursor::EditOp const& op)
{
    if (auto const* text = op.get<cursor::edit::InsertText>())
        return Editor::paste_blocks_in(text->text, false);
    auto const* html = op.get<cursor::edit::PasteHtml>();
    if (!html)
        return 0;
    if (!html->html)
        return Editor::paste_blocks_in(html->text, false);
    // The first paragraph joins the one the caret stands in: a later piece's is the empty one
    // it begins with.
    uint64_t const ends = Editor::paste_blocks_in(*html->html, true);
    return ends > 0 ? ends - 1 : 0;
}

bool Editor::content_arriving(DocumentHandle const& handle) const
{
    return m_applying && !m_applying->converting() && m_applying->document.refers_to(handle);
}

bool Editor::redo_in_pieces(DocumentHandle const& handle, OpenDocument& held)
{
    if (m_applying || m_undoing || held.read_only || !held.history)
        return false;
    History const& history = *held.history;
    size_t const from = history.position();
    size_t const end = history.step_end();
    if (end - from < 2)
        return false;
    size_t bytes = 0;
    uint64_t blocks = 0;
    for (size_t at = from; at < end; ++at) {
        auto const piece = pasted_bytes(history.entries()[at]);
        if (!piece)
            return false;
        bytes += *piece;
        blocks += pasted_blocks(history.entries()[at].request.op);
    }
    if (bytes < paste_piece_bytes)
        return false;
    ApplyingPaste redo { handle.weak() };
    redo.change_count = held.change_count();
    redo.started = rendering::monotonic_now();
    redo.redo_end = end;
    redo.redone_bytes = bytes;
    redo.blocks_left = blocks;
    m_applying = std::move(redo);
    return true;
}

void Editor::apply_redo_piece(DocumentHandle const& handle)
{
    ApplyOutcome outcome = ApplyOutcome::Applied;
    bool last = false;
    {
        auto document = handle.write();
        auto const& history = document->history;
        // Undone, edited or redone meanwhile: the redo ends where it got to.
        if (!history || document->change_count() != m_applying->change_count || history->position() >= *m_applying->redo_end) {
            m_applying.reset();
            return;
        }
        last = history->position() + 1 == *m_applying->redo_end;
        auto const& entry = history->entries()[history->position()];
        size_t const bytes = pasted_bytes(entry).value_or(0);
        auto& left = *m_applying->blocks_left;
        left -= std::min(left, pasted_blocks(entry.request.op));
        outcome = redo_entry_locked(*this, *document, last, last ? 0 : left);
        m_applying->change_count = document->change_count();
        m_applying->next += bytes;
    }
    if (outcome != ApplyOutcome::Applied || last) {
        m_applying.reset();
        return;
    }
    ++m_applying->pieces;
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
        if (applying.redoing()) {
            // The pieces redone so far go out again; the step stays to redo.
            auto document = handle.write();
            History& history = base_snapshot(*document);
            if (document->change_count() != applying.change_count || !history.step_back())
                return;
            if (auto state = history.state_at())
                document->restore_edited(std::move(*state));
            return;
        }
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
            document->restore_edited(std::move(*state));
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
    // A paste started while an undo is replayed goes in once it went back.
    if (!m_applying || m_undoing)
        return;
    auto handle = m_applying->document.lock();
    if (handle.is_null()) {
        m_applying.reset();
        return;
    }
    if (m_applying->redoing()) {
        apply_redo_piece(handle);
        return;
    }
    if (m_applying->conversion) {
        if (!m_applying->conversion->done.load(std::memory_order_acquire))
            return;
        auto conversion = std::exchange(m_applying->conversion, nullptr);
        if (conversion->failure)
            failures.push_back(std::move(*conversion->failure));
        m_applying->text = std::move(conversion->content);
        m_applying->html = conversion->html;
        // HTML that shows nothing pastes nothing, as it does in one piece.
        if (m_applying->text.empty()) {
            m_applying.reset();
            return;
        }
    }
    size_t const end = m_applying->html ? paste_html_piece_end(m_applying->text, m_applying->next, m_applying->scale)
                                        : paste_piece_end(m_applying->text, m_applying->next, m_applying->scale);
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
        std::string piece = m_applying->text.substr(m_applying->next, end - m_applying->next);
        if (!m_applying->blocks_left)
            m_applying->blocks_left = paste_blocks_in(std::string_view(m_applying->text).substr(m_applying->next), m_applying->html);
        *m_applying->blocks_left -= std::min(*m_applying->blocks_left, paste_blocks_in(piece, m_applying->html));
        auto op = [&] {
            if (!m_applying->html)
                return cursor::EditOp(cursor::edit::InsertText { std::move(piece) });
            // The first paragraph of a later piece starts a paragraph of its own: the empty one
            // before it joins the paragraph the piece before ended in.
            if (m_applying->next > 0)
                piece.insert(0, "<p></p>");
            return cursor::EditOp(cursor::edit::PasteHtml { {}, std::move(piece) });
        };
        cursor::EditRequest request(cursor::target_of(document->selection, document->cursor), op());
        auto const source = m_applying->pieces == 0 ? EditSource::Command : end < m_applying->text.size() ? EditSource::PastePiece : EditSource::LastPastePiece;
        outcome = apply_locked(*this, *document, std::move(request), source, rendering::monotonic_now(), *m_applying->blocks_left);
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
    m_applying->scale = std::min(2 * m_applying->scale, m_applying->html ? paste_html_piece_most_scale : paste_piece_most_scale);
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
    if (html && html->size() >= paste_converted_html_bytes) {
        // Read off the window's thread; a piece a frame once it is read.
        auto conversion = std::make_shared<PasteConversion>();
        std::erase_if(m_converters, [](Converter const& converter) { return converter.conversion->done.load(std::memory_order_acquire); });
        size_t const bytes = html->size();
        std::string name = document.read()->file_name;
        m_converters.push_back(Converter { conversion, std::jthread([conversion, name = std::move(name), html = std::move(*html), text = std::move(text)]() mutable {
            auto converted = guarded(GuardedWork::Edit, name, [&] { read_pasted_html(*conversion, html, std::move(text)); });
            if (converted.is_error()) {
                conversion->content.clear();
                conversion->failure = converted.error().chain();
            }
            conversion->done.store(true, std::memory_order_release);
        }) });
        m_applying = ApplyingPaste { paste.document, {}, 0, 0, std::nullopt, 0, rendering::monotonic_now(), 1, false, std::move(conversion), bytes };
    } else if (html) {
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
