// A paste reads the clipboard off the caller's thread: its edit is queued once the content
// came, and nothing is queued (the document unchanged, not marked) when the clipboard gave
// nothing, with the reason.
#include "document/Editor.h"

#include "CursorFixture.h"
#include "cursor/ElementText.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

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

}
