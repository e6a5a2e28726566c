// A paste reads the clipboard off the caller's thread: its edit is queued once the content
// came, and nothing is queued (the document unchanged, not marked) when the clipboard gave
// nothing, with the reason.
#include "document/Editor.h"

#include "CursorFixture.h"
#include "cursor/ElementText.h"
#include "docx/elements/paragraph/P.h"
#include "html/HtmlReader.h"
#include "platform/MemoryPasteboard.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace quarvel::document {

namespace {

using ReadFailure = platform::PasteboardReading::Failure;

// A clipboard whose reads end when the test says.
class HeldPasteboard final : public platform::Pasteboard {
public:
    stdx::ErrorOr<void> write(std::string_view, std::optional<std::string_view>) override { return {}; }
    stdx::ErrorOr<std::string> read(platform::PasteboardFlavour) override { return stdx::Report("read through start_read only"); }
    std::shared_ptr<platform::PasteboardReading> start_read(platform::PasteboardFlavour flavour, std::function<void()> on_end) override
    {
        auto reading = std::make_shared<platform::PasteboardReading>(std::move(on_end));
        (flavour == platform::PasteboardFlavour::Text ? text : html) = reading;
        return reading;
    }
    bool offers(platform::PasteboardFlavour) const override { return true; }

    std::shared_ptr<platform::PasteboardReading> text;
    std::shared_ptr<platform::PasteboardReading> html;
};

DocumentHandle paste_document(std::string_view body)
{
    return DocumentHandle::make(OpenDocument::from_docx("/cases/paste.docx", cursor::test::make_document(body)));
}

std::string pasted_body_text(DocumentHandle const& handle)
{
    return cursor::elements_text(handle.read()->docx.document.body.children);
}

// The kinds of the queued edits, as EditOp tags them.
std::vector<size_t> queued_kinds(Editor const& editor)
{
    std::vector<size_t> kinds;
    for (auto const& queued : editor.queue())
        kinds.push_back(queued.request.op.kind());
    return kinds;
}

constexpr size_t insert_text_kind = 0;
constexpr size_t paste_html_kind = 1;

}

TEST(Paste, WhatTheClipboardHoldsIsQueuedOnceItCame)
{
    struct Case {
        char const* name;
        std::optional<std::string> text;
        std::optional<std::string> html;
        bool formatted;
        size_t kind;
        char const* pasted;
    };
    Case const cases[] = {
        { "plain text", "Pasted.", "<p>Other.</p>", false, insert_text_kind, "Pasted." },
        { "formatted, with HTML", "Pasted.", "<p><b>Formatted.</b></p>", true, paste_html_kind, "Formatted." },
        { "formatted, the clipboard holds text alone", "Pasted.", std::nullopt, true, insert_text_kind, "Pasted." },
        { "formatted, the clipboard holds HTML alone", std::nullopt, "<p>Formatted.</p>", true, paste_html_kind, "Formatted." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryPasteboard pasteboard;
        if (c.text)
            pasteboard.hold(platform::PasteboardFlavour::Text, *c.text);
        if (c.html && c.text)
            (void)pasteboard.write(*c.text, *c.html);
        else if (c.html)
            pasteboard.hold(platform::PasteboardFlavour::Html, *c.html);
        auto handle = paste_document("<w:p><w:r><w:t>Kept </w:t></w:r></w:p>");
        Editor editor;
        editor.queue_paste(handle, pasteboard, c.formatted);
        ASSERT_TRUE(editor.waiting_paste());
        EXPECT_TRUE(editor.queue().empty()) << "the edit waits for the frame to settle the paste";
        EXPECT_FALSE(editor.take_ended_paste());
        EXPECT_FALSE(editor.waiting_paste());
        EXPECT_EQ(queued_kinds(editor), std::vector<size_t> { c.kind });
        editor.drain();
        EXPECT_NE(pasted_body_text(handle).find(c.pasted), std::string::npos) << pasted_body_text(handle);
        EXPECT_TRUE(handle.read()->has_unsaved_changes());
    }
}

// A read that goes on leaves the paste waiting; its end, on the pasteboard's thread or any,
// lets the next frame queue it.
TEST(Paste, APasteWaitsWhileTheClipboardIsRead)
{
    HeldPasteboard pasteboard;
    auto handle = paste_document("<w:p/>");
    Editor editor;
    editor.queue_paste(handle, pasteboard, true);
    ASSERT_TRUE(pasteboard.text && pasteboard.html);
    pasteboard.text->add_received(1000);
    EXPECT_FALSE(editor.take_ended_paste());
    ASSERT_TRUE(editor.waiting_paste());
    EXPECT_EQ(editor.waiting_paste()->received(), 1000u);
    std::thread([&] { pasteboard.text->end(std::string("Late text.")); }).join();
    EXPECT_FALSE(editor.take_ended_paste());
    EXPECT_TRUE(editor.waiting_paste()) << "the HTML is still on its way";
    pasteboard.html->end(stdx::Report("no HTML"), ReadFailure::Empty);
    EXPECT_FALSE(editor.take_ended_paste());
    EXPECT_EQ(queued_kinds(editor), std::vector<size_t> { insert_text_kind });
    EXPECT_FALSE(editor.waiting_paste());
}

// Nothing to paste, or given up: nothing is queued, the document stays as it was and
// unmarked, and the reason comes back once.
TEST(Paste, NothingIsQueuedWhenTheClipboardGaveNothing)
{
    struct Case {
        char const* name;
        bool formatted;
        ReadFailure text;
        ReadFailure html;
        PasteRefusal refusal;
    };
    Case const cases[] = {
        { "an empty clipboard", false, ReadFailure::Empty, ReadFailure::Empty, PasteRefusal::Empty },
        { "too large", false, ReadFailure::TooLarge, ReadFailure::Empty, PasteRefusal::TooLarge },
        { "no answer in time", false, ReadFailure::NoAnswer, ReadFailure::Empty, PasteRefusal::NoAnswer },
        { "a broken answer", false, ReadFailure::Unreadable, ReadFailure::Empty, PasteRefusal::Unreadable },
        { "formatted: no text, HTML too large", true, ReadFailure::Empty, ReadFailure::TooLarge, PasteRefusal::TooLarge },
        { "formatted: nothing of either", true, ReadFailure::Empty, ReadFailure::Empty, PasteRefusal::Empty },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HeldPasteboard pasteboard;
        auto handle = paste_document("<w:p><w:r><w:t>Kept</w:t></w:r></w:p>");
        Editor editor;
        editor.queue_paste(handle, pasteboard, c.formatted);
        pasteboard.text->end(stdx::Report("nothing"), c.text);
        if (pasteboard.html)
            pasteboard.html->end(stdx::Report("nothing"), c.html);
        EXPECT_EQ(editor.take_ended_paste(), std::optional(c.refusal));
        EXPECT_FALSE(editor.take_ended_paste());
        EXPECT_TRUE(editor.queue().empty());
        editor.drain();
        EXPECT_EQ(pasted_body_text(handle), "Kept");
        EXPECT_FALSE(handle.read()->has_unsaved_changes());
    }

    // An empty text is nothing to paste either.
    platform::MemoryPasteboard empty;
    empty.hold(platform::PasteboardFlavour::Text, "");
    auto handle = paste_document("<w:p/>");
    Editor editor;
    editor.queue_paste(handle, empty, false);
    EXPECT_EQ(editor.take_ended_paste(), std::optional(PasteRefusal::Empty));
    EXPECT_TRUE(editor.queue().empty());
}

// Cancelled while it waits: the reads end at once, what comes later is dropped, and a new
// paste gives up the one before.
TEST(Paste, ACancelledPasteQueuesNothingAndAPasteGivesUpTheOneBefore)
{
    HeldPasteboard pasteboard;
    auto handle = paste_document("<w:p><w:r><w:t>Kept</w:t></w:r></w:p>");
    Editor editor;
    editor.queue_paste(handle, pasteboard, false);
    auto first = pasteboard.text;
    editor.cancel_paste();
    EXPECT_TRUE(first->cancelled());
    first->end(std::string("Too late."));
    EXPECT_EQ(editor.take_ended_paste(), std::optional(PasteRefusal::Cancelled));
    EXPECT_TRUE(editor.queue().empty());
    EXPECT_FALSE(handle.read()->has_unsaved_changes());

    editor.queue_paste(handle, pasteboard, false);
    auto second = pasteboard.text;
    editor.queue_paste(handle, pasteboard, false);
    EXPECT_TRUE(second->cancelled()) << "the paste before was not given up";
    pasteboard.text->end(std::string("Third."));
    EXPECT_FALSE(editor.take_ended_paste());
    EXPECT_EQ(queued_kinds(editor), std::vector<size_t> { insert_text_kind });

    // A document that closed while its paste waited takes nothing, and nobody is told.
    auto closing = paste_document("<w:p/>");
    editor.queue_paste(closing, pasteboard, false);
    closing = {};
    pasteboard.text->end(std::string("For a closed document."));
    EXPECT_FALSE(editor.take_ended_paste());
    EXPECT_EQ(editor.queue().size(), 1u);
}

}

namespace quarvel::document {

namespace {

std::string package_bytes(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    EXPECT_FALSE(bytes.is_error());
    return bytes.is_error() ? std::string() : std::move(bytes).release_value();
}

// A corpus document with its caret at the start of a block in its middle.
DocumentHandle corpus_document_at_middle(std::string_view name)
{
    auto model = cursor::test::open_corpus_document(name);
    EXPECT_TRUE(model);
    auto record = OpenDocument::from_docx("/cases/paste.docx", model ? std::move(*model) : docx::Docx());
    record.cursor.path.offsets[0] = static_cast<uint16_t>(record.docx.document.body.children.size() / 2);
    return DocumentHandle::make(std::move(record));
}

}

// A paste too large for one frame goes in a piece a frame, each at the caret the one before
// left: the document ends as one paste of it all leaves it, one undo takes it all out, and an
// edit queued meanwhile goes in after it.
TEST(Paste, APasteTooLargeForAFrameGoesInPiecesAsOnePasteDoes)
{
    std::string text;
    // Pieces of the first size, twice it and the rest.
    for (size_t n = 0; n < 4 * Editor::paste_piece_paragraphs + 10; ++n)
        text += (n % 7 == 0 ? "Clause " : "") + std::to_string(n) + (n % 5 == 0 ? "\r\n" : "\n");
    text += "The end";
    ASSERT_LT(Editor::paste_piece_end(text, 0), text.size());
    char const* name = "pandoc/notes.docx";

    auto whole = corpus_document_at_middle(name);
    std::string const original = package_bytes(whole.read()->docx);
    {
        Editor editor;
        auto document = whole.write();
        ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { text }))), ApplyOutcome::Applied);
        ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { "typed" }))), ApplyOutcome::Applied);
    }

    auto pieces = corpus_document_at_middle(name);
    platform::MemoryPasteboard pasteboard;
    pasteboard.hold(platform::PasteboardFlavour::Text, text);
    Editor editor;
    editor.queue_paste(pieces, pasteboard, false);
    EXPECT_FALSE(editor.take_ended_paste());
    ASSERT_TRUE(editor.applying_paste());
    EXPECT_TRUE(editor.queue().empty());
    size_t frames = 0;
    while (editor.applying_paste() && frames < 100) {
        ++frames;
        editor.drain();
        if (frames == 1) {
            editor.queue_typing(pieces, cursor::EditOp(cursor::edit::InsertText { "typed" }));
            // Another paste meanwhile starts nothing.
            editor.queue_paste(pieces, pasteboard, false);
            EXPECT_FALSE(editor.waiting_paste());
        }
        if (editor.applying_paste()) {
            EXPECT_EQ(editor.queued(), 1u) << "the typed edit went in before the paste did";
        }
    }
    EXPECT_GE(frames, 3u);
    EXPECT_FALSE(editor.take_ended_paste());
    EXPECT_EQ(editor.queued(), 0u) << "the typed edit waits for nothing once the paste is in";
    EXPECT_NE(pasted_body_text(pieces).find("The end"), std::string::npos);
    EXPECT_EQ(package_bytes(pieces.read()->docx), package_bytes(whole.read()->docx));

    // The typed text, then the paste as one step.
    undo(*pieces.write());
    undo(*pieces.write());
    EXPECT_EQ(package_bytes(pieces.read()->docx), original);
    EXPECT_FALSE(pieces.read()->has_unsaved_changes());
}

// Given up half way (Escape, or the status bar's Cancel), a paste going in leaves the document
// and its history as they were before it, and says so once; an undo meanwhile gives it up too.
TEST(Paste, APasteGivenUpHalfWayLeavesTheDocumentAsItWas)
{
    std::string text;
    for (size_t n = 0; n < 8 * Editor::paste_piece_paragraphs; ++n)
        text += "Paragraph " + std::to_string(n) + "\n";
    for (bool by_undo : { false, true }) {
        SCOPED_TRACE(by_undo ? "undone" : "cancelled");
        auto handle = corpus_document_at_middle("pandoc/notes.docx");
        {
            // An edit before the paste stays.
            Editor before;
            before.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "Kept. " }));
            before.drain();
        }
        std::string const original = package_bytes(handle.read()->docx);
        size_t const entries = handle.read()->history->entries().size();
        auto const caret = handle.read()->cursor;
        platform::MemoryPasteboard pasteboard;
        pasteboard.hold(platform::PasteboardFlavour::Text, text);
        Editor editor;
        editor.queue_paste(handle, pasteboard, false);
        EXPECT_FALSE(editor.take_ended_paste());
        editor.drain();
        editor.drain();
        ASSERT_TRUE(editor.applying_paste());
        EXPECT_NE(package_bytes(handle.read()->docx), original);
        if (by_undo) {
            undo(*handle.write());
            editor.drain();
        } else {
            editor.cancel_paste();
        }
        EXPECT_FALSE(editor.applying_paste());
        EXPECT_EQ(editor.take_ended_paste(), std::optional(PasteRefusal::Cancelled));
        EXPECT_FALSE(editor.take_ended_paste());
        EXPECT_EQ(package_bytes(handle.read()->docx), original);
        EXPECT_EQ(handle.read()->history->entries().size(), entries) << "the pieces are still in the history";
        EXPECT_TRUE(handle.read()->cursor == caret);
        redo(*handle.write());
        EXPECT_EQ(package_bytes(handle.read()->docx), original) << "a redo brought pieces back";
    }
}


// The redo of a paste that went in pieces puts them back a piece a frame: an edit queued
// meanwhile waits and goes in after it, Cancel half way leaves the document as before the redo
// with the paste still to redo, an undo half way takes the redone pieces out, and a step that
// is no large paste is redone at once.
TEST(Paste, ARedoOfAPasteInPiecesGoesBackAPieceAFrame)
{
    std::string text;
    for (size_t n = 0; n < 5 * Editor::paste_piece_paragraphs; ++n)
        text += "Paragraph " + std::to_string(n) + "\n";
    ASSERT_GE(text.size(), Editor::paste_piece_bytes);
    auto handle = corpus_document_at_middle("pandoc/notes.docx");
    std::string const original = package_bytes(handle.read()->docx);
    platform::MemoryPasteboard pasteboard;
    pasteboard.hold(platform::PasteboardFlavour::Text, text);
    Editor editor;
    editor.queue_paste(handle, pasteboard, false);
    EXPECT_FALSE(editor.take_ended_paste());
    for (size_t frames = 0; editor.applying_paste() && frames < 100; ++frames)
        editor.drain();
    std::string const pasted = package_bytes(handle.read()->docx);
    size_t const entries = handle.read()->history->entries().size();
    ASSERT_GE(entries, 3u);

    enum class Ending : uint8_t { Whole, Cancelled, Undone };
    for (auto ending : { Ending::Whole, Ending::Cancelled, Ending::Undone }) {
        SCOPED_TRACE(static_cast<int>(ending));
        undo(*handle.write());
        ASSERT_EQ(package_bytes(handle.read()->docx), original);
        ASSERT_TRUE(editor.redo_in_pieces(handle, *handle.write()));
        // Nothing goes back before the next frame, and no second redo in pieces starts.
        EXPECT_EQ(package_bytes(handle.read()->docx), original);
        EXPECT_FALSE(editor.redo_in_pieces(handle, *handle.write()));
        editor.drain();
        ASSERT_TRUE(editor.applying_paste());
        std::string const half = package_bytes(handle.read()->docx);
        EXPECT_NE(half, original);
        EXPECT_NE(half, pasted);
        EXPECT_TRUE(handle.read()->has_unsaved_changes());
        if (ending == Ending::Cancelled) {
            editor.cancel_paste();
            EXPECT_EQ(editor.take_ended_paste(), std::optional(PasteRefusal::Cancelled));
        } else if (ending == Ending::Undone) {
            undo(*handle.write());
            editor.drain();
        } else {
            editor.queue_typing(handle, cursor::EditOp(cursor::edit::InsertText { "typed" }));
            for (size_t frames = 0; editor.applying_paste() && frames < 100; ++frames) {
                editor.drain();
                if (editor.applying_paste()) {
                    EXPECT_EQ(editor.queued(), 1u) << "the typed edit went in before the redo ended";
                }
            }
            EXPECT_EQ(editor.queued(), 0u);
            EXPECT_NE(pasted_body_text(handle).find(std::to_string(5 * Editor::paste_piece_paragraphs - 1) + "typed"), std::string::npos);
            // The typed edit, then the redone paste, as one step each.
            undo(*handle.write());
            EXPECT_EQ(package_bytes(handle.read()->docx), pasted);
            EXPECT_EQ(handle.read()->history->entries().size(), entries + 1);
            handle.write()->history->drop_undone();
            continue;
        }
        EXPECT_FALSE(editor.applying_paste());
        EXPECT_EQ(package_bytes(handle.read()->docx), original);
        EXPECT_EQ(handle.read()->history->entries().size(), entries) << "the paste is no longer there to redo";
        EXPECT_FALSE(handle.read()->has_unsaved_changes());
        redo(*handle.write());
        EXPECT_EQ(package_bytes(handle.read()->docx), pasted);
    }

    // A typed word and a paste of one piece come back at once.
    editor.queue_typing(handle, cursor::EditOp(cursor::edit::InsertStyledText { {}, "word" }));
    editor.drain();
    editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "small paste\nof two lines" }));
    editor.drain();
    for (int step = 0; step < 2; ++step) {
        undo(*handle.write());
        EXPECT_FALSE(editor.redo_in_pieces(handle, *handle.write()));
        redo(*handle.write());
    }
}

// An undo whose replay takes in a large paste is replayed off the caller's thread: the
// document stays as it is until the model comes, its edits waiting meanwhile, then the step
// goes back and the edits go in after it. An edit made meanwhile drops the undo; an undo of
// little is made at once.
TEST(Paste, AnUndoThatReplaysALargePasteIsReplayedOffTheCallersThread)
{
    std::string text;
    for (size_t n = 0; n < 5 * Editor::paste_piece_paragraphs; ++n)
        text += "Paragraph " + std::to_string(n) + "\n";
    auto handle = corpus_document_at_middle("pandoc/notes.docx");
    Editor editor;
    {
        auto document = handle.write();
        ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { text }))), ApplyOutcome::Applied);
    }
    std::string const pasted = package_bytes(handle.read()->docx);
    auto const caret = handle.read()->cursor;
    auto wait_for_undo = [&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (editor.undoing() && std::chrono::steady_clock::now() < deadline) {
            editor.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(editor.undoing());
    };
    for (bool edited_meanwhile : { false, true }) {
        SCOPED_TRACE(edited_meanwhile ? "edited meanwhile" : "undone");
        {
            auto document = handle.write();
            document->cursor = caret;
            ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { "key" }))), ApplyOutcome::Applied);
        }
        std::string const keyed = package_bytes(handle.read()->docx);
        size_t const entries = handle.read()->history->entries().size();
        ASSERT_TRUE(editor.undo_in_background(handle, *handle.write()));
        EXPECT_TRUE(editor.undoing(handle));
        EXPECT_FALSE(editor.undo_in_background(handle, *handle.write())) << "a second undo started beside the first";
        if (!edited_meanwhile) {
            // Queued and drained at once, while the replay has only begun.
            editor.queue_typing(handle, cursor::EditOp(cursor::edit::InsertText { "typed" }));
            editor.drain();
            if (editor.undoing()) {
                EXPECT_EQ(editor.queued(), 1u) << "the typed edit went in before the undo";
            }
        }
        EXPECT_EQ(package_bytes(handle.read()->docx), keyed);
        if (edited_meanwhile) {
            {
                auto document = handle.write();
                ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { "!" }))), ApplyOutcome::Applied);
            }
            std::string const exclaimed = package_bytes(handle.read()->docx);
            wait_for_undo();
            EXPECT_EQ(package_bytes(handle.read()->docx), exclaimed) << "the undo went back over the edit made meanwhile";
            EXPECT_EQ(handle.read()->history->entries().size(), entries + 1);
            continue;
        }
        wait_for_undo();
        EXPECT_EQ(editor.queued(), 0u);
        EXPECT_NE(pasted_body_text(handle).find("typed"), std::string::npos);
        EXPECT_EQ(pasted_body_text(handle).find("key"), std::string::npos) << "the undo did not go back";
        // The typed edit stands where the undone key was made.
        undo(*handle.write());
        EXPECT_EQ(package_bytes(handle.read()->docx), pasted);
        handle.write()->history->drop_undone();
    }
    // The paste's own undo replays nothing before it on a model of few blocks: made at once.
    undo(*handle.write());
    undo(*handle.write());
    ASSERT_EQ(package_bytes(handle.read()->docx), pasted);
    EXPECT_FALSE(editor.undo_in_background(handle, *handle.write()));
}
}

namespace quarvel::document {

namespace {

// Clipboard HTML of `count` paragraphs of every kind a paste keeps: bold, italic and
// underlined runs, escaped characters, empty paragraphs, line breaks, blanks kept by pre,
// headings and text outside any block, inside a page with a head.
std::string pasted_html(size_t count)
{
    std::string html = "<html><head><meta charset=\"utf-8\"><title>Copied</title><style>p { margin: 0 }</style></head><body>";
    for (size_t n = 0; n < count; ++n) {
        std::string const number = std::to_string(n);
        switch (n % 7) {
        case 0:
            html += "<p>Clause <b>" + number + "</b> holds.</p>";
            break;
        case 1:
            html += "<p><i>Italic " + number + "</i> and <u>under</u>lined &amp; &lt;escaped&gt; <b><i>both</i></b></p>";
            break;
        case 2:
            html += "<p></p>";
            break;
        case 3:
            html += "<div>Line " + number + "<br>line two\ttabbed   spaced</div>";
            break;
        case 4:
            html += "<pre>  kept  \tblanks " + number + "</pre>";
            break;
        case 5:
            html += "<h1>Heading " + number + "</h1>";
            break;
        default:
            html += "Loose text " + number + " <span style=\"font-weight:bold\">styled</span>";
            break;
        }
    }
    return html + "<p>The end</p></body></html>";
}

}

// Large clipboard HTML is read off the caller's thread, then goes in a piece a frame as plain
// text does: the document ends as one paste of it leaves it, one undo takes it out, and an
// edit queued meanwhile goes in after it. Given up while it is read, nothing goes in.
TEST(Paste, LargeHtmlIsReadOffTheWindowsThreadAndGoesInPiecesAsOnePasteDoes)
{
    std::string const html = pasted_html(4 * Editor::paste_piece_paragraphs);
    ASSERT_GE(html.size(), Editor::paste_converted_html_bytes);
    char const* name = "pandoc/notes.docx";

    auto whole = corpus_document_at_middle(name);
    std::string const original = package_bytes(whole.read()->docx);
    {
        Editor editor;
        auto document = whole.write();
        ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::PasteHtml { "Plain.", html }))), ApplyOutcome::Applied);
        ASSERT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { "typed" }))), ApplyOutcome::Applied);
    }
    ASSERT_NE(pasted_body_text(whole).find("The end"), std::string::npos);

    auto pieces = corpus_document_at_middle(name);
    platform::MemoryPasteboard pasteboard;
    pasteboard.hold(platform::PasteboardFlavour::Text, "Plain.");
    pasteboard.hold(platform::PasteboardFlavour::Html, html);
    Editor editor;
    editor.queue_paste(pieces, pasteboard, true);
    EXPECT_FALSE(editor.take_ended_paste());
    ASSERT_TRUE(editor.applying_paste());
    EXPECT_TRUE(editor.applying_paste()->converting());
    EXPECT_TRUE(editor.queue().empty());
    editor.queue_typing(pieces, cursor::EditOp(cursor::edit::InsertText { "typed" }));
    size_t frames = 0;
    size_t pieces_in = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (editor.applying_paste() && std::chrono::steady_clock::now() < deadline) {
        bool const converting = editor.applying_paste()->converting();
        editor.drain();
        ++frames;
        if (converting) {
            // Nothing goes in while the HTML is read.
            if (editor.applying_paste() && editor.applying_paste()->converting()) {
                EXPECT_EQ(package_bytes(pieces.read()->docx), original);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            continue;
        }
        ++pieces_in;
        if (editor.applying_paste()) {
            EXPECT_TRUE(editor.applying_paste()->html);
            EXPECT_EQ(editor.queued(), 1u) << "the typed edit went in before the paste did";
        }
    }
    EXPECT_FALSE(editor.take_ended_paste());
    EXPECT_EQ(editor.queued(), 0u);
    EXPECT_EQ(package_bytes(pieces.read()->docx), package_bytes(whole.read()->docx));
    // The history holds the pieces as HTML about the size of what was pasted (blanks kept in
    // spans), not the paragraphs' records.
    size_t recorded = 0;
    size_t recorded_pieces = 0;
    for (auto const& entry : pieces.read()->history->entries()) {
        if (auto const* paste = entry.request.op.get<cursor::edit::PasteHtml>()) {
            recorded += paste->html ? paste->html->size() : 0;
            ++recorded_pieces;
        }
    }
    EXPECT_GE(recorded_pieces, 3u) << frames << " frames";
    EXPECT_GE(pieces_in + 1, recorded_pieces);
    EXPECT_GT(recorded, html.size() / 2);
    EXPECT_LT(recorded, 2 * html.size());

    undo(*pieces.write());
    undo(*pieces.write());
    EXPECT_EQ(package_bytes(pieces.read()->docx), original);
    EXPECT_FALSE(pieces.read()->has_unsaved_changes());

    // Given up while its HTML is read.
    auto given_up = corpus_document_at_middle(name);
    editor.queue_paste(given_up, pasteboard, true);
    EXPECT_FALSE(editor.take_ended_paste());
    ASSERT_TRUE(editor.applying_paste() && editor.applying_paste()->converting());
    editor.cancel_paste();
    EXPECT_FALSE(editor.applying_paste());
    EXPECT_EQ(editor.take_ended_paste(), std::optional(PasteRefusal::Cancelled));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    editor.drain();
    editor.drain();
    EXPECT_EQ(package_bytes(given_up.read()->docx), original);
    EXPECT_FALSE(given_up.read()->history && !given_up.read()->history->entries().empty());
}

// HTML too large to read as paragraphs pastes its text, in pieces as plain text does.
TEST(Paste, HtmlBeyondWhatIsReadPastesItsTextInPieces)
{
    std::string html = "<p>";
    while (html.size() <= html::html_size_limit)
        html += "&amp;&lt;";
    html += "</p><p>Last</p>";
    auto handle = paste_document("<w:p/>");
    platform::MemoryPasteboard pasteboard;
    pasteboard.hold(platform::PasteboardFlavour::Html, html);
    Editor editor;
    editor.queue_paste(handle, pasteboard, true);
    EXPECT_FALSE(editor.take_ended_paste());
    ASSERT_TRUE(editor.applying_paste());
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (editor.applying_paste() && std::chrono::steady_clock::now() < deadline) {
        editor.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(editor.applying_paste());
    std::string const text = pasted_body_text(handle);
    EXPECT_EQ(text.substr(0, 4), "&<&<");
    EXPECT_NE(text.find("Last"), std::string::npos);
    EXPECT_GT(text.size(), html.size() / 5);
    undo(*handle.write());
    EXPECT_EQ(pasted_body_text(handle), "");
}

}

namespace quarvel::document {

// A paste of many short paragraphs costs the model and its history what its paragraphs need:
// one run holding one text each, and the pasted text once in the history, no copy of the
// paragraphs. (While each run's list held room for four elements, a paragraph took 476 bytes.)
TEST(Paste, APastedShortParagraphCostsTheModelAndItsHistoryFewBytes)
{
    constexpr size_t paragraphs = 100'000;
    std::string text;
    for (size_t n = 0; n < paragraphs; ++n)
        text += std::to_string(n) + "\n";
    auto handle = paste_document("<w:p><w:r><w:t>Before</w:t></w:r></w:p>");
    Editor editor;
    // The history's base, made by the first edit, is left out.
    editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { " " }));
    editor.drain();
    size_t const before = quarvel::test::heap_in_use();
    {
        platform::MemoryPasteboard pasteboard;
        pasteboard.hold(platform::PasteboardFlavour::Text, text);
        editor.queue_paste(handle, pasteboard, false);
        EXPECT_FALSE(editor.take_ended_paste());
        for (size_t frames = 0; editor.applying_paste() && frames < 1000; ++frames)
            editor.drain();
    }
    ASSERT_FALSE(editor.applying_paste());
    double const per_paragraph = static_cast<double>(quarvel::test::heap_in_use() - before) / paragraphs;
    std::printf("model and history: %.1f bytes a pasted paragraph\n", per_paragraph);
    EXPECT_EQ(handle.read()->docx.document.body.children.size(), paragraphs + 1);
    EXPECT_LE(per_paragraph, 400.0);
}

}

namespace quarvel::document {

namespace {

// Pastes the text in pieces, as the editor does, into a document of one paragraph, laying it
// out to pages after each piece (`laid_out` sees the document then); `pieces` counts them.
DocumentHandle paste_in_pieces(rendering::LayoutContext& context, std::string const& text, size_t* pieces = nullptr, std::function<void(OpenDocument const&)> const& laid_out = {})
{
    auto handle = paste_document("<w:p><w:r><w:t>Before</w:t></w:r></w:p>");
    auto lay_out = [&] {
        auto document = handle.write();
        rendering::LayoutPackage::update_until_paginated(context, *document->layout, document->docx, document->canvas, 2048);
    };
    handle.write()->layout.emplace();
    lay_out();
    platform::MemoryPasteboard pasteboard;
    pasteboard.hold(platform::PasteboardFlavour::Text, text);
    Editor editor;
    editor.queue_paste(handle, pasteboard, false);
    EXPECT_FALSE(editor.take_ended_paste());
    size_t count = 0;
    for (; editor.applying_paste() && count < 100; ++count) {
        editor.drain();
        lay_out();
        if (laid_out)
            laid_out(*handle.read());
    }
    EXPECT_FALSE(editor.applying_paste());
    if (pieces)
        *pieces = count;
    return handle;
}

// Short paragraphs numbered from 0, pasted in pieces; the document held for writing.
struct PastedShortParagraphs {
    explicit PastedShortParagraphs(size_t paragraphs)
        : handle(paste_in_pieces(context, numbered_lines(paragraphs)))
    {
    }

    static std::string numbered_lines(size_t count)
    {
        std::string text;
        for (size_t n = 0; n < count; ++n)
            text += std::to_string(n) + "\n";
        return text;
    }

    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    DocumentHandle handle;
    DocumentHandle::WriteGuard document = handle.write();
};

// Lets go of the pages the canvas and the layout hold, which share the stages' texts.
void forget_pages(OpenDocument& document)
{
    document.canvas.forget();
    document.layout->rendered_pages.clear();
    document.layout->page_origins.clear();
}

// What `drop` frees of the heap, in bytes each of `paragraphs`, printed as `stage`'s cost;
// a fatal failure when it freed nothing back. Call through ASSERT_NO_FATAL_FAILURE.
template<typename Drop>
void freed_per_paragraph(char const* stage, size_t paragraphs, Drop&& drop, double& per_paragraph)
{
    size_t const with = quarvel::test::heap_in_use();
    drop();
    size_t const without = quarvel::test::heap_in_use();
    ASSERT_GE(with, without) << stage;
    per_paragraph = static_cast<double>(with - without) / static_cast<double>(paragraphs);
    std::printf("%s: %.1f bytes a pasted paragraph\n", stage, per_paragraph);
}

}

// A paste in pieces makes room in the layout's block lists for all its blocks with the first
// piece: the lists do not move with the pieces after it (a list of a million blocks moved
// holds its old and new places at once), nor when the last gives back their room. Each line
// end counts once.
TEST(Paste, APasteInPiecesMakesRoomInTheLayoutsBlockListsOnce)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    size_t const lines = 3 * Editor::paste_piece_paragraphs + 100;
    // The ends of the even lines and the odd ones.
    std::pair<std::string_view, std::string_view> const line_ends[] = { { "\n", "\n" }, { "\r\n", "\r\n" }, { "\n", "\r" } };
    for (auto const& [even, odd] : line_ends) {
        SCOPED_TRACE(testing::PrintToString(std::string(even) + std::string(odd)));
        std::string text;
        for (size_t n = 0; n < lines; ++n)
            text += "Line " + std::to_string(n) + std::string(n % 2 == 0 ? even : odd);
        // The places of the styled, framed and shaped bodies after the first piece.
        std::vector<void const*> first;
        auto places = [](OpenDocument const& document) {
            std::vector<void const*> at;
            auto const* shaped = document.layout->package.shaped();
            if (!shaped)
                return at;
            at.push_back(document.layout->package.styled()->document.document.body.children.data());
            for (auto const& section : shaped->framed.sections)
                at.push_back(section.body.data());
            for (auto const& section : shaped->sections)
                at.push_back(section.body.data());
            return at;
        };
        size_t pieces = 0;
        auto handle = paste_in_pieces(context, text, &pieces, [&](OpenDocument const& document) {
            if (!first.empty()) {
                EXPECT_EQ(places(document), first) << "a list moved after the first piece";
                return;
            }
            first = places(document);
            ASSERT_FALSE(first.empty());
            auto const* shaped = document.layout->package.shaped();
            EXPECT_GT(document.layout->package.styled()->document.document.body.children.capacity(), lines);
            EXPECT_GT(shaped->framed.sections.back().body.capacity(), lines);
            EXPECT_GT(shaped->sections.back().body.capacity(), lines);
        });
        EXPECT_GE(pieces, 2u);
        auto document = handle.read();
        EXPECT_EQ(document->docx.document.body.children.size(), lines + 1);
    }
}

// A paste that went in pieces leaves the layout's block lists at their sizes: they grew by
// doubling while the pieces went in, by as much as half of what they held.
TEST(Paste, APasteInPiecesLeavesTheLayoutsBlockListsAtTheirSizes)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    std::string text;
    for (size_t n = 0; n < 3 * Editor::paste_piece_paragraphs + 100; ++n)
        text += "Line " + std::to_string(n) + "\n";
    size_t pieces = 0;
    auto handle = paste_in_pieces(context, text, &pieces);
    EXPECT_GE(pieces, 3u);
    auto document = handle.read();
    ASSERT_EQ(document->layout->package.stage(), rendering::LayoutStage::Paginated);
    auto const* shaped = document->layout->package.shaped();
    ASSERT_TRUE(shaped);
    size_t blocks = 0;
    for (auto const& section : shaped->sections) {
        EXPECT_EQ(section.body.capacity(), section.body.size());
        blocks += section.body.size();
    }
    for (auto const& section : shaped->framed.sections)
        EXPECT_EQ(section.body.capacity(), section.body.size());
    auto const& styled_body = document->layout->package.styled()->document.document.body.children;
    EXPECT_EQ(styled_body.capacity(), styled_body.size());
    EXPECT_GT(blocks, 3 * Editor::paste_piece_paragraphs);
}

}

namespace quarvel::document {

// The shaped stage of many pasted short paragraphs costs what their one-line paragraphs need:
// the paragraph and its line, the row's text holding its one row, and one block holding what
// the row is laid out again from (its job with it; the job's sections, the paragraph's tab
// stops, style and settings shared, not copied). (While the job and the stops were blocks of
// their own, the row's empty lists three pointers each and the style id a string, a paragraph
// took about 1,040 bytes; about 800 while the row, the job's sections and the settings had
// blocks or room of their own; about 670 while the job held a copy of its sections in place;
// about 620 while the paragraph held its shading, borders and its memo's key in place and the
// row's text its rectangle, its row a list for faces and the source the cache's key; about
// 340 while the paragraph held its format, edges and section and a one-line paragraph a memo
// in place; about 300 now.)
TEST(Paste, APastedShortParagraphCostsTheShapedStageFewBytes)
{
    constexpr size_t paragraphs = 30'000;
    PastedShortParagraphs pasted(paragraphs);
    auto& document = pasted.document;
    ASSERT_EQ(document->layout->package.stage(), rendering::LayoutStage::Paginated);
    ASSERT_EQ(document->docx.document.body.children.size(), paragraphs + 1);
    // What shares the shaped stage's texts goes first: the canvas's pages and the pages.
    forget_pages(*document);
    (void)document->layout->package.take_paginated();
    double per_paragraph = 0;
    ASSERT_NO_FATAL_FAILURE(freed_per_paragraph("shaped stage", paragraphs, [&] { document->layout->package.invalidate_shaped(); }, per_paragraph));
    ASSERT_EQ(document->layout->package.stage(), rendering::LayoutStage::Framed);
    EXPECT_GE(per_paragraph, 250.0);
    EXPECT_LE(per_paragraph, 400.0);
}

// What the framed stage keeps of a pasted short paragraph: its block and its one segment,
// with no room left over; the segment's sections, equal for paragraphs of one length, are one
// list for them all (a block took 208 bytes, the stage 385 a paragraph; then 160 and 337 with
// a list of sections each; now about 240).
TEST(Paste, APastedShortParagraphCostsTheFramedStageFewBytes)
{
    constexpr size_t paragraphs = 3 * Editor::paste_piece_paragraphs;
    PastedShortParagraphs pasted(paragraphs);
    auto& document = pasted.document;
    EXPECT_EQ(document->docx.document.body.children.size(), paragraphs + 1);
    auto& package = document->layout->package;
    ASSERT_EQ(package.stage(), rendering::LayoutStage::Paginated);
    // The framed stage alone: the pages and the shaped stage go first.
    document->canvas.clear_pages();
    package.take_paginated();
    package.invalidate_shaped();
    ASSERT_EQ(package.stage(), rendering::LayoutStage::Framed);
    size_t blocks = 0;
    for (auto const& section : package.framed()->sections) {
        for (auto const& block : section.body) {
            auto const* paragraph = block.as_paragraph();
            ASSERT_TRUE(paragraph);
            EXPECT_EQ(paragraph->segments.size(), 1u);
            ++blocks;
        }
    }
    EXPECT_EQ(blocks, paragraphs + 1);
    double per_paragraph = 0;
    ASSERT_NO_FATAL_FAILURE(freed_per_paragraph("framed stage", paragraphs, [&] { package.invalidate_framed(); }, per_paragraph));
    EXPECT_LE(per_paragraph, 260.0);
}

// The styled stage keeps of a pasted short paragraph, once framed, the paragraph's record
// with its properties shared with the other paragraphs of its style: its run and text go, and
// no pieces are left between the records kept (a list each copy was made in took 64 bytes of
// the memory the copies are carved from; the stage took about 310 bytes a paragraph, then
// 245-270 as the copies made on the shaping threads leave those threads' blocks more or less
// full, 140-160 with a paragraph's and a run's properties in one word and a lone child held
// in its list, and about 135 while it kept the run and the text).
TEST(Paste, APastedShortParagraphCostsTheStyledStageFewBytes)
{
    constexpr size_t paragraphs = 3 * Editor::paste_piece_paragraphs;
    PastedShortParagraphs pasted(paragraphs);
    auto& document = pasted.document;
    ASSERT_EQ(document->docx.document.body.children.size(), paragraphs + 1);
    auto& package = document->layout->package;
    ASSERT_EQ(package.stage(), rendering::LayoutStage::Paginated);
    // The styled stage alone: the pages and the later stages go first.
    document->canvas.clear_pages();
    package.take_paginated();
    package.invalidate_numbered();
    ASSERT_EQ(package.stage(), rendering::LayoutStage::Styled);
    auto const& body = package.styled()->document.document.body.children;
    ASSERT_EQ(body.size(), paragraphs + 1);
    // Each paragraph shares its properties, and its run's, with the others of its style.
    auto const* first = body[1].as<docx::P>();
    auto const* last = body[paragraphs].as<docx::P>();
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(first->shared_ppr());
    EXPECT_EQ(first->shared_ppr(), last->shared_ppr());
    EXPECT_TRUE(first->content_let_go() && last->content_let_go());
    double per_paragraph = 0;
    ASSERT_NO_FATAL_FAILURE(freed_per_paragraph("styled stage", paragraphs, [&] { package.clear_stages(); }, per_paragraph));
    // The paragraph's record takes 48 bytes and its place in the body's list 16.
    EXPECT_GE(per_paragraph, 56.0);
    EXPECT_LE(per_paragraph, 100.0);
}

}

namespace quarvel::document {

// The pages of pasted short paragraphs share the shaped stage's paragraphs: a page keeps, for
// each paragraph it shows whole, one node naming the shaped one, its place and its space
// before (a page held copies of its paragraphs and their lines, 363 bytes a paragraph; now
// about 90).
TEST(Paste, APastedShortParagraphCostsThePaginatedStageFewBytes)
{
    constexpr size_t paragraphs = 3 * Editor::paste_piece_paragraphs;
    PastedShortParagraphs pasted(paragraphs);
    auto& document = pasted.document;
    EXPECT_EQ(document->docx.document.body.children.size(), paragraphs + 1);
    auto& package = document->layout->package;
    ASSERT_EQ(package.stage(), rendering::LayoutStage::Paginated);
    size_t shared = 0;
    for (auto const& page : package.paginated()->pages) {
        for (auto const& node : page.body)
            shared += node.as_placed() ? 1 : 0;
    }
    EXPECT_GE(shared, paragraphs);
    // The pages alone: the canvas's pages, which hold them, go first.
    forget_pages(*document);
    double per_paragraph = 0;
    ASSERT_NO_FATAL_FAILURE(freed_per_paragraph("paginated stage", paragraphs, [&] { (void)package.take_paginated(); }, per_paragraph));
    ASSERT_EQ(package.stage(), rendering::LayoutStage::Shaped);
    EXPECT_LE(per_paragraph, 120.0);
}

}
