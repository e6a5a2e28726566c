/*
 * Drives the modal dialogs frame by frame through the application's update, checking how they are
 * placed, closed and submitted. A test puts a dialog in the furniture's single modal slot, draws a
 * frame so that its window exists, then sends keys through the platform input or clicks and text
 * through ImGui. Submitting empties the slot and, with a document focused, queues an edit that the
 * next frame applies. Tests therefore look at the queue right after pressing Enter, and at the
 * document only after a further frame.
 */
#include "quarvel/application/FrameTestSupport.h"

#include "cursor/ElementText.h"
#include "cursor/CursorFixture.h"
#include "cursor/ops/Hyperlinks.h"
#include "docx/elements/fields/Hyperlink.h"
#include "quarvel/uis/bars/EditMenu.h"
#include "quarvel/uis/modals/HyperlinkDialog.h"
#include "quarvel/uis/modals/Modal.h"
#include "quarvel/uis/modals/PageSetupDialog.h"
#include "support/TestSupport.h"

#include <imgui_internal.h>

using namespace quarvel;
using app::Modal;
using platform::Key;
using platform::Modifiers;

class ModalStep : public quarvel::test::FrameFixture {
protected:
    // Opens a corpus file and gives it the focus, which a submitted edit needs as its target.
    document::DocumentHandle open(std::string const& name) { return application->open_focused(load(quarvel::test::shared_corpus_file(name).string())); }

    // One frame with a key pressed.
    void press(Key key, Modifiers modifiers = Modifiers::none())
    {
        // Pushed before the frame, so that this same frame handles it. An edit it causes is still
        // queued on return.
        input.push_key_press(key, modifiers);
        frame();
    }

    // A click at a point of the dialog's window, given from its content area's corners.
    void click(ImVec2 point)
    {
        // The click takes several frames, each running the whole update, so an edit queued by it
        // may already be applied on return. Clearing the input keeps leftover events out of the
        // next step.
        toolkit.click(point, [&] { application->update(context); });
        input.clear();
    }
    ImRect content() const
    {
        // ImGui remembers a window after it stops being drawn, so draw the current dialog once
        // before asking; otherwise the corners may be those of an earlier one.
        ImGuiWindow* window = ImGui::FindWindowByName("modal_inner");
        EXPECT_NE(window, nullptr);
        // An empty rectangle lets the test go on to its other checks after the failed expectation,
        // without following a null pointer.
        return window ? window->ContentRegionRect : ImRect();
    }

    // Reads the queue without draining it, so it can be called before the frame that applies the
    // edits.
    std::vector<size_t> queued_kinds() const
    {
        std::vector<size_t> kinds;
        for (auto const& edit : application->editor.queue())
            kinds.push_back(edit.request.op.kind());
        return kinds;
    }

    // These numbers are compared with what op.kind() returns and are written by hand here, so they
    // must follow any renumbering of the edit kinds.
    static constexpr size_t insert_hyperlink = 6;
    static constexpr size_t edit_hyperlink = 7;
    static constexpr size_t set_properties = 25;
};

namespace {

// With insert set, submitting queues an insertion at the cursor and not a change to an existing
// link.
Modal hyperlink(std::string display, std::string link)
{
    return Modal(Modal::Hyperlink { .link = std::move(link), .display = std::move(display), .insert = true });
}

}

TEST_F(ModalStep, TheWindowIsCentredAtTheKindsSize)
{
    struct Case {
        Modal modal;
        float width;
        float height;
    };
    Case cases[] = {
        { hyperlink("", ""), 350, 450 },
        { Modal(Modal::Matter {}), 250, 150 },
        { app::page_setup_dialog(docx::Docx {}, nullptr), 350, 450 },
    };
    for (auto& entry : cases) {
        // Moving empties the table's entry, so each case can be shown only once.
        application->furniture.modal = std::move(entry.modal);
        frame();
        frame();
        ImGuiWindow* window = ImGui::FindWindowByName("modal_inner");
        ASSERT_NE(window, nullptr);
        // The window is larger than the content by 40 across and 32 down. A 350 by 450 dialog gets
        // a window of 390 by 482, which centred on 640, 360 starts at 445, 119.
        EXPECT_FLOAT_EQ(window->Size.x, entry.width + 40);
        EXPECT_FLOAT_EQ(window->Size.y, entry.height + 32);
        EXPECT_FLOAT_EQ(window->Pos.x + window->Size.x / 2, 640);
        EXPECT_FLOAT_EQ(window->Pos.y + window->Size.y / 2, 360);
        EXPECT_FLOAT_EQ(window->ContentRegionRect.GetWidth(), entry.width);
        ASSERT_TRUE(application->furniture.modal);
    }
}

TEST_F(ModalStep, EscapeClosesWithoutQueuing)
{
    open("docx/mammoth/single-paragraph.docx");
    application->furniture.modal = hyperlink("text", "https://example.com/");
    frame();
    press(Key::Escape);
    EXPECT_FALSE(application->furniture.modal);
    // The dialog held text and an address that could have been submitted, so an empty queue shows
    // that Escape discarded them.
    EXPECT_EQ(application->editor.queued(), 0u);
}

TEST_F(ModalStep, EnterSubmitsWhateverShiftOrAltButNotWithCommandOrControl)
{
    struct Case {
        Modifiers modifiers;
        bool submits;
    };
    Case const cases[] = {
        { Modifiers::none(), true },
        { Modifiers::shift(), true },
        { Modifiers::alt(), true },
        { Modifiers::ctrl(), false },
        { Modifiers::command(), false },
    };
    auto document = open("docx/mammoth/single-paragraph.docx");
    for (auto const& entry : cases) {
        // A refused Enter leaves the dialog of the previous case open; this assignment replaces
        // it, so each case starts alike.
        application->furniture.modal = hyperlink("shown", "https://example.com/");
        frame();
        size_t const before = application->editor.queued();
        press(Key::Enter, entry.modifiers);
        EXPECT_EQ(!application->furniture.modal, entry.submits);
        if (!entry.submits) {
            EXPECT_EQ(application->editor.queued(), before);
            continue;
        }
        // Exactly one edit is expected, which holds because each submitting case ends with a frame
        // that drains the queue.
        ASSERT_EQ(queued_kinds(), std::vector<size_t> { insert_hyperlink });
        auto const* op = application->editor.queue().back().request.op.get<cursor::edit::InsertHyperlink>();
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->text, "shown");
        EXPECT_EQ(op->address, "https://example.com/");
        // The edit names its document when it is queued, so it does not depend on the focus at the
        // time it is applied.
        EXPECT_EQ(application->editor.queue().back().document, document);
        frame(); // applies it
    }
}

TEST_F(ModalStep, AnOpenPopupTakesEscapeAndEnterFirst)
{
    open("docx/mammoth/single-paragraph.docx");
    application->furniture.modal = app::page_setup_dialog(docx::Docx {}, nullptr);
    frame();
    toolkit.frame({ -1, -1 }, false, [&] {
        // Opened and later begun outside any dialog window, at the same level both times, because
        // ImGui derives a popup's identity from the window and the name.
        ImGui::OpenPopup("a picker's list");
        application->update(context);
    });
    // Both keys are pushed together and without a frame between them, so the next frame meets them
    // with the popup already open. Either one reaching the dialog would close it.
    input.push_key_press(Key::Enter, Modifiers::none());
    input.push_key_press(Key::Escape, Modifiers::none());
    toolkit.frame({ -1, -1 }, false, [&] {
        // The update runs while the popup is begun, as it would for a list inside a dialog.
        // EndPopup may be called only when BeginPopup returned true.
        bool open = ImGui::BeginPopup("a picker's list");
        application->update(context);
        if (open)
            ImGui::EndPopup();
    });
    EXPECT_TRUE(application->furniture.modal);
    EXPECT_EQ(application->editor.queued(), 0u);
}

TEST_F(ModalStep, TheCloseButtonAndCancelCloseOkSubmits)
{
    open("docx/mammoth/single-paragraph.docx");
    frame();

    application->furniture.modal = hyperlink("a", "b");
    frame();
    ImRect area = content();
    click(ImVec2(area.Max.x - 4, area.Min.y + 6));
    EXPECT_FALSE(application->furniture.modal) << "close glyph";
    // The queue would prove nothing here, since the click's own frames may have drained it; an
    // applied edit would still show as an unsaved change.
    EXPECT_FALSE(application->has_unsaved_changes());

    application->furniture.modal = hyperlink("a", "b");
    frame();
    area = content();
    click(ImVec2(area.Max.x - 10, area.Max.y - 8));
    EXPECT_FALSE(application->furniture.modal) << "Cancel";
    EXPECT_FALSE(application->has_unsaved_changes());

    // OK comes last because its insertion leaves the document changed, after which the two checks
    // for no unsaved changes could no longer pass.
    application->furniture.modal = hyperlink("a", "b");
    frame();
    area = content();
    // This is 110 to the left of the right edge, against 10 for Cancel, and at the same height.
    click(ImVec2(area.Max.x - 72 - 8 - 30, area.Max.y - 8));
    EXPECT_FALSE(application->furniture.modal) << "OK";
    // The frames after the click applied the insertion.
    EXPECT_TRUE(application->has_unsaved_changes());
}

TEST_F(ModalStep, TabsSwitchByClickAndStartAtZero)
{
    application->furniture.modal = app::page_setup_dialog(docx::Docx {}, nullptr);
    frame();
    ImRect area = content();
    // Measured from the current font and style, so the point follows the layout: one header row,
    // then the separator, then half a line into the tab labels.
    float const tab_row = area.Min.y + ImGui::GetFrameHeight() + 6 + ImGui::GetFontSize() / 2 + 4;
    // The third tab, past the first two labels.
    float const third = area.Min.x + ImGui::CalcTextSize("Margins").x + ImGui::CalcTextSize("Paper").x + 2 * ImGui::GetStyle().ItemSpacing.x + 6;
    click(ImVec2(third, tab_row));
    ASSERT_TRUE(application->furniture.modal);
    // Tabs count from zero, so the third is 2.
    EXPECT_EQ(application->furniture.modal->get<Modal::PageSetup>()->tab, 2);

    application->furniture.modal = app::page_setup_dialog(docx::Docx {}, nullptr);
    // The chosen tab belongs to the dialog object, so a newly made one does not inherit the 2 from
    // the dialog it replaces.
    EXPECT_EQ(application->furniture.modal->get<Modal::PageSetup>()->tab, 0);
}

TEST_F(ModalStep, AnotherOpenerReplacesTheDialogAndItsEdits)
{
    open("docx/mammoth/single-paragraph.docx");
    application->furniture.modal = hyperlink("edited", "x");
    frame();
    // Assigning over the open dialog discards it; nothing of the old form is submitted on the way
    // out.
    application->furniture.modal = Modal(Modal::Matter {});
    frame();
    ASSERT_TRUE(application->furniture.modal);
    EXPECT_EQ(application->furniture.modal->kind(), Modal::Kind::Matter);
    EXPECT_EQ(application->editor.queued(), 0u);
}

TEST_F(ModalStep, CommandShiftMOpensTheMatterDialog)
{
    application->furniture.modal = hyperlink("edited", "x");
    frame();
    // Not while a dialog is open: the shortcuts wait.
    press(Key::M, Modifiers::command() | Modifiers::shift());
    EXPECT_EQ(application->furniture.modal->kind(), Modal::Kind::Hyperlink);
    // Emptying the slot directly closes the dialog without a frame, so the next key press already
    // finds no dialog open.
    application->furniture.modal.reset();
    press(Key::M, Modifiers::command() | Modifiers::shift());
    ASSERT_TRUE(application->furniture.modal);
    EXPECT_EQ(application->furniture.modal->kind(), Modal::Kind::Matter);
    EXPECT_EQ(application->furniture.modal->get<Modal::Matter>()->client_id, "");
}

TEST_F(ModalStep, WithoutAFocusedDocumentOkClosesAndQueuesNothing)
{
    // Declared outside the loop and passed by address; no document is opened in this test, so the
    // edits have no target.
    auto section = docx::SectPr::make_default();
    std::vector<Modal> modals;
    modals.push_back(hyperlink("a", "b"));
    modals.push_back(app::page_setup_dialog(docx::Docx {}, &section));
    for (auto& modal : modals) {
        // Null for the hyperlink dialog, which is left as it is. The page is turned so that the
        // form holds a real change, and an empty queue cannot be put down to an untouched one.
        if (auto* page_setup = modal.get<Modal::PageSetup>())
            app::turn_page(page_setup->section, docx::ST_PageOrientation::Landscape);
        application->furniture.modal = std::move(modal);
        frame();
        press(Key::Enter);
        EXPECT_FALSE(application->furniture.modal);
        EXPECT_EQ(application->editor.queued(), 0u);
    }
}

TEST_F(ModalStep, EditingACorpusHyperlinkChangesOnlyItsAddress)
{
    auto document = open("docx/python-docx/features_steps_test_files_par-hyperlinks.docx");
    frame();
    // The cursor has to stand inside the link, since the menu action takes the address and text it
    // offers from the link found there.
    document.write()->cursor = cursor::test::body_at({ 1 }, 6);
    app::MenuOutcome outcome;
    app::perform_menu_action(app::MenuAction::EditHyperlink, { application->document_manager, application->editor, application->pasteboard, application->comparison, application->commands }, document, outcome);
    ASSERT_TRUE(outcome.hyperlink_dialog);
    EXPECT_EQ(outcome.hyperlink_dialog->address, "http://yahoo.com/");
    EXPECT_EQ(outcome.hyperlink_dialog->text, "awesome hyperlink");

    application->furniture.modal = app::edit_hyperlink_dialog(outcome.hyperlink_dialog->address, outcome.hyperlink_dialog->text);
    EXPECT_EQ(application->furniture.modal->title_key(), "modals.hyperlink.edit_hyperlink");
    frame();
    // Set in the dialog's own state, which Enter reads on submission. The accents and the space
    // must arrive unescaped in the relationship's target.
    application->furniture.modal->get<Modal::Hyperlink>()->link = "https://example.org/ünïcode path";
    press(Key::Enter);
    ASSERT_EQ(queued_kinds(), std::vector<size_t> { edit_hyperlink });
    frame();

    auto record = document.read();
    auto const* link = cursor::hyperlink_at(record->docx, record->cursor);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(cursor::element_text(*link), "awesome hyperlink");
    auto const* hyperlink = link->as<docx::Hyperlink>();
    auto id = hyperlink->relationship_id();
    ASSERT_TRUE(id);
    // The link element carries only an id; the address is in the relationships of the story that
    // holds the cursor, so both have to be followed to see the new target.
    auto const* relationship = cursor::story_relationships(record->docx, record->cursor)->find(*id);
    ASSERT_NE(relationship, nullptr);
    EXPECT_EQ(relationship->target, "https://example.org/ünïcode path");
}

TEST_F(ModalStep, TypedTextReachesTheHyperlinkExactlyAndEnterInAFieldSubmits)
{
    open("docx/mammoth/single-paragraph.docx");
    frame();
    application->furniture.modal = app::insert_hyperlink_dialog();
    frame();
    ImRect const area = content();
    float const row = ImGui::GetFrameHeight();
    // The display field: the first row under the header and its separator.
    ImVec2 const display_field(area.Max.x - 20, area.Min.y + row + 6 + row / 2 + 2);
    // The field must have the keyboard focus before characters are added, or they would go
    // nowhere.
    click(display_field);
    std::string typed = "Zürich — ";
    // Sizes are in bytes: the start takes 12, as ü needs two and the dash three, and each repeat
    // adds 22, so 32 repeats end at 716. A field that cut long text would fail the comparison.
    while (typed.size() < 700)
        typed += "long text with spaces ";
    ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
    toolkit.frame(display_field, false, [&] { application->update(context); });
    ASSERT_TRUE(application->furniture.modal);
    EXPECT_EQ(application->furniture.modal->get<Modal::Hyperlink>()->display, typed);

    // The field still has the focus here, so Enter must submit the dialog and not merely end the
    // typing.
    press(Key::Enter);
    EXPECT_FALSE(application->furniture.modal);
    ASSERT_EQ(queued_kinds(), std::vector<size_t> { insert_hyperlink });
    auto const* op = application->editor.queue().back().request.op.get<cursor::edit::InsertHyperlink>();
    EXPECT_EQ(op->text, typed);
    // The address was never filled in; an empty one does not stop the submission.
    EXPECT_EQ(op->address, "");
}
