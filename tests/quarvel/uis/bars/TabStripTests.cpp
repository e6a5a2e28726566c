#include "../../application/FrameTestSupport.h"

#include "platform/Icon.h"
#include "platform/ScrollAnimation.h"
#include "quarvel/Palette.h"
#include "quarvel/application/CaretCommands.h"
#include "quarvel/annotator/LockedOverlay.h"
#include "quarvel/uis/bars/TabMenu.h"
#include "quarvel/uis/bars/TabStrip.h"
#include "support/TestSupport.h"

#include <algorithm>

using namespace quarvel;
using namespace quarvel::app;
using document::DocumentHandle;
using Answer = quarvel::test::ScriptedDialogs::Answer;

class Tabs : public quarvel::test::FrameFixture {
protected:
    Tabs()
        : FrameFixture(quarvel::test::FixtureDialogs::Scripted)
    {
    }

    // A blank document named `name` opened in the active pane with the focus.
    DocumentHandle open(std::string name, bool pinned = false)
    {
        auto record = document::OpenDocument::blank();
        record.file_name = std::move(name);
        auto handle = DocumentHandle::make(std::move(record));
        application->document_views.of(handle).pinned = pinned;
        application->document_manager.open_or_focus(handle);
        return handle;
    }

    void edit(DocumentHandle const& handle)
    {
        application->editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "abc" }));
        application->editor.drain();
        ASSERT_TRUE(handle.read()->has_unsaved_changes());
    }

    // The file names of every tab, pane by pane.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto const& handle : application->document_manager.documents())
            out.push_back(handle.read()->file_name);
        return out;
    }

    bool focused(DocumentHandle const& handle) const
    {
        auto now = application->document_manager.focused();
        return now && *now == handle;
    }

    // Answers the question waiting, as the next frame would.
    void answer(Answer given)
    {
        scripted.script.push_back(std::move(given));
        scripted.draw();
    }

    // One headless frame drawing pane 0's tab bar in a window of its own.
    TabStripPass draw_strip(ImVec2 pointer = { -1, -1 }, bool down = false, size_t pane = 0)
    {
        TabStripPass pass;
        toolkit.frame(pointer, down, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1280, 60));
            ImGui::Begin("strip", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 4);
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 0));
            auto const word = note_icon_text(Palette::accent);
            auto const pdf = note_icon_text(Palette::red);
            pass = tab_strip(application->tab_targets(), context, pane, pdf, word);
            ImGui::PopStyleVar(2);
            ImGui::End();
        });
        return pass;
    }

    void click_at(rendering::Rect const& area)
    {
        ImVec2 const centre((area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2);
        draw_strip(centre, false);
        draw_strip(centre, true);
        draw_strip(centre, false);
    }
};

namespace {

std::vector<TabAction> actions(std::vector<TabMenuRow> const& rows, bool enabled_only = false)
{
    std::vector<TabAction> out;
    for (auto const& row : rows) {
        if (!enabled_only || row.enabled)
            out.push_back(row.action);
    }
    return out;
}

}

TEST(TabIcons, HalfOpacityGlyphs)
{
    auto note = note_icon_text(platform::opaque(0xE81123));
    EXPECT_EQ(note.size, 12);
    EXPECT_EQ(note.family, "ui");
    EXPECT_EQ(note.text, platform::icon_text(platform::Icon::Note));
    // Each channel and the alpha halved, rounded half up: 0x11 gives 9.
    EXPECT_EQ(note.color, (stdx::Color { 116, 9, 18, 128 }));
    // The given alpha is ignored.
    EXPECT_EQ(note_icon_text(stdx::Color { 0x37, 0x94, 0xFF, 0 }).color, (stdx::Color { 28, 74, 128, 128 }));
    auto lock = annotator::lock_icon_text(platform::opaque(0x3794FF));
    EXPECT_EQ(lock.text, platform::icon_text(platform::Icon::Lock));
    EXPECT_EQ(platform::icon_code_point(platform::Icon::Lock), U'\uE897');
    EXPECT_EQ(lock.size, 12);
    EXPECT_EQ(lock.color, (stdx::Color { 28, 74, 128, 128 }));
}

TEST_F(Tabs, TheIconFollowsTheKindNotTheName)
{
    struct Case {
        char const* name;
        bool is_pdf;
        bool pdf_icon;
    };
    Case const cases[] = {
        { "report.pdf", false, false },
        { "reportpdf", false, false },
        { "REPORT.PDF", true, true },
        { "scan", true, true },
        { "brief.docx", false, false },
    };
    for (auto const& c : cases) {
        auto record = document::OpenDocument::blank();
        record.file_name = c.name;
        record.is_pdf = c.is_pdf;
        EXPECT_EQ(shows_pdf_icon(record), c.pdf_icon) << c.name;
    }
}

TEST_F(Tabs, TheNameTurnsGoldAfterAnEditAndBackAfterUndo)
{
    auto handle = open("brief.docx");
    EXPECT_FALSE(tab_name(*handle.read(), true).modified);
    edit(handle);
    auto name = tab_name(*handle.read(), true);
    EXPECT_TRUE(name.modified);
    EXPECT_EQ(name.text, "brief.docx");
    run_caret_command(*handle.write(), CaretCommand::Undo);
    EXPECT_FALSE(tab_name(*handle.read(), true).modified);
    // The comparison's generated documents are slanted.
    auto generated = document::OpenDocument::blank();
    generated.generated = true;
    EXPECT_TRUE(tab_name(generated, false).italics);
}

TEST_F(Tabs, ClicksAreActedOnAfterThePass)
{
    auto first = open("first.docx");
    auto second = open("second.docx");
    auto pinned = open("pinned.docx", true);
    ASSERT_TRUE(focused(pinned));
    auto pass = draw_strip();
    ASSERT_EQ(pass.tabs.size(), 3u);
    ASSERT_TRUE(pass.add_button);
    EXPECT_LT(pass.tabs[0].label.max_x, pass.tabs[1].label.min_x);

    // The focused tab's label: nothing changes.
    click_at(pass.tabs[2].label);
    EXPECT_FALSE(application->commands.focus_asked(pinned));
    EXPECT_TRUE(focused(pinned));
    // Another tab takes the focus in the pass of the click, before its pane is drawn.
    click_at(pass.tabs[0].label);
    EXPECT_TRUE(focused(first));
    EXPECT_TRUE(application->document_manager.is_shown(first));
    EXPECT_FALSE(application->document_manager.is_shown(pinned));
    frame();
    EXPECT_TRUE(focused(first));

    // The pinned tab's button unpins and leaves it open.
    TabStripPass collected;
    collected.close_request = pinned;
    apply_tab_clicks(application->tab_targets(), collected);
    EXPECT_FALSE(application->document_views.of(pinned).pinned);
    EXPECT_EQ(names(), (std::vector<std::string> { "first.docx", "second.docx", "pinned.docx" }));
    // The close button of an unpinned, unedited tab closes it; the previous document takes
    // the focus.
    application->document_manager.focus(second);
    collected.close_request = second;
    apply_tab_clicks(application->tab_targets(), collected);
    EXPECT_EQ(names(), (std::vector<std::string> { "first.docx", "pinned.docx" }));
    EXPECT_TRUE(focused(first));
    EXPECT_TRUE(scripted.asked.empty());
}

TEST_F(Tabs, PlusOpensADocumentInNoFolderAndAMissingPaneDrawsNothing)
{
    open("first.docx");
    auto pass = draw_strip();
    ASSERT_TRUE(pass.add_button);
    click_at(*pass.add_button);
    ASSERT_EQ(application->document_manager.documents().size(), 2u);
    EXPECT_FALSE(application->document_manager.documents().back().read()->path);

    auto beyond = draw_strip({ -1, -1 }, false, 5);
    EXPECT_TRUE(beyond.tabs.empty());
    EXPECT_FALSE(beyond.add_button);
}

TEST_F(Tabs, MenuRows)
{
    auto word = open("brief.docx");
    using A = TabAction;
    // One document, the last tab: no Move Right; the redlining rows wait for the other side.
    EXPECT_EQ(actions(tab_menu_rows(application->tab_targets(), word), true), (std::vector<A> { A::Pin, A::Close, A::CloseOthers, A::CloseToTheRight, A::CloseAll, A::Separator, A::SetAsOriginal, A::SetAsModified }));
    EXPECT_EQ(std::ranges::count(actions(tab_menu_rows(application->tab_targets(), word)), A::MoveRight), 0);
    auto record = document::OpenDocument::blank();
    record.file_name = "scan.pdf";
    record.is_pdf = true;
    auto pdf = DocumentHandle::make(std::move(record));
    application->document_views.of(pdf).pinned = true;
    application->document_manager.open_or_focus(pdf);
    // A PDF has no role rows; the last tab has no Move Right, the one before it has it enabled.
    EXPECT_EQ(actions(tab_menu_rows(application->tab_targets(), pdf)), (std::vector<A> { A::Unpin, A::Close, A::CloseOthers, A::CloseToTheRight, A::CloseAll }));
    EXPECT_EQ(actions(tab_menu_rows(application->tab_targets(), pdf), true).size(), 5u);
    EXPECT_EQ(actions(tab_menu_rows(application->tab_targets(), word), true),
        (std::vector<A> { A::Pin, A::MoveRight, A::Close, A::CloseOthers, A::CloseToTheRight, A::CloseAll, A::Separator, A::SetAsOriginal, A::SetAsModified }));

    // Redline as Original waits until some document is the modified side.
    run_tab_action(application->tab_targets(), word, A::SetAsModified);
    EXPECT_EQ(actions(document_role_rows(application->tab_targets()), true), (std::vector<A> { A::Separator, A::SetAsOriginal, A::RedlineAsOriginal, A::SetAsModified }));
    run_tab_action(application->tab_targets(), word, A::Pin);
    EXPECT_TRUE(application->document_views.of(word).pinned);
}

TEST_F(Tabs, RedliningOpensTheRedlineWithTheFocus)
{
    auto original = open("original.docx");
    auto modified = open("modified.docx");
    run_tab_action(application->tab_targets(), original, TabAction::SetAsOriginal);
    run_tab_action(application->tab_targets(), modified, TabAction::RedlineAsModified);
    ASSERT_EQ(application->original, original);
    ASSERT_EQ(application->modified, modified);
    auto names_now = names();
    ASSERT_EQ(names_now.size(), 3u);
    EXPECT_EQ(names_now.back(), "redline.modified.docx");
    frame();
    EXPECT_EQ(application->document_manager.focused()->read()->file_name, "redline.modified.docx");
}

TEST_F(Tabs, CloseOthersLeavesPinnedTabsAskingForTheFocus)
{
    auto a = open("a.docx");
    auto pinned = open("pinned.docx", true);
    auto c = open("c.docx");
    close_other_tabs(application->tab_targets(), a);
    EXPECT_EQ(names(), (std::vector<std::string> { "a.docx", "pinned.docx" }));
    EXPECT_TRUE(focused(a));
    EXPECT_TRUE(application->commands.focus_asked(pinned));
    frame();
    EXPECT_TRUE(focused(pinned));
    (void)c;
}

TEST_F(Tabs, CloseToTheRightClosesPinnedTabsToo)
{
    auto a = open("a.docx");
    open("b.docx", true);
    open("c.docx");
    application->document_manager.move_right(a);
    // Panes: [b, c] [a]: to the right of b are c and a.
    auto b = application->document_manager.documents().front();
    ASSERT_EQ(b.read()->file_name, "b.docx");
    close_tabs_to_the_right(application->tab_targets(), b);
    EXPECT_EQ(names(), (std::vector<std::string> { "b.docx" }));
    EXPECT_TRUE(focused(b));
}

TEST_F(Tabs, CloseAllLeavesOnlyThePinnedTabs)
{
    auto a = open("a.docx");
    open("pinned.docx", true);
    open("c.docx");
    close_all_tabs(application->tab_targets(), a);
    EXPECT_EQ(names(), (std::vector<std::string> { "pinned.docx" }));
    auto only = application->document_manager.documents().front();
    run_tab_action(application->tab_targets(), only, TabAction::Unpin);
    close_all_tabs(application->tab_targets(), only);
    EXPECT_TRUE(names().empty());
}

TEST_F(Tabs, ClosingUnsavedEditsAsksFirst)
{
    struct Case {
        char const* name;
        std::function<void(TabTargets const&, DocumentHandle const&)> close;
    };
    Case const cases[] = {
        { "button", [](TabTargets const& tabs, DocumentHandle const& h) {
             TabStripPass pass;
             pass.close_request = h;
             apply_tab_clicks(tabs, pass);
         } },
        { "Close", [](TabTargets const& tabs, DocumentHandle const& h) { run_tab_action(tabs, h, TabAction::Close); } },
        { "Close Others", [](TabTargets const& tabs, DocumentHandle const& h) { run_tab_action(tabs, tabs.documents.documents().front() == h ? tabs.documents.documents().back() : tabs.documents.documents().front(), TabAction::CloseOthers); } },
        { "Close to the Right", [](TabTargets const& tabs, DocumentHandle const&) { run_tab_action(tabs, tabs.documents.documents().front(), TabAction::CloseToTheRight); } },
        { "Close All", [](TabTargets const& tabs, DocumentHandle const& h) { run_tab_action(tabs, h, TabAction::CloseAll); } },
    };
    for (auto const& c : cases) {
        application->document_manager.close_folder();
        scripted.asked.clear();
        open("kept.docx");
        auto edited = open("edited.docx");
        edit(edited);

        // Cancel keeps everything.
        c.close(application->tab_targets(), edited);
        ASSERT_EQ(scripted.asked.size(), 1u) << c.name;
        EXPECT_EQ(scripted.asked[0].kind, "choose") << c.name;
        EXPECT_EQ(scripted.asked[0].text, "Close") << c.name;
        answer(size_t(2));
        EXPECT_EQ(names().size(), 2u) << c.name;

        // Don't Save closes it, edits and all.
        c.close(application->tab_targets(), edited);
        answer(size_t(1));
        auto left = names();
        EXPECT_EQ(std::count(left.begin(), left.end(), "edited.docx"), 0) << c.name;
    }
}

TEST_F(Tabs, SaveClosesOnceSavedAndLibraryDocumentsAreNotAsked)
{
    quarvel::test::TemporaryDirectory folder { "quarvel-tabs" };
    auto path = folder.path() / "edited.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), path);
    // The corpus is read-only; the copy is the user's own file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto handle = application->open_focused(load(path.string()));
    frame();
    edit(handle);
    auto before = quarvel::test::read_text(path);
    close_tab(application->tab_targets(), handle);
    answer(size_t(0));
    frame();
    frame();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(quarvel::test::read_text(path) != before) << "the edit was not saved";

    // A document the library keeps open loses nothing when its tab closes: no question.
    application->open_folder(folder.path().string());
    frame();
    auto& manager = application->document_manager;
    ASSERT_EQ(manager.library.root.path, folder.path().string());
    auto library_document = manager.add_loaded(load(path.string()));
    ASSERT_TRUE(manager.library_holds(library_document));
    manager.open_or_focus(library_document);
    edit(library_document);
    scripted.asked.clear();
    close_tab(application->tab_targets(), library_document);
    EXPECT_TRUE(scripted.asked.empty());
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(library_document.read()->has_unsaved_changes());
}

TEST_F(Tabs, EachPaneScrollsItsOwnStrip)
{
    auto& manager = application->document_manager;
    for (int i = 0; i < 30; ++i)
        open("agreement " + std::to_string(i) + ".docx");
    manager.panes.emplace_back();
    for (int i = 0; i < 2; ++i) {
        auto record = document::OpenDocument::blank();
        record.file_name = "short " + std::to_string(i) + ".docx";
        manager.add_loaded(std::move(record));
    }
    auto strip_of = [](size_t pane) {
        std::string const name = "pane " + std::to_string(pane) + "/tab-bar-scroller-" + std::to_string(pane);
        for (ImGuiWindow* window : GImGui->Windows) {
            if (std::string_view(window->Name).starts_with(name))
                return window;
        }
        return static_cast<ImGuiWindow*>(nullptr);
    };
    auto draw = [&] {
        toolkit.frame({ -1, -1 }, false, [&] {
            for (size_t pane = 0; pane < 2; ++pane) {
                std::string const name = "pane " + std::to_string(pane);
                ImGui::SetNextWindowPos(ImVec2(float(pane) * 400, 0));
                ImGui::SetNextWindowSize(ImVec2(400, 100));
                ImGui::Begin(name.c_str(), nullptr, ImGuiWindowFlags_NoDecoration);
                tab_bar_scroller_scope(application->tab_targets(), context, pane);
                ImGui::End();
            }
        });
    };
    float const scrollbar = GImGui->Style.ScrollbarSize;
    draw();
    draw();
    draw();
    // The focused tab was revealed; the canvas would clear its redraw mark.
    for (auto const& handle : manager.documents())
        handle.write()->needs_redraw = false;
    ImGuiWindow* many = strip_of(0);
    ImGuiWindow* few = strip_of(1);
    ASSERT_TRUE(many && few);
    // More tabs than fit: the thin bar and room to scroll; two tabs: neither.
    EXPECT_TRUE(many->ScrollbarX);
    EXPECT_GT(many->ScrollMax.x, 0);
    EXPECT_GT(many->Scroll.x, 0) << "the focused last tab was not revealed";
    EXPECT_EQ(GImGui->Style.ScrollbarSize, scrollbar) << "the strip's style leaked";
    EXPECT_FALSE(few->ScrollbarX);
    EXPECT_EQ(few->ScrollMax.x, 0);
    // Scrolling one strip leaves the other where it was.
    ImGui::SetScrollX(many, 200);
    draw();
    draw();
    EXPECT_EQ(many->Scroll.x, 200);
    EXPECT_EQ(few->Scroll.x, 0);
}

// The strip glides to the tab its pane shows: frame by frame its offset passes between where
// it stood and the tab, one way only, and comes to rest with the tab in view; back to the
// first tab the same way.
TEST_F(Tabs, TheStripGlidesToTheTabItShows)
{
    auto& manager = application->document_manager;
    std::vector<DocumentHandle> tabs;
    for (int i = 0; i < 30; ++i)
        tabs.push_back(open("agreement " + std::to_string(i) + ".docx"));
    ImGuiWindow* strip = nullptr;
    auto draw = [&] {
        toolkit.frame({ -1, -1 }, false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 100));
            ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
            tab_bar_scroller_scope(application->tab_targets(), context, 0);
            ImGui::End();
        });
        for (ImGuiWindow* window : GImGui->Windows) {
            if (std::string_view(window->Name).starts_with("pane/tab-bar-scroller-0"))
                strip = window;
        }
        for (auto const& handle : manager.documents())
            handle.write()->needs_redraw = false;
        return strip ? strip->Scroll.x : -1.0f;
    };
    // The time a glide may take, in the toolkit's frames, and a few more.
    int const frames = int(platform::ScrollAnimation::longest_seconds * 60) + 4;
    auto glide = [&](float from) {
        std::vector<float> offsets { from };
        for (int i = 0; i < frames; ++i)
            offsets.push_back(draw());
        return offsets;
    };
    auto steps_between = [](std::vector<float> const& offsets) {
        float const first = offsets.front();
        float const last = offsets.back();
        int between = 0;
        for (float offset : offsets)
            between += (offset - first) * (last - offset) > 0 ? 1 : 0;
        return between;
    };

    auto out = glide(0);
    ASSERT_TRUE(strip);
    ASSERT_GT(strip->ScrollMax.x, 200) << "the tabs fit: nothing to scroll";
    // At rest with the last tab at the strip's right: only the "+" button after it is out
    // of view.
    EXPECT_EQ(out.back(), out[out.size() - 3]) << "still moving";
    EXPECT_GT(out.back(), strip->ScrollMax.x - 40) << "the last tab was not brought into view";
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end())) << "the offset went back on its way";
    EXPECT_GE(steps_between(out), 5) << "the strip jumped instead of gliding";

    manager.focus(tabs.front());
    auto back = glide(out.back());
    EXPECT_EQ(back.back(), 0) << "the first tab was not brought into view";
    EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend())) << "the offset went back on its way";
    EXPECT_GE(steps_between(back), 5) << "the strip jumped instead of gliding";
}

// A strip drawn again after frames without it (a pane closed beside it, then one added
// again) comes back to the tab its pane shows, whatever offset it had when it was last drawn.
TEST_F(Tabs, AStripDrawnAgainComesBackToTheTabItShows)
{
    auto& manager = application->document_manager;
    std::vector<DocumentHandle> tabs;
    for (int i = 0; i < 30; ++i)
        tabs.push_back(open("agreement " + std::to_string(i) + ".docx"));
    manager.focus(tabs[1]);
    ImGuiWindow* strip = nullptr;
    auto draw = [&](bool shown) {
        toolkit.frame({ -1, -1 }, false, [&] {
            if (!shown)
                return;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 100));
            ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
            tab_bar_scroller_scope(application->tab_targets(), context, 0);
            ImGui::End();
        });
        for (ImGuiWindow* window : GImGui->Windows) {
            if (std::string_view(window->Name).starts_with("pane/tab-bar-scroller-0"))
                strip = window;
        }
        for (auto const& handle : manager.documents())
            handle.write()->needs_redraw = false;
    };
    for (int i = 0; i < 30; ++i)
        draw(true);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->Scroll.x, 0) << "the second tab shows at the start";
    // Scrolled to the far end by hand, then not drawn for a while.
    ImGui::SetScrollX(strip, strip->ScrollMax.x);
    draw(true);
    ASSERT_GT(strip->Scroll.x, 1000);
    for (int i = 0; i < 3; ++i)
        draw(false);
    for (int i = 0; i < 30; ++i)
        draw(true);
    // The second tab at the strip's left edge: only the first is out of view.
    EXPECT_LT(strip->Scroll.x, 200) << "the strip came back where it was, away from its tab";
}

TEST_F(Tabs, CtrlF4AsksBeforeClosingUnsavedEdits)
{
    open("kept.docx");
    auto edited = open("edited.docx");
    edit(edited);
    input.push_key_press(platform::Key::F4, platform::Modifiers::ctrl());
    frame();
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].text, "Close");
    answer(size_t(2));
    EXPECT_EQ(names().size(), 2u);

    // Without edits it closes at once.
    run_caret_command(*edited.write(), CaretCommand::Undo);
    application->editor.drain();
    ASSERT_FALSE(edited.read()->has_unsaved_changes());
    input.push_key_press(platform::Key::F4, platform::Modifiers::ctrl());
    frame();
    EXPECT_EQ(names(), (std::vector<std::string> { "kept.docx" }));
    EXPECT_EQ(scripted.asked.size(), 1u);
}
