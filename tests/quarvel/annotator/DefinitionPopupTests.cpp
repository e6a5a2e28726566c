/*
 * Checks the popup that shows a defined term's definition: the text it takes from the document,
 * the corner it opens at, the record it keeps and the navigation its links ask for. The tests pass
 * one TermViewState and a FakeWindow to show_definition_popup; the window's rect and next_clicks
 * are set before the call, last_content and draws are read after it. A click becomes
 * state.pending_navigation in that same call, and term_navigation_step later turns it into a focus
 * request. The state carries over between calls, so the steps inside a test depend on their order.
 */
#include "quarvel/annotator/DefinitionPopup.h"
#include "quarvel/annotator/TermUnderlines.h"

#include "AnnotatorFixture.h"

#include <gtest/gtest.h>

namespace quarvel::annotator {

namespace {

using cursor::test::body_at;
using cursor::test::make_document;
using document::DocumentHandle;

DocumentHandle definer(std::string body, std::string path)
{
    return DocumentHandle::make(document::OpenDocument::from_docx(std::move(path), make_document(body)));
}

document::Annotation use_of(DocumentHandle const& document, std::string term, cursor::Cursor definition, bool other)
{
    // The link holds only a weak reference, so an annotation does not keep its document open.
    return document::Annotation { std::make_shared<document::TermLink const>(document::TermLink { other, document.weak(), definition, std::move(term) }), 10, 16 };
}

}

TEST(DefinitionPopup, DefinitionTextOfAParagraphOnlyWithLineBreaksAsSpaces)
{
    // Block 0 is the paragraph, block 1 the table, and nothing lies at 9. Without a space for the
    // line break the two runs would read "meansthe bank."
    auto record = document::OpenDocument::from_docx("text.docx",
        make_document("<w:p><w:r><w:t>\"Lender\" means</w:t><w:br/><w:t>the bank.</w:t></w:r></w:p>"
                      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"));
    EXPECT_EQ(definition_text(record, body_at({ 0 }, 0)), "\"Lender\" means the bank.");
    // A table is no paragraph: no text.
    EXPECT_EQ(definition_text(record, body_at({ 1 }, 0)), "");
    // A path that names nothing.
    EXPECT_EQ(definition_text(record, body_at({ 9 }, 0)), "");
}

namespace {

// The application's answer when only `document` has the focus.
IsFocused popup_focus_on(document::DocumentHandle const& document)
{
    // The handle is captured by value, so the predicate does not depend on the caller's reference
    // staying alive.
    return [document](document::DocumentHandle const& asked) { return asked == document; };
}

}

TEST(DefinitionPopup, AnchorIsTheLineUnderThePointer)
{
    // The expected anchor is the top left corner of one of these rectangles, never the pointer
    // itself. The lines share the edge y = 215, but their x ranges do not overlap.
    std::vector<Rect> const lines { { 100, 200, 400, 215 }, { 20, 215, 80, 230 } };
    EXPECT_EQ(popup_anchor(lines, std::nullopt), (Vec2 { 100, 200 }));
    EXPECT_EQ(popup_anchor(lines, Vec2 { 150, 205 }), (Vec2 { 100, 200 }));
    // Hovered on its second line: the popup opens above that line.
    EXPECT_EQ(popup_anchor(lines, Vec2 { 50, 220 }), (Vec2 { 20, 215 }));
    // A pointer on neither line falls back to the first one, as a missing pointer does.
    EXPECT_EQ(popup_anchor(lines, Vec2 { 500, 500 }), (Vec2 { 100, 200 }));
}

TEST(DefinitionPopup, KeepsItsRecordAndLingerInstant)
{
    auto here = definer("<w:p><w:r><w:t>\"Lender\" means the bank.</w:t></w:r></w:p>", "here.docx");
    auto const focused = popup_focus_on(here);
    TermViewState state;
    test::FakeWindow window { Rect { 0, 0, 620, 80 } };
    std::vector<Rect> const lines { { 10, 10, 60, 25 } };
    // One fixed instant is passed in rather than read inside the call, so it can be compared
    // exactly.
    auto const t0 = rendering::monotonic_now();
    show_definition_popup(state, use_of(here, "Lender", body_at({ 0 }, 0), false), lines, std::nullopt, t0, window, focused);
    ASSERT_TRUE(state.popup);
    EXPECT_EQ(state.popup->last_inside_at, t0);
    EXPECT_EQ(state.popup->window_rect, window.rect);
    EXPECT_EQ(window.last_content.text, "\"Lender\" means the bank.");
    EXPECT_EQ(window.last_content.term_color, (Color { 6, 255, 31, 255 }));
    EXPECT_FALSE(window.last_content.other_file_name);
    EXPECT_FALSE(state.pending_navigation);

    // A later call keeps the instant.
    show_definition_popup(state, use_of(here, "Lender", body_at({ 0 }, 0), false), lines, std::nullopt, t0 + std::chrono::seconds(3), window, focused);
    // The call passed an instant three seconds later, yet the first one stands: showing the popup
    // again does not by itself restart its time.
    EXPECT_EQ(state.popup->last_inside_at, t0);

    // The window not shown this frame: no rectangle yet.
    window.rect.reset();
    // The popup stays open here although its rectangle is gone, so a reader of window_rect has to
    // check it.
    show_definition_popup(state, use_of(here, "Lender", body_at({ 0 }, 0), false), lines, std::nullopt, t0, window, focused);
    ASSERT_TRUE(state.popup);
    EXPECT_FALSE(state.popup->window_rect);
}

TEST(DefinitionPopup, ATermOfAnotherDocumentLinksToIt)
{
    auto here = definer("<w:p><w:r><w:t>Uses only.</w:t></w:r></w:p>", "here.docx");
    auto other = definer("<w:p><w:r><w:t>First.</w:t></w:r></w:p><w:p><w:r><w:t>\"Borrower\" is the client.</w:t></w:r></w:p>", "other.docx");
    auto const focused = popup_focus_on(here);
    TermViewState state;
    test::FakeWindow window { Rect { 0, 0, 620, 80 } };
    std::vector<Rect> const lines { { 10, 10, 60, 25 } };
    // The term's position is that of its opening quote, offset 0 of the second paragraph.
    auto const definition = body_at({ 1 }, 0);

    window.next_clicks.term = true;
    show_definition_popup(state, use_of(other, "Borrower", definition, true), lines, std::nullopt, rendering::monotonic_now(), window, focused);
    EXPECT_EQ(window.last_content.other_file_name, std::optional<std::string>("other.docx"));
    // Only the red part differs from the colour of a term defined in its own document: 6 there,
    // 255 here.
    EXPECT_EQ(window.last_content.term_color, (Color { 255, 255, 31, 255 }));
    // "Go to" selects the term inside its definition: one character after its position.
    ASSERT_TRUE(state.pending_navigation);
    EXPECT_TRUE(state.pending_navigation->document == other);
    // The quote takes offset 0, so the eight letters of Borrower run from 1 to 9, the end being
    // exclusive.
    EXPECT_EQ(state.pending_navigation->target, cursor::EditTarget::range(body_at({ 1 }, 1), body_at({ 1 }, 9)));

    // The file name link: the document without a target.
    window.next_clicks = PopupClicks { .file_name = true };
    show_definition_popup(state, use_of(other, "Borrower", definition, true), lines, std::nullopt, rendering::monotonic_now(), window, focused);
    ASSERT_TRUE(state.pending_navigation);
    // The earlier click's target must not survive: the new navigation replaces the old one whole.
    EXPECT_FALSE(state.pending_navigation->target);

    // No click: the navigation is dropped.
    window.next_clicks = {};
    show_definition_popup(state, use_of(other, "Borrower", definition, true), lines, std::nullopt, rendering::monotonic_now(), window, focused);
    EXPECT_FALSE(state.pending_navigation);

    // A click on the term goes: the definition's document asks for the focus, and the popup
    // closes.
    window.next_clicks = PopupClicks { .term = true };
    show_definition_popup(state, use_of(other, "Borrower", definition, true), lines, std::nullopt, rendering::monotonic_now(), window, focused);
    // Makes sure the popup is still open after the click, so that its absence below is the work of
    // the navigation step.
    ASSERT_TRUE(state.popup);
    app::DocumentViews views;
    auto const focus = term_navigation_step(state, focused, views);
    EXPECT_FALSE(state.popup);
    EXPECT_TRUE(focus && *focus == other);
}

TEST(DefinitionPopup, AClosedDefinitionDocumentShowsNoPopup)
{
    TermViewState state;
    test::FakeWindow window { Rect { 0, 0, 620, 80 } };
    document::Annotation use;
    {
        // The handle dies with this block, while the annotation declared outside it lives on with
        // a weak reference that no longer leads to a document.
        auto gone = definer("<w:p><w:r><w:t>\"Agent\" acts.</w:t></w:r></w:p>", "gone.docx");
        use = use_of(gone, "Agent", body_at({ 0 }, 0), true);
    }
    std::vector<Rect> const lines { { 10, 10, 60, 25 } };
    show_definition_popup(state, use, lines, std::nullopt, rendering::monotonic_now(), window, {});
    // The window is not drawn at all, rather than drawn empty.
    EXPECT_EQ(window.draws, 0);
    EXPECT_FALSE(state.popup);
}

}
