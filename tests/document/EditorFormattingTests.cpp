/*
 * Checks how run formatting is toggled, copied, pasted and kept for text about to be typed. The
 * editor holds pending run properties together with the caret they belong to, and a queue of
 * requests that drain applies to the document. Queueing a toggle at a caret changes the pending
 * properties at once, so some tests look at them before draining. Others drain and then compare
 * the written XML, because the order and presence of elements matter there.
 */
#include "document/Editor.h"

#include "CursorFixture.h"
#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"

#include <functional>

#include <gtest/gtest.h>

namespace quarvel::document {

using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
using cursor::test::body_at;
namespace edit = cursor::edit;

namespace {

DocumentHandle format_document_with(std::string_view body)
{
    return DocumentHandle::make(OpenDocument::from_docx("/cases/format.docx", cursor::test::make_document(body)));
}

// Tells whether an element of the kind is present, whatever its value. Absent properties count as
// not having it.
bool has(std::optional<docx::RPr> const& properties, docx::Kind kind)
{
    return properties && docx::last_child(properties->children, kind);
}

// The runs of a paragraph: their text and properties.
std::vector<std::pair<std::string, std::optional<docx::RPr>>> runs_of(docx::P const& paragraph)
{
    // Looks at direct children only, so a run nested in another element is not listed. A run
    // without properties gets an empty optional, which differs from one with an empty property
    // element.
    std::vector<std::pair<std::string, std::optional<docx::RPr>>> runs;
    for (auto const& child : paragraph.children) {
        if (auto const* run = child.as<docx::R>())
            runs.emplace_back(cursor::element_text(child), run->rpr() ? std::optional(cursor::values::clone(*run->rpr())) : std::nullopt);
    }
    return runs;
}

// An error comes back as text, so that two saves can be compared directly and a failure appears in
// the test output.
std::string saved_or_error(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    return bytes.is_error() ? bytes.error().chain() : bytes.release_value();
}

}

TEST(EditorFormatting, BoldPressedTwiceAtACaretTurnsOnThenUnsets)
{
    auto handle = format_document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    handle.write()->cursor = body_at({ 0 }, 1);
    Editor editor;
    // Starting with italic shows that the toggle edits the pending set and does not replace it:
    // bold joins it at the first press and leaves it at the second.
    editor.pending_run_properties = docx::parse_fixed<docx::RPr>("<w:rPr><w:i/></w:rPr>");
    // Pending properties count for one position only, so this has to equal the document's cursor
    // set above.
    editor.pending_caret = body_at({ 0 }, 1);
    editor.queue_run_formatting(handle, cursor::test::bold());
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::B));
    // Bold has a separate element for complex scripts, and the two must go on and off together.
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::BCs));
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::I));
    editor.queue_run_formatting(handle, cursor::test::bold());
    EXPECT_FALSE(has(editor.pending_run_properties, docx::Kind::B));
    EXPECT_FALSE(has(editor.pending_run_properties, docx::Kind::BCs));
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::I));
    // The first toggle went in before the second was queued, at the caret it kept.
    EXPECT_EQ(editor.queued(), 1u);
    EXPECT_EQ(editor.pending_caret, handle.read()->cursor);
}

TEST(EditorFormatting, ThePendingPropertiesToggleByKind)
{
    struct Case {
        char const* given;
        docx::Kind kind;
        char const* written; // the property once on
    };
    // The written form is not always the given one: a double underline is turned on as single, and
    // a strike given as 0 is turned on as a plain strike. Highlight and vertical alignment keep
    // their given value.
    std::vector<Case> const cases {
        { "<w:rPr><w:u w:val=\"double\"/></w:rPr>", docx::Kind::U, "<w:u w:val=\"single\" />" },
        { "<w:rPr><w:strike w:val=\"0\"/></w:rPr>", docx::Kind::Strike, "<w:strike />" },
        { "<w:rPr><w:dstrike/></w:rPr>", docx::Kind::Dstrike, "<w:dstrike />" },
        { "<w:rPr><w:highlight w:val=\"green\"/></w:rPr>", docx::Kind::Highlight, "<w:highlight w:val=\"green\" />" },
        { "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>", docx::Kind::VertAlign, "<w:vertAlign w:val=\"superscript\" />" },
    };
    auto handle = format_document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.given);
        Editor editor;
        // An empty property set, unlike an absent one, gives the toggle a known state in which the
        // kind is off.
        editor.pending_run_properties = docx::RPr {};
        editor.pending_caret = handle.read()->cursor;
        auto given = docx::parse_fixed<docx::RPr>(c.given);
        editor.queue_run_formatting(handle, given);
        auto const* on = docx::last_child(editor.pending_run_properties->children, c.kind);
        ASSERT_TRUE(on);
        EXPECT_EQ(docx::write_element_to_string(*on), c.written);
        // Queueing the same properties again must remove the element, even for the strike case
        // whose given value already says off.
        editor.queue_run_formatting(handle, given);
        EXPECT_FALSE(has(editor.pending_run_properties, c.kind));
    }
}

TEST(EditorFormatting, WithARangeSelectedOnlyTheToggleIsQueued)
{
    auto handle = format_document_with("<w:p><w:r><w:t>abcdef</w:t></w:r></w:p>");
    // Offsets 1 to 4 of abcdef cover bcd.
    handle.write()->select(EditTarget::range(body_at({ 0 }, 1), body_at({ 0 }, 4)));
    Editor editor;
    editor.queue_run_formatting(handle, cursor::test::bold());
    // Checked before and after draining, since neither the queueing nor the applied request may
    // leave properties for typing.
    EXPECT_FALSE(editor.pending_run_properties);
    EXPECT_EQ(editor.queued(), 1u);
    editor.drain();
    // The range toggle leaves the formatting at the caret (the selection's second end), and
    // nothing kept for typing: the range's formatting is the range's.
    EXPECT_TRUE(has(editor.formatting.run, docx::Kind::B));
    EXPECT_FALSE(editor.pending_run_properties);
    auto const& paragraph = *handle.read()->docx.document.body.children[0].as<docx::P>();
    // The toggle splits the run into a, bcd and ef, so the formatted part is the child at index 1.
    EXPECT_EQ(cursor::test::xml_of(paragraph.children[1]), "<w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>bcd</w:t></w:r>");
}

// Copy Formatting reads the earlier end of the selection; Paste Formatting puts its paragraph
// and run properties over another selection, as one undo step.
TEST(EditorFormatting, PastedFormattingGoesOverTheSelectionInOneUndoStep)
{
    auto handle = format_document_with("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>slanted</w:t></w:r><w:r><w:t>plain</w:t></w:r></w:p>"
                                       "<w:p><w:r><w:t>target words</w:t></w:r></w:p>");
    // Kept as text so that the undo can be compared exactly with the paragraph before the paste.
    std::string const target_before = cursor::test::paragraph_xml(handle.read()->docx, 1);
    Editor editor;
    // With no toolbar formatting read so far, this call must add no request.
    editor.queue_formatting(handle);
    EXPECT_EQ(editor.queued(), 0u) << "nothing copied yet";

    // A backward selection: the earlier end, in the italic run, is the second one.
    handle.write()->select(EditTarget::range(body_at({ 0 }, 10), body_at({ 0 }, 3)));
    editor.refresh_formatting(handle);
    ASSERT_TRUE(editor.toolbar_formatting);
    EXPECT_TRUE(has(editor.toolbar_formatting->run, docx::Kind::I));

    // The formatting is not refreshed after this selection, so the paste still uses what was read
    // from the first paragraph.
    handle.write()->select(EditTarget::range(body_at({ 1 }, 0), body_at({ 1 }, 6)));
    editor.queue_formatting(handle);
    // One request carries the paragraph properties and one the run properties; the undo below must
    // treat them as a single step.
    ASSERT_EQ(editor.queued(), 2u);
    EXPECT_EQ(editor.drain(), 2u);
    {
        // The enclosing block ends this read access before the undo asks for write access.
        auto document = handle.read();
        std::string const target = cursor::test::paragraph_xml(document->docx, 1);
        EXPECT_NE(target.find("<w:jc w:val=\"right\" />"), std::string::npos) << target;
        auto const runs = runs_of(*document->docx.document.body.children[1].as<docx::P>());
        // Offset 6 splits the text into target and the rest with its leading blank. Only the first
        // part may become italic.
        ASSERT_EQ(runs.size(), 2u) << target;
        EXPECT_EQ(runs[0].first, "target");
        EXPECT_TRUE(has(runs[0].second, docx::Kind::I)) << target;
        EXPECT_FALSE(has(runs[1].second, docx::Kind::I)) << target;
        EXPECT_TRUE(document->has_unsaved_changes());
    }
    undo(*handle.write());
    EXPECT_EQ(cursor::test::paragraph_xml(handle.read()->docx, 1), target_before) << "one undo takes both out";
    redo(*handle.write());
    // The alignment comes back with one redo, as it went with one undo.
    EXPECT_NE(cursor::test::paragraph_xml(handle.read()->docx, 1).find("<w:jc w:val=\"right\" />"), std::string::npos);
}

// Copy Formatting over a selection takes its first character's run properties: not the
// paragraph mark's at a paragraph's start, nor those of the text before the selection.
TEST(EditorFormatting, CopiedFormattingOfASelectionIsItsFirstCharacters)
{
    // The pieces sit at offsets 0 to 4 for the bold word, 4 to 5 for the blank and 5 to 12 for the
    // italic word. The underline belongs to the paragraph mark alone, so finding it in a result
    // means the wrong place was read.
    auto handle = format_document_with("<w:p><w:pPr><w:rPr><w:u w:val=\"single\"/></w:rPr></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
                                       "<w:r><w:rPr><w:i/></w:rPr><w:t>slanted</w:t></w:r></w:p>");
    struct Case {
        char const* what;
        uint64_t from;
        uint64_t to;
        docx::Kind wanted;
        docx::Kind unwanted;
    };
    // Each start lies on a border between two formattings. At offset 5 the character before is the
    // plain blank and the one after is italic, so reading backwards from the border would lose the
    // italic. The last case swaps the ends and must give the same answer.
    Case const cases[] = {
        { "the paragraph's first word", 0, 4, docx::Kind::B, docx::Kind::U },
        { "a word after a plain blank", 5, 12, docx::Kind::I, docx::Kind::B },
        { "the same word selected backwards", 12, 5, docx::Kind::I, docx::Kind::B },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case keeps formatting read in an earlier case from satisfying a
        // later one.
        Editor editor;
        handle.write()->select(EditTarget::range(body_at({ 0 }, c.from), body_at({ 0 }, c.to)));
        editor.refresh_formatting(handle);
        ASSERT_TRUE(editor.toolbar_formatting);
        EXPECT_TRUE(has(editor.toolbar_formatting->run, c.wanted));
        EXPECT_FALSE(has(editor.toolbar_formatting->run, c.unwanted));
    }
}

TEST(EditorFormatting, ABoldToggleAtAParagraphEndReplaysItsPatch)
{
    auto handle = format_document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    auto& document = *handle.write();
    // Offset 3 lies after the last character of abc, where the paragraph mark is what can take the
    // bold.
    document.cursor = body_at({ 0 }, 3);
    Editor editor;
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::ToggleRunProperties { docx::Element::make<docx::RPr>(cursor::test::bold()) }))),
        ApplyOutcome::Applied);
    // The history entry must have recorded the toggle's outcome as one patch, which the redo
    // further down can use again.
    auto const& decisions = document.history->entries()[0].decisions;
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<cursor::DecisionTape::TogglePatch>(decisions[0]));
    // The bold has to land on the properties of the paragraph mark, not on the run that holds the
    // text.
    auto const* mark = document.docx.document.body.children[0].as<docx::P>()->ppr()->r_pr();
    ASSERT_TRUE(mark && mark->b());
    std::string const live = saved_or_error(document.docx);
    undo(document);
    // The paragraph began without properties, so undo must remove the whole element and not leave
    // an empty one behind.
    EXPECT_FALSE(document.docx.document.body.children[0].as<docx::P>()->ppr());
    redo(document);
    // Comparing whole saves shows that the redo restored the document exactly, beyond the one
    // element checked above.
    EXPECT_EQ(saved_or_error(document.docx), live);
}

}

namespace quarvel::document {

namespace {

// Text typed at the document's caret as the keyboard types it: with the run properties kept for
// the caret, if they are still its.
void type_text(Editor& editor, DocumentHandle const& handle, std::string text)
{
    // Caret and selection state are copied out in a short block, so the read access has ended
    // before the typing is queued.
    cursor::Cursor caret;
    bool range = false;
    {
        auto document = handle.read();
        caret = document->cursor;
        range = document->selection.active;
    }
    std::optional<docx::Element> properties;
    // Yields properties only if they still belong to this caret and selection state; otherwise the
    // text is queued without any of its own. They are cloned because the editor keeps its copy for
    // the next typed text.
    if (auto const& pending = editor.pending_for(caret, range))
        properties = docx::Element::make<docx::RPr>(cursor::values::clone(*pending));
    editor.queue_typing(handle, EditOp(edit::InsertStyledText { std::move(properties), std::move(text) }));
    // Draining here moves the caret past the text, so a second call types directly behind the
    // first.
    editor.drain();
}

// The run properties of the run that holds `text`, as written; "none" without such a run.
std::string properties_of_run(DocumentHandle const& handle, std::string_view text)
{
    // Searches the first paragraph and takes the first run that contains the text. An empty result
    // means the run was found but has no properties, which is a different outcome from finding no
    // run.
    auto const& paragraph = *handle.read()->docx.document.body.children[0].as<docx::P>();
    for (auto const& child : paragraph.children) {
        auto const* run = child.as<docx::R>();
        if (!run || cursor::element_text(child).find(text) == std::string::npos)
            continue;
        return run->rpr() ? docx::write_element_to_string(docx::Element::make<docx::RPr>(cursor::values::clone(*run->rpr()))) : std::string();
    }
    return "none";
}

}

// The run properties kept for the caret belong to the place they were kept at: typing there
// takes them and carries them on; a caret moved elsewhere, an edit elsewhere or formatting a
// range leaves none for the next typed text.
TEST(EditorFormatting, KeptRunPropertiesBelongToOneCaretPosition)
{
    // before_typing brings the editor and document into the state under test, and typed_properties
    // is what the run with the typed text must then carry. An empty string stands for a run
    // without properties.
    struct Case {
        char const* name;
        std::function<void(Editor&, DocumentHandle const&)> before_typing;
        char const* typed_properties;
    };
    auto caret_at = [](DocumentHandle const& handle, uint64_t offset) { handle.write()->select(EditTarget::caret(body_at({ 0 }, offset))); };
    auto bold_key = [](Editor& editor, DocumentHandle const& handle) { editor.queue_run_formatting(handle, cursor::test::bold()); };
    // Sizes are in half points, so 40 means 20 pt and differs clearly from the 21 of the italic
    // word.
    auto size_change = [] { return EditOp(edit::SetProperties { cursor::PropertyChange::run(docx::parse_fixed<docx::RPr>("<w:rPr><w:sz w:val=\"40\"/></w:rPr>")) }); };
    // The italic word covers offsets 0 to 7 and the plain text 7 to 19. Offset 3 is therefore
    // inside the italic word, while 10 and 12 are two separate places in the plain text. The
    // lambdas refer to the helpers above by reference, which holds because they run within this
    // test.
    std::vector<Case> const cases = {
        { "Ctrl+B, then typing there", [&](Editor& e, DocumentHandle const& h) { caret_at(h, 10); bold_key(e, h); }, "<w:rPr><w:b /><w:bCs /></w:rPr>" },
        { "Ctrl+B inside the italic 10.5 pt word adds bold to its formatting", [&](Editor& e, DocumentHandle const& h) { caret_at(h, 3); bold_key(e, h); },
            "<w:rPr><w:b /><w:bCs /><w:i /><w:sz w:val=\"21\" /></w:rPr>" },
        { "Ctrl+B twice inside the italic word leaves its formatting", [&](Editor& e, DocumentHandle const& h) { caret_at(h, 3); bold_key(e, h); bold_key(e, h); },
            "<w:rPr><w:i /><w:sz w:val=\"21\" /></w:rPr>" },
        { "Ctrl+B, then a click elsewhere",
            [&](Editor& e, DocumentHandle const& h) {
                caret_at(h, 10);
                bold_key(e, h);
                // Draining applies the toggle before the caret moves. The first case skips this,
                // so there the typing follows a toggle that is still queued.
                e.drain();
                caret_at(h, 12);
            },
            "" },
        { "Ctrl+B over a selected word, then a click elsewhere",
            [&](Editor& e, DocumentHandle const& h) {
                // Selects exactly the italic word, which ends at offset 7.
                h.write()->select(EditTarget::range(body_at({ 0 }, 0), body_at({ 0 }, 7)));
                bold_key(e, h);
                e.drain();
                caret_at(h, 12);
            },
            "" },
        { "a size set over a selected word, then a click elsewhere",
            [&](Editor& e, DocumentHandle const& h) {
                h.write()->select(EditTarget::range(body_at({ 0 }, 0), body_at({ 0 }, 7)));
                e.queue_operation(h, size_change());
                e.drain();
                caret_at(h, 12);
            },
            "" },
        { "a size set at the caret, then typing there",
            [&](Editor& e, DocumentHandle const& h) {
                caret_at(h, 12);
                e.queue_operation(h, size_change());
                e.drain();
            },
            "<w:rPr><w:sz w:val=\"40\" /></w:rPr>" },
        { "Ctrl+B, then an edit elsewhere, then back",
            [&](Editor& e, DocumentHandle const& h) {
                caret_at(h, 10);
                bold_key(e, h);
                e.drain();
                // The inserted letter moves the text behind it by one, so the old offset 10 is now
                // 11. Going back to that same place must still not revive the kept bold. A failed
                // assertion here leaves only the lambda, and the typing would still run.
                ASSERT_EQ(apply_locked(e, *h.write(), EditRequest(EditTarget::caret(body_at({ 0 }, 2)), EditOp(edit::InsertText { "z" }), true)), ApplyOutcome::Applied);
                caret_at(h, 11);
            },
            "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, because the edits of one case would shift the offsets and
        // change the runs of the next.
        auto handle = format_document_with("<w:p><w:r><w:rPr><w:i/><w:sz w:val=\"21\"/></w:rPr><w:t>slanted</w:t></w:r><w:r><w:t> plain words</w:t></w:r></w:p>");
        Editor editor;
        c.before_typing(editor, handle);
        // Two separate insertions test that the formatting carries on. The search for QR finds a
        // run only if both letters ended up in the same one; with different properties they would
        // stand apart and the result would be none.
        type_text(editor, handle, "Q");
        type_text(editor, handle, "R");
        EXPECT_EQ(properties_of_run(handle, "QR"), c.typed_properties);
    }
}

}
