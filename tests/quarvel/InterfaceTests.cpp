#include "ServiceDoubles.h"
#include "StorageTestSupport.h"

#include "platform/HeadlessToolkit.h"
#include "platform/InputQueue.h"
#include "platform/WindowCommands.h"
#include "quarvel/Application.h"
#include "quarvel/panels/StartScreen.h"
#include "quarvel/panels/ToolTabs.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "quarvel/uis/bars/MenuEntry.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

using namespace quarvel::app;
using quarvel::platform::Icon;
using quarvel::platform::Key;
using quarvel::platform::Modifiers;

// Window commands that count what the interface asked of them.
class RecordingWindowCommands final : public quarvel::platform::WindowCommands {
public:
    void request_close() override { ++closes; }
    void minimize() override { ++minimizes; }
    void maximize() override { maximized = true; }
    void restore() override { maximized = false; }
    bool is_maximized() const override { return maximized; }
    void begin_drag_move() override { ++drags; }

    int closes { 0 };
    int minimizes { 0 };
    int drags { 0 };
    bool maximized { false };
};

// The application's interface in a toolkit without a window.
class Interface : public testing::Test {
protected:
    Interface()
    {
        doubles.dialogs.use_input(input);
        application = Application::create(
            StartupContext {
                .services = doubles.services(settings.credentials),
                .settings_directory = settings.directory.string(),
                .print = [](std::string_view) {},
            },
            {});
    }
    ~Interface() override { quarvel::translations::set_current_locale("en"); }

    void frame(ImVec2 pointer = { -1, -1 }, bool down = false)
    {
        toolkit.frame(pointer, down, [&] { application->update(context); });
    }
    void click(ImVec2 pointer)
    {
        toolkit.click(pointer, [&] { application->update(context); });
    }

    static quarvel::platform::Rect rect_of(char const* name)
    {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        if (!window || !window->Active)
            return {};
        return { window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y };
    }

    quarvel::test::SettingsFixture settings;
    quarvel::test::ServiceDoubles doubles;
    quarvel::test::HeadlessToolkit toolkit;
    RecordingWindowCommands window;
    quarvel::platform::InputQueue input;
    std::unique_ptr<Application> application;
    Frame context { window, input, toolkit.fonts };
};

namespace {

// Centres of the tool tabs in a 720-point-high window: the strip's content starts 10 points
// below the 44-point bar, tabs are 32 points high with 22 points between them, and Settings
// starts 40 points above the 20-point status bar.
ImVec2 const library_tab { 21, 70 };
ImVec2 const searcher_tab { 21, 124 };
ImVec2 const settings_tab { 21, 676 };

using quarvel::platform::Rect;

}

TEST_F(Interface, PanelsAtTheStartSize)
{
    frame();
    EXPECT_EQ(rect_of("##menu_bar"), (Rect { 0, 0, 1280, 44 }));
    EXPECT_EQ(rect_of("##status_bar"), (Rect { 0, 700, 1280, 720 }));
    EXPECT_EQ(rect_of("##tool_tabs"), (Rect { 0, 44, 42, 700 }));
    EXPECT_EQ(rect_of("##tool_panel"), (Rect { 42, 44, 362, 700 }));
    EXPECT_EQ(rect_of("##assistant"), (Rect { 960, 44, 1280, 700 }));
    EXPECT_EQ(rect_of("##start_screen"), (Rect { 362, 44, 960, 700 }));
    EXPECT_EQ(rect_of("##debug_overlay"), (Rect {}));

    // The debug overlay sits above the status bar, the side panels above it.
    application->furniture.debug_overlay_open = true;
    frame();
    auto overlay = rect_of("##debug_overlay");
    EXPECT_EQ(overlay.bottom, 700);
    EXPECT_GE(overlay.height(), 20);
    EXPECT_EQ(overlay.left, 0);
    EXPECT_EQ(overlay.right, 1280);
    EXPECT_EQ(rect_of("##tool_tabs").bottom, overlay.top);
}

TEST_F(Interface, WithoutAToolOrTheAssistantOnlyTheStripIsAtTheSide)
{
    application->tools.active_tool.reset();
    application->tools.assistant_visible = false;
    frame();
    EXPECT_EQ(rect_of("##tool_panel"), (Rect {}));
    EXPECT_EQ(rect_of("##tool_panel_top"), (Rect {}));
    EXPECT_EQ(rect_of("##assistant"), (Rect {}));
    EXPECT_EQ(rect_of("##start_screen"), (Rect { 42, 44, 1280, 700 }));
}

TEST_F(Interface, TheToolPanelMovesToTheTopWhenLessThan600PointsAreLeft)
{
    // 961 - 42 - 320 = 599 beside the strip and the assistant.
    toolkit.resize(961, 720);
    frame();
    EXPECT_EQ(rect_of("##tool_panel"), (Rect {}));
    EXPECT_EQ(rect_of("##tool_panel_top"), (Rect { 42, 44, 641, 244 }));
    EXPECT_EQ(rect_of("##start_screen"), (Rect { 42, 244, 641, 700 }));
    toolkit.resize(962, 720);
    frame();
    EXPECT_EQ(rect_of("##tool_panel_top"), (Rect {}));
    EXPECT_EQ(rect_of("##tool_panel"), (Rect { 42, 44, 362, 700 }));
}

TEST_F(Interface, TheNarrowToolPanelTakesAtMostHalfTheContentArea)
{
    // 300 - 44 - 20 = 236 points between the bars: the panel takes at most 118.
    toolkit.resize(500, 300);
    frame();
    auto top = rect_of("##tool_panel_top");
    EXPECT_EQ(top.top, 44);
    EXPECT_EQ(top.height(), 118);
    EXPECT_EQ(rect_of("##start_screen").height(), 118);
}

TEST_F(Interface, TheAssistantIsDraggedNoNarrowerThan96Points)
{
    frame();
    // Grab its inner edge and drag it far to the right.
    frame({ 961, 300 }, false);
    frame({ 961, 300 }, true);
    frame({ 1270, 300 }, true);
    frame({ 1270, 300 }, false);
    frame();
    EXPECT_EQ(rect_of("##assistant"), (Rect { 1184, 44, 1280, 700 }));
}

TEST_F(Interface, TheStatusBarShowsTheLatestError)
{
    frame();
    // The panel's content region, a child window of the panel.
    ImGuiWindow* bar = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (window->ParentWindow && std::string_view(window->ParentWindow->Name) == "##status_bar")
            bar = window;
    }
    ASSERT_TRUE(bar);
    int const empty = bar->DrawList->VtxBuffer.Size;
    application->messages.errors = { "ERROR: a much longer first entry", "ERROR: second" };
    frame();
    // Four corners for each visible glyph of the last entry only.
    std::string_view const last = "ERROR: second";
    EXPECT_EQ(bar->DrawList->VtxBuffer.Size - empty, 4 * int(last.size() - std::count(last.begin(), last.end(), ' ')));
}

TEST_F(Interface, ClickingTheChosenTabHidesThePanelAndAgainShowsIt)
{
    frame();
    click(library_tab);
    EXPECT_EQ(application->tools.active_tool, std::nullopt);
    EXPECT_EQ(rect_of("##tool_panel"), (quarvel::platform::Rect {}));
    EXPECT_EQ(rect_of("##start_screen").left, 42);
    click(library_tab);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Library);
    click(searcher_tab);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Searcher);
    click(settings_tab);
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Settings);
}

TEST_F(Interface, ToolShortcutsChooseButNeverHide)
{
    application->tools.active_tool.reset();
    input.push_key_press(Key::F, Modifiers::from_glfw(0x0001 | 0x0002));
    frame();
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Searcher);
    input.clear();
    input.push_key_press(Key::G, Modifiers::from_glfw(0x0001 | 0x0002));
    frame();
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Redliner);
    input.clear();
    // The plain Ctrl+L is no tool shortcut, and choosing the chosen tool keeps it.
    input.push_key_press(Key::L, Modifiers::from_glfw(0x0002));
    frame();
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Redliner);
    input.clear();
    input.push_key_press(Key::G, Modifiers::from_glfw(0x0001 | 0x0002));
    frame();
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Redliner);
}

TEST_F(Interface, FileMenuExitClosesTheWindow)
{
    frame();
    click({ 65, 22 });
    auto menu = rect_of("##Menu_00");
    ASSERT_GT(menu.height(), 0) << "the File menu did not open";
    EXPECT_GE(menu.top, 44);
    EXPECT_GE(menu.width(), MenuEntryButton::min_menu_width);
    // Exit is the last row.
    click({ menu.left + 40, menu.bottom - ImGui::GetStyle().WindowPadding.y - 6 });
    EXPECT_EQ(window.closes, 1);
    EXPECT_EQ(rect_of("##Menu_00"), (quarvel::platform::Rect {}));
}

TEST_F(Interface, OpenRecentShowsOnlyWithRecentEntries)
{
    frame();
    click({ 65, 22 });
    float without = rect_of("##Menu_00").height();
    application->storage.files = { "/a.docx" };
    frame({ 65, 22 });
    frame({ 65, 22 });
    float with = rect_of("##Menu_00").height();
    EXPECT_NEAR(with - without, MenuEntryButton::layout({ .label = "x" }, toolkit.fonts, 0).height + ImGui::GetStyle().ItemSpacing.y, 1.0);
}

TEST_F(Interface, WindowButtonsAndDragArea)
{
    frame();
    // Minimise, maximise and close sit in the 142 points at the right end of the bar.
    click({ 1280 - 142 + 23, 22 });
    EXPECT_EQ(window.minimizes, 1);
    click({ 1280 - 142 + 70, 22 });
    EXPECT_TRUE(window.maximized);
    click({ 1280 - 142 + 70, 22 });
    EXPECT_FALSE(window.maximized);
    click({ 1280 - 20, 22 });
    EXPECT_EQ(window.closes, 1);

    // A double click on the empty bar maximises, a second restores.
    auto double_click = [&] {
        frame({ 700, 22 }, false);
        frame({ 700, 22 }, true);
        frame({ 700, 22 }, false);
        frame({ 700, 22 }, true);
        frame({ 700, 22 }, false);
    };
    double_click();
    EXPECT_TRUE(window.maximized);
    toolkit.frame({ 700, 22 }, false, [] {}); // let the double-click time pass
    for (int index = 0; index < 30; ++index)
        frame({ 700, 22 }, false);
    double_click();
    EXPECT_FALSE(window.maximized);

    // Dragging it moves the window.
    frame({ 700, 22 }, true);
    frame({ 760, 30 }, true);
    frame({ 760, 30 }, false);
    EXPECT_GE(window.drags, 1);
}

TEST(ToolTabs, ClickTogglesTheChosenTool)
{
    EXPECT_EQ(ToolTabs::after_click(ToolPanel::Library, ToolPanel::Library), std::nullopt);
    EXPECT_EQ(ToolTabs::after_click(std::nullopt, ToolPanel::Library), ToolPanel::Library);
    EXPECT_EQ(ToolTabs::after_click(ToolPanel::Library, ToolPanel::Settings), ToolPanel::Settings);
    EXPECT_EQ(tool_panel_byte(std::nullopt), 4);
    EXPECT_EQ(tool_panel_byte(ToolPanel::Redliner), 2);
    EXPECT_EQ(tool_panel_from_byte(3), ToolPanel::Settings);
    EXPECT_EQ(tool_panel_from_byte(4), std::nullopt);
}

TEST(ToolTabs, TabsAndTooltips)
{
    auto const& tabs = ToolTabs::tabs();
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0].tool, ToolPanel::Library);
    EXPECT_EQ(tabs[0].icon, Icon::Library);
    EXPECT_EQ(tabs[3].tool, ToolPanel::Settings);
    EXPECT_EQ(ToolTabs::tooltip(tabs[0]), "Library (Ctrl+Shift+L)");
    EXPECT_EQ(ToolTabs::tooltip(tabs[1]), "Search (Ctrl+Shift+F)");
    EXPECT_EQ(ToolTabs::tooltip(tabs[2]), "Redline (Ctrl+Shift+G)");
    EXPECT_EQ(ToolTabs::tooltip(tabs[3]), "Settings (Ctrl+Shift+J)");
    quarvel::translations::set_current_locale("de");
    EXPECT_NE(ToolTabs::tooltip(tabs[3]), "Settings (Ctrl+Shift+J)");
    EXPECT_TRUE(ToolTabs::tooltip(tabs[3]).ends_with(" (Ctrl+Shift+J)"));
    quarvel::translations::set_current_locale("en");
}

TEST(StartScreen, TextsAndPlacement)
{
    EXPECT_EQ(StartScreen::top_space(720), 202.0f);
    EXPECT_EQ(StartScreen::top_space(721), 202.40625f);
    EXPECT_EQ(StartScreen::top_space(215), 0.0f);
    EXPECT_EQ(StartScreen::version_line(), "Quarvel v" QUARVEL_PROJECT_VERSION);
    EXPECT_EQ(StartScreen::open_folder_line(), "Open Folder: Ctrl+Shift+O");
    EXPECT_EQ(StartScreen::open_matter_line(), "Open Matter: Ctrl+Shift+M");
    EXPECT_EQ(StartScreen::open_document_line(), "Open Document: Ctrl+O");
    // Every line in the interface's language, the matter's too.
    quarvel::translations::set_current_locale("ru");
    EXPECT_EQ(StartScreen::open_matter_line(), "Открыть дело: Ctrl+Shift+M");
    EXPECT_EQ(StartScreen::open_folder_line(), "Открыть папку: Ctrl+Shift+O");
    quarvel::translations::set_current_locale("vi");
    EXPECT_EQ(StartScreen::open_matter_line(), "Mở hồ sơ vụ việc: Ctrl+Shift+M");
    quarvel::translations::set_current_locale("en");
}

TEST(MenuEntry, LabelsLineUpAndShortcutsSitAtTheRight)
{
    quarvel::test::HeadlessToolkit toolkit;
    MenuEntry with_icon { .label = "Open", .icon = Icon::FileOpen };
    MenuEntry without_icon { .label = "Open Recent" };
    auto a = MenuEntryButton::layout(with_icon, toolkit.fonts, 0);
    auto b = MenuEntryButton::layout(without_icon, toolkit.fonts, 0);
    EXPECT_GT(a.label_x, 0);
    EXPECT_EQ(a.label_x, b.label_x);
    EXPECT_EQ(a.height, b.height);

    MenuEntry with_shortcut { .label = "Save", .shortcut = quarvel::platform::KeyboardShortcut { Modifiers::command(), Key::S } };
    auto natural = MenuEntryButton::layout(with_shortcut, toolkit.fonts, 0);
    auto wide = MenuEntryButton::layout(with_shortcut, toolkit.fonts, 300);
    float shortcut_width = natural.width - natural.shortcut_x;
    EXPECT_GT(shortcut_width, 0);
    EXPECT_EQ(wide.width, 300);
    EXPECT_EQ(wide.shortcut_x, 300 - shortcut_width);

    MenuEntry ellipsis { .label = "Save As", .ellipsis = true };
    MenuEntry plain { .label = "Save As" };
    EXPECT_GT(MenuEntryButton::layout(ellipsis, toolkit.fonts, 0).width, MenuEntryButton::layout(plain, toolkit.fonts, 0).width);
}

TEST(MenuEntry, DisabledRowsNeverActivate)
{
    quarvel::test::HeadlessToolkit toolkit;
    for (bool enabled : { true, false }) {
        int activations = 0;
        auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("menu", nullptr, ImGuiWindowFlags_NoDecoration);
            if (menu_entry({ .label = "Row", .enabled = enabled }, toolkit.fonts))
                ++activations;
            ImGui::End();
        };
        toolkit.click({ 30, 18 }, draw);
        EXPECT_EQ(activations, enabled ? 1 : 0) << enabled;
    }
}
