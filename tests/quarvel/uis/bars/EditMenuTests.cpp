/*
 * Tests the edit rows that the Edit menu and the canvas's context menu share, in three stages:
 * which rows a given set of facts yields, how those facts are read from a caret, and what
 * performing a row does. Row lists are compared as one string built by describe. Actions run
 * against the objects held in Targets, and the tests read the outcome, the pasteboard, the
 * comparison texts, the commands and the editor's queue afterwards. Nothing drains that queue
 * here, so a queued edit never changes the document. The last test draws the context menu in a
 * headless frame.
 */
#include "quarvel/uis/bars/EditMenu.h"

#include "cursor/CursorFixture.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "platform/HeadlessToolkit.h"
#include "platform/MemoryPasteboard.h"
#include "quarvel/annotator/AnnotatorFixture.h"

#include <gtest/gtest.h>

namespace quarvel::app {

namespace {

using cursor::test::body_at;
using cursor::test::make_document;
using A = MenuAction;

// The actions of the rows, "-" for a separator and "!" after a disabled row.
std::string describe(std::vector<MenuItem> const& rows)
{
    std::string text;
    for (auto const& row : rows) {
        if (!text.empty())
            text += ' ';
        // There is no default: a new action needs a word here, or its row adds nothing but the
        // space before it.
        switch (row.action) {
        case A::Separator: text += "-"; break;
        case A::Highlight: text += "highlight"; break;
        case A::Cut: text += "cut"; break;
        case A::Copy: text += "copy"; break;
        case A::Paste: text += "paste"; break;
        case A::PasteFormattedText: text += "paste_html"; break;
        case A::CopyFormatting: text += "copy_format"; break;
        case A::PasteFormatting: text += "paste_format"; break;
        case A::FormatEntries: text += "FORMAT"; break;
        case A::InsertEntries: text += "INSERT"; break;
        case A::SetAsOriginal: text += "original"; break;
        case A::RedlineAsModified: text += "modified"; break;
        case A::DeleteComment: text += "delete_comment"; break;
        case A::EditHyperlink: text += "edit_link"; break;
        case A::RemoveHyperlink: text += "remove_link"; break;
        case A::DeleteTable: text += "delete_table"; break;
        case A::DeleteRow: text += "delete_row"; break;
        }
        // The mark follows its word without a space, so a disabled Cut reads "cut!". It would be
        // put after a separator too, so a plain "-" in an expected string also says that the
        // separator row is enabled.
        if (!row.enabled)
            text += "!";
    }
    return text;
}

// Offsets into this paragraph count characters: "See " covers 0 to 4 and the link text "the site"
// 4 to 12. The tests rely on 1 being before the link and 6 inside it. The r:id must stay the same
// as the id that with_link registers.
std::string const link_paragraph = "<w:p><w:r><w:t>See </w:t></w:r><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>the site</w:t></w:r></w:hyperlink></w:p>";

// With relationship false the body keeps its r:id but nothing in the document resolves it.
docx::Docx with_link(std::string body, bool relationship = true)
{
    auto document = make_document(body);
    // The address has a bare "&", which XML has to escape, so a test can tell the typed form from
    // the stored one.
    if (relationship)
        document.document.relationships.relationships.push_back(docx::Relationship::external_hyperlink("rIdLink", "https://example.com/?a=1&b=2"));
    return document;
}

// The caret is set on the record directly; neither a handle nor a focused document is needed to
// read the facts.
ContextMenuFacts facts_at(std::string body, cursor::Cursor caret)
{
    auto record = document::OpenDocument::from_docx("facts.docx", with_link(std::move(body)));
    record.cursor = caret;
    return context_menu_facts(record);
}

// Owns everything an action may touch. Each get() builds a new EditMenuTargets over the same
// members, so what one action leaves behind is there for the next one and for the checks.
struct Targets {
    app::DocumentManager documents;
    document::Editor editor;
    platform::MemoryPasteboard pasteboard;
    ComparisonTexts comparison;
    FrameCommands commands;

    EditMenuTargets get() { return EditMenuTargets { documents, editor, pasteboard, comparison, commands }; }
};

}

TEST(EditMenu, TheSixRows)
{
    // The first argument enables the rows, the second adds paste_html. When the first is false the
    // rows stay in place, disabled, and only the separator is unmarked.
    EXPECT_EQ(describe(edit_menu_content(true, false)), "cut copy paste - copy_format paste_format");
    EXPECT_EQ(describe(edit_menu_content(true, true)), "cut copy paste paste_html - copy_format paste_format");
    EXPECT_EQ(describe(edit_menu_content(false, true)), "cut! copy! paste! paste_html! - copy_format! paste_format!");
    auto cut = menu_entry_of({ A::Cut });
    EXPECT_EQ(cut.label, "Cut");
    EXPECT_EQ(cut.icon, platform::Icon::Cut);
    ASSERT_TRUE(cut.shortcut);
    EXPECT_EQ(cut.shortcut->key, platform::Key::X);
    EXPECT_FALSE(menu_entry_of({ A::Cut, false }).enabled);
    // The parentheses around the colour are needed: the preprocessor would otherwise split the
    // braced list at its commas into extra macro arguments.
    EXPECT_EQ(menu_entry_of({ A::Highlight }).icon_color, (stdx::Color { 255, 255, 31, 255 }));
    EXPECT_EQ(menu_entry_of({ A::DeleteTable }).icon_color, (stdx::Color { 232, 17, 35, 255 }));
}

TEST(EditMenu, ContextMenuRowsByCase)
{
    struct Case {
        char const* name;
        ContextMenuFacts facts;
        char const* rows;
    };
    ContextMenuFacts docx { .has_focused = true };
    // Without a focused document the highlight row is left out, so the expected list starts with
    // its separator. A PDF keeps that row, disabled.
    ContextMenuFacts none {};
    // The link and the table cell are set on purpose: the expected rows show that a PDF gets
    // neither group, nor the format and insert entries.
    ContextMenuFacts pdf { .has_focused = true, .focused_is_pdf = true, .is_pdf = true, .hyperlink_relationship = "rId1", .in_table_cell = true };
    // The cases from here on copy an earlier one and set only what they are about, so a difference
    // in the rows comes from that fact. For example, adding has_original_text to a selection turns
    // "modified!" into "modified".
    ContextMenuFacts selected = docx;
    selected.selection_active = true;
    ContextMenuFacts selected_with_original = selected;
    selected_with_original.has_original_text = true;
    ContextMenuFacts both_texts = docx;
    both_texts.has_original_text = true;
    both_texts.has_modified_text = true;
    ContextMenuFacts comment = docx;
    comment.caret_in_comment = true;
    ContextMenuFacts link = docx;
    link.hyperlink_relationship = "rId1";
    ContextMenuFacts cell = docx;
    cell.in_table_cell = true;
    ContextMenuFacts html = docx;
    html.clipboard_offers_html = true;

    Case const cases[] = {
        { "no focused document", none, "- cut! copy! paste! - copy_format! paste_format! - FORMAT - INSERT" },
        { "a document", docx, "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT" },
        { "a PDF", pdf, "highlight! - cut copy paste - copy_format paste_format" },
        { "a selection", selected, "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT - original modified!" },
        { "a selection and an original", selected_with_original,
            "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT - original modified" },
        { "both texts, no selection", both_texts, "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT -" },
        { "in a comment", comment, "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT - delete_comment" },
        { "on a link", link, "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT - edit_link remove_link" },
        { "in a table cell", cell, "highlight - cut copy paste - copy_format paste_format - FORMAT - INSERT - delete_table delete_row" },
        { "HTML on the clipboard", html, "highlight - cut copy paste paste_html - copy_format paste_format - FORMAT - INSERT" },
    };
    // The case's name is streamed into the failure message, and EXPECT lets the remaining cases
    // run after a failure.
    for (auto const& c : cases)
        EXPECT_EQ(describe(context_menu_content(c.facts)), c.rows) << c.name;
}

TEST(EditMenu, FactsOfTheCaret)
{
    // One cell with two paragraphs. The paths below go through table, row and cell to the
    // paragraph: { 0, 0, 0, 0 } is "cell text" and { 0, 0, 0, 1 } the one with the link.
    std::string const table = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell text</w:t></w:r></w:p>" + link_paragraph + "</w:tc></w:tr></w:tbl>";
    // In a paragraph directly in a table cell.
    auto in_cell = facts_at(table, body_at({ 0, 0, 0, 0 }, 2));
    EXPECT_TRUE(in_cell.in_table_cell);
    EXPECT_FALSE(in_cell.hyperlink_relationship);
    // On link text in such a paragraph: the link's entries, not the table's.
    auto on_link = facts_at(table, body_at({ 0, 0, 0, 1 }, 6));
    EXPECT_EQ(on_link.hyperlink_relationship, std::optional<std::string>("rIdLink"));
    EXPECT_FALSE(on_link.in_table_cell);
    // Before the link: neither.
    auto before = facts_at(link_paragraph, body_at({ 0 }, 1));
    EXPECT_FALSE(before.hyperlink_relationship);
    EXPECT_FALSE(before.in_table_cell);
    // In a comment's story.
    auto comment = facts_at(link_paragraph, cursor::Cursor::start_of(cursor::Story::comment(3)));
    // The paragraph itself marks no comment; the caret's story alone decides this fact.
    EXPECT_TRUE(comment.caret_in_comment);
}

TEST(EditMenu, EditHyperlinkAsksForTheDialogOnlyWithItsRelationship)
{
    // The caret is inside the link text in both passes, so only the missing relationship can keep
    // the dialog away.
    for (bool relationship : { true, false }) {
        Targets t;
        auto record = document::OpenDocument::from_docx("link.docx", with_link(link_paragraph, relationship));
        record.cursor = body_at({ 0 }, 6);
        auto handle = document::DocumentHandle::make(std::move(record));
        MenuOutcome outcome;
        // No document was focused in these targets: this row works on the handle it is given.
        perform_menu_action(A::EditHyperlink, t.get(), handle, outcome);
        if (relationship) {
            ASSERT_TRUE(outcome.hyperlink_dialog);
            // The address as typed, not as a relationships part holds it.
            EXPECT_EQ(outcome.hyperlink_dialog->address, "https://example.com/?a=1&b=2");
            EXPECT_EQ(outcome.hyperlink_dialog->text, "the site");
        } else {
            EXPECT_FALSE(outcome.hyperlink_dialog);
        }
        // Asking for the dialog is not an edit, so the queue stays empty in both passes.
        EXPECT_EQ(t.editor.queued(), 0u);
    }
}

TEST(EditMenu, CutWithoutASelectionDoesNothing)
{
    Targets t;
    auto handle = document::DocumentHandle::make(annotator::test::laid_out(make_document("<w:p><w:r><w:t>Some words here.</w:t></w:r></w:p>")));
    t.documents.focus(handle);
    // Text put there beforehand makes an unwanted write visible: a cut of nothing would replace
    // "kept".
    t.pasteboard.hold(platform::PasteboardFlavour::Text, "kept");
    MenuOutcome outcome;
    perform_menu_action(A::Cut, t.get(), handle, outcome);
    EXPECT_EQ(t.editor.queued(), 0u);
    EXPECT_EQ(t.pasteboard.read(platform::PasteboardFlavour::Text).value(), "kept");

    // With a selection the text goes to the clipboard and one delete is queued.
    {
        // The block ends the write access before the action below needs the same document.
        auto record = handle.write();
        // Offsets 0 to 4 of "Some words here." select "Some".
        record->selection = cursor::Selection { body_at({ 0 }, 0), body_at({ 0 }, 4), false, false, true };
    }
    perform_menu_action(A::Cut, t.get(), handle, outcome);
    EXPECT_EQ(t.pasteboard.read(platform::PasteboardFlavour::Text).value(), "Some");
    ASSERT_EQ(t.editor.queued(), 1u);
    EXPECT_NE(t.editor.queue().front().request.op.get<cursor::edit::DeleteForward>(), nullptr);

    // The comparison rows take the selected text.
    perform_menu_action(A::SetAsOriginal, t.get(), handle, outcome);
    // The cut was only queued, so the document and its selection still hold "Some". One text alone
    // does not ask for a comparison.
    EXPECT_EQ(t.comparison.original, "Some");
    EXPECT_FALSE(t.commands.has<command::CompareTexts>());
    perform_menu_action(A::RedlineAsModified, t.get(), handle, outcome);
    EXPECT_EQ(t.comparison.modified, "Some");
    // With the original already set, taking the modified text also pushes the command to compare
    // them.
    EXPECT_TRUE(t.commands.has<command::CompareTexts>());

    // Without a focused document the edit rows do nothing.
    Targets empty;
    // The handle is the same and still has its selection, but in these new targets no document is
    // focused and the pasteboard is empty.
    perform_menu_action(A::Paste, empty.get(), handle, outcome);
    perform_menu_action(A::Highlight, empty.get(), handle, outcome);
    EXPECT_EQ(empty.editor.queued(), 0u);
}

TEST(EditMenu, TheContextMenuDrawsTheFormatAndInsertRowsOfDocumentsOnly)
{
    quarvel::test::HeadlessToolkit toolkit;
    for (bool pdf : { false, true }) {
        Targets t;
        auto record = document::OpenDocument::from_docx("menu.docx", with_link(link_paragraph));
        // The record is built from a docx either way; this flag alone makes the menu treat it as a
        // PDF.
        record.is_pdf = pdf;
        auto handle = document::DocumentHandle::make(std::move(record));
        t.documents.focus(handle);
        int format = 0;
        int insert = 0;
        // Both run under the menu's own read guard of the canvas's document.
        auto count = [&](int& calls) {
            // The parameter refers to format or insert itself, so the inner lambda can go on
            // counting after count has returned. Both integers have to outlive the hooks.
            return [&](HeldDocument const& held) {
                EXPECT_TRUE(held.handle == handle);
                EXPECT_EQ(held.record.file_name, "menu.docx");
                ++calls;
            };
        };
        ContextMenuHooks hooks { count(format), count(insert) };
        MenuOutcome outcome;
        // A mouse position of -FLT_MAX means no mouse to ImGui, so no row is hovered or clicked
        // and the frame only draws. OpenPopup and BeginPopup must use the same name in the same
        // window, and EndPopup may be called only when BeginPopup returned true.
        toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] {
            ImGui::OpenPopup("context");
            if (ImGui::BeginPopup("context")) {
                canvas_context_menu(t.get(), handle, toolkit.fonts, hooks, outcome);
                ImGui::EndPopup();
            }
        });
        // The docx pass expects exactly one call, so it would also fail if the popup had not
        // opened.
        EXPECT_EQ(format, pdf ? 0 : 1);
        EXPECT_EQ(insert, pdf ? 0 : 1);
        EXPECT_EQ(t.editor.queued(), 0u);
    }
}

}
