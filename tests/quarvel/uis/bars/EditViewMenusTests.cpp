/*
 * Tests the rows of the Edit and View menus: when they are enabled, and how performing them
 * changes the application's state. The fixture performs a row directly, without drawing a menu,
 * and the checks then read what it left in the application: document steps, frame commands, the
 * active tool and the zoom. Steps and commands stay until a test takes them, so several checks
 * first clear what an earlier row left. The last test draws the menu body and clicks its rows
 * instead.
 */
#include "MenuFixture.h"

#include "quarvel/DocumentManager.h"
#include "quarvel/uis/bars/EditViewMenus.h"

using namespace quarvel;
using app::EditViewRow;
using app::ToolPanel;
using Row = EditViewRow;

class EditViewMenus : public quarvel::test::MenuFixture {
protected:
    // The same point goes with every row; the tests check the zoom factor, not where the view ends
    // up.
    void perform(Row row) { app::perform_edit_view_row(row, targets(), { 640, 360 }); }
    app::ShortcutTargets& targets()
    {
        // Built anew for each row, so a document opened between two rows is taken into account.
        // The member keeps the object alive for the returned reference, which the next call makes
        // invalid.
        m_targets.emplace(application->shortcut_targets());
        return *m_targets;
    }

private:
    std::optional<app::ShortcutTargets> m_targets;
};

TEST_F(EditViewMenus, DocumentRowsNeedAFocusedDocument)
{
    for (Row row : { Row::Undo, Row::Redo, Row::Find, Row::Replace }) {
        EXPECT_TRUE(app::edit_view_entry(row, true).enabled);
        EXPECT_FALSE(app::edit_view_entry(row, false).enabled);
    }
    // The zoom rows stay enabled without a document, although performing them then changes
    // nothing.
    for (Row row : { Row::FindInFiles, Row::ReplaceInFiles, Row::Library, Row::Assistant, Row::ZoomIn, Row::ResetZoom })
        EXPECT_TRUE(app::edit_view_entry(row, false).enabled);
    auto undo = app::edit_view_entry(Row::Undo, true);
    EXPECT_EQ(undo.label, "Undo");
    EXPECT_EQ(undo.icon, platform::Icon::Undo);
    ASSERT_TRUE(undo.shortcut);
    EXPECT_EQ(undo.shortcut->format(), "Ctrl+Z");
    EXPECT_EQ(app::edit_view_entry(Row::Replace, true).shortcut->format(), "Ctrl+H");
    EXPECT_EQ(app::edit_view_entry(Row::ReplaceInFiles, true).shortcut->format(), "Ctrl+Shift+H");
    EXPECT_EQ(app::edit_view_entry(Row::Library, true).label, "Library");
    EXPECT_FALSE(app::edit_view_entry(Row::ResetZoom, true).icon);
}

TEST_F(EditViewMenus, EditRowsQueueHistoryAndOpenTheSearchTools)
{
    // Without a document Undo and Redo have nothing to act on.
    perform(Row::Undo);
    // Performing a row has its own check for a document and does not depend on the menu having
    // disabled it.
    EXPECT_TRUE(application->document_steps.empty());
    auto handle = open("docx/mammoth/footnotes.docx");
    perform(Row::Undo);
    perform(Row::Redo);
    // The steps are only recorded, in the order asked; the size is asserted before they are
    // indexed.
    ASSERT_EQ(application->document_steps.size(), 2u);
    EXPECT_EQ(application->document_steps[0].command, app::CommandId::undo);
    EXPECT_EQ(application->document_steps[1].command, app::CommandId::redo);
    EXPECT_EQ(application->document_steps[0].document.lock(), handle);

    // Replace empties the replacement typed before and shows its row; Find leaves it shown.
    auto& bar = application->find_bar;
    // Leftover text, so that the empty string expected below can only come from the Replace row.
    bar.search.replacement = "typed";
    auto& commands = application->commands;
    perform(Row::Replace);
    EXPECT_TRUE(bar.open);
    EXPECT_TRUE(commands.search_focus_asked(app::command::SearchField::FindBar));
    EXPECT_FALSE(commands.search_focus_asked(app::command::SearchField::SearchPanel));
    EXPECT_EQ(bar.search.replacement, std::optional<std::string>(""));
    bar.search.replacement = "again";
    // search_focus_asked only looks, while take_search_focus removes the request. Taking it here
    // means that the request found after Find is Find's own.
    EXPECT_TRUE(commands.take_search_focus(app::command::SearchField::FindBar));
    perform(Row::Find);
    EXPECT_TRUE(commands.take_search_focus(app::command::SearchField::FindBar));
    EXPECT_EQ(bar.search.replacement, std::optional<std::string>("again"));

    // Find in Files does not ask again for a focus the Searcher's field has.
    auto& searcher = application->search_panel;
    // Starting from another tool shows that the row itself switches to the Searcher.
    application->tools.active_tool = ToolPanel::Library;
    searcher.has_focus = true;
    perform(Row::FindInFiles);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Searcher);
    EXPECT_FALSE(commands.search_focus_asked(app::command::SearchField::SearchPanel));
    // No value means no replace row, unlike the empty string below, which is a shown but empty
    // field.
    EXPECT_FALSE(searcher.search.replacement);
    // Replace in Files always asks, shows the Searcher and its replace row empty.
    searcher.search.replacement = "old";
    // has_focus is still true from above, and yet this row must ask for the focus.
    perform(Row::ReplaceInFiles);
    EXPECT_TRUE(commands.search_focus_asked(app::command::SearchField::SearchPanel));
    EXPECT_TRUE(searcher.open);
    EXPECT_EQ(searcher.search.replacement, std::optional<std::string>(""));
}

TEST_F(EditViewMenus, ViewRowsChooseToolsToggleTheAssistantAndZoomAboutTheCentre)
{
    perform(Row::Redliner);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Redliner);
    perform(Row::Library);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Library);
    // Without the focus in its field, the Searcher row does ask for it.
    application->search_panel.has_focus = false;
    perform(Row::Searcher);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Searcher);
    EXPECT_TRUE(application->commands.search_focus_asked(app::command::SearchField::SearchPanel));

    // Shown, then hidden: only showing asks for the input's focus.
    application->tools.assistant_visible = false;
    (void)application->commands.take<app::command::FocusAssistantInput>();
    perform(Row::Assistant);
    EXPECT_TRUE(application->tools.assistant_visible);
    // take_any also removes the command, so the check after hiding sees only what the second press
    // might push.
    EXPECT_TRUE(application->commands.take_any<app::command::FocusAssistantInput>());
    perform(Row::Assistant);
    EXPECT_FALSE(application->tools.assistant_visible);
    EXPECT_FALSE(application->commands.has<app::command::FocusAssistantInput>());

    // Without a document the zoom rows change nothing; with one they step by 0.1 and reset.
    perform(Row::ZoomIn);
    auto handle = open("docx/mammoth/footnotes.docx");
    perform(Row::ZoomIn);
    // The zoom belongs to the document. The ZoomIn before it was opened left no trace: 1.0 plus
    // one step is 1.1, and two steps back give 0.9. Steps of 0.1 are not exact in binary, hence
    // the float comparison.
    EXPECT_FLOAT_EQ(handle.read()->zoom, 1.1f);
    perform(Row::ZoomOut);
    perform(Row::ZoomOut);
    EXPECT_FLOAT_EQ(handle.read()->zoom, 0.9f);
    perform(Row::ResetZoom);
    EXPECT_FLOAT_EQ(handle.read()->zoom, 1.0f);
}

TEST_F(EditViewMenus, TheEditBodyDisablesDocumentRowsWithoutOneAndActsOnAClick)
{
    // Undo is the first row: without a document it does nothing.
    auto body = [&] { app::edit_menu(application->document_manager.focused().has_value(), application->shortcut_targets(), application->messages.errors, context); };
    // The body asks for the focused document each time it runs, so the same lambda serves before
    // and after the file is opened.
    click(row(0), body);
    EXPECT_TRUE(application->document_steps.empty());
    open("docx/mammoth/footnotes.docx");
    click(row(1), body);
    // Exactly one step: the click on Undo left none, and the click on Redo acted once.
    ASSERT_EQ(application->document_steps.size(), 1u);
    EXPECT_EQ(application->document_steps[0].command, app::CommandId::redo);
    // The window is at least as wide as a menu.
    EXPECT_GE(ImGui::FindWindowByName("##menu_body")->Size.x, app::MenuEntryButton::min_menu_width);
}
