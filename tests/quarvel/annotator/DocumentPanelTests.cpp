#include "AnnotatorFixture.h"

#include "document/DefinedTerms.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "platform/HeadlessToolkit.h"
#include "quarvel/annotator/Annotations.h"
#include "quarvel/annotator/DocumentPanel.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::annotator {

using cursor::test::body_at;
using cursor::test::make_document;
using test::laid_out;
using test::paragraphs_xml;

TEST(ScrollToCaret, ACaretInViewDoesNotScroll)
{
    Rect view { 0, 100, 800, 700 };
    float offset[2] { 5, 50 };
    EXPECT_FALSE(scroll_to_caret(view, Rect { 10, 131, 10, 150 }, ScrollMode::Follow, offset));
    EXPECT_FALSE(scroll_to_caret(view, Rect { 10, 680, 10, 700 }, ScrollMode::Reveal, offset));
    EXPECT_EQ(offset[0], 5);
    EXPECT_EQ(offset[1], 50);
}

TEST(ScrollToCaret, ModesAndSides)
{
    Rect view { 0, 100, 800, 700 };
    struct Case {
        Rect caret;
        ScrollMode mode;
        float x;
        float y;
    };
    // top30 = 130: a revealed caret's bottom lands a quarter down from there (130 + 142.5).
    std::vector<Case> const cases {
        { { 10, 1000, 10, 1020 }, ScrollMode::Reveal, 0, 1000 - 272.5f + 20 },
        { { 10, 1000, 10, 1020 }, ScrollMode::Follow, 0, (1020 - 700) + 20 + 12 },
        { { 10, 110, 10, 125 }, ScrollMode::Follow, 0, -((130 - 110) + 15 + 12) },
        { { 900, 300, 900, 320 }, ScrollMode::Follow, (900 - 800) + 52, 0 },
        { { -20, 1000, -20, 1020 }, ScrollMode::Follow, -(20 + 52), (1020 - 700) + 20 + 12 },
    };
    for (auto const& c : cases) {
        float offset[2] { 0, 0 };
        EXPECT_TRUE(scroll_to_caret(view, c.caret, c.mode, offset));
        EXPECT_FLOAT_EQ(offset[0], c.x);
        EXPECT_FLOAT_EQ(offset[1], c.y);
    }
}

// A canvas that no edit changed (the whole layout after the first pages, a redline's) is
// counted in the frame it comes, however soon after the last count.
TEST(DocumentPanel, StatisticsOfACanvasNoEditChangedAreCountedAtOnce)
{
    auto record = laid_out(make_document(paragraphs_xml(2)));
    auto built = record.canvas.laid_out_at();
    auto first = refresh_statistics(record, built);
    ASSERT_TRUE(record.statistics.has_value());
    EXPECT_TRUE(first.counted);
    auto words = record.statistics->words;
    EXPECT_GT(words, 0u);
    // The same canvas again is not counted again.
    EXPECT_FALSE(refresh_statistics(record, built).counted);
    record.statistics->words = 1;
    record.statistics->canvas_stamp = built - std::chrono::milliseconds(100);
    auto again = refresh_statistics(record, built);
    EXPECT_TRUE(again.counted);
    EXPECT_FALSE(again.due);
    EXPECT_EQ(record.statistics->words, words);
}

// Typing is counted once the canvas has stood still for more than 2 s, and the refresh says
// when that is due; a paste after a quiet spell is counted at once.
TEST(DocumentPanel, StatisticsWaitForTypingToStopAndSayWhen)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto record = laid_out(make_document(paragraphs_xml(1)), "fixture.docx", &context);
    refresh_statistics(record, record.canvas.laid_out_at());
    ASSERT_TRUE(record.statistics.has_value());
    auto const before = record.statistics->words;
    record.statistics->canvas_stamp -= std::chrono::seconds(10);

    document::Editor editor;
    auto relaid = [&](document::EditSource source, std::string text) {
        record.cursor = body_at({ 0 }, 0);
        ASSERT_EQ(document::apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret({}), cursor::EditOp(cursor::edit::InsertText { std::move(text) })), source),
            document::ApplyOutcome::Applied);
        for (int frame = 0; frame < 4 && record.layout->edit_summary; ++frame)
            rendering::LayoutPackage::update(context, *record.layout, record.docx, record.canvas, 1.0f, 1.0f);
        ASSERT_FALSE(record.layout->edit_summary);
    };
    relaid(document::EditSource::Typing, "one ");
    auto const built = record.canvas.laid_out_at();
    auto waiting = refresh_statistics(record, built);
    EXPECT_FALSE(waiting.counted);
    EXPECT_EQ(record.statistics->words, before) << "typing is counted once it stops";
    ASSERT_TRUE(waiting.due.has_value());
    EXPECT_GT(*waiting.due - built, std::chrono::seconds(2));
    EXPECT_LT(*waiting.due - built, std::chrono::milliseconds(2100));
    struct Case {
        std::chrono::milliseconds after_build;
        bool counted;
    };
    // In time order: only the last is counted.
    for (auto const& c : { Case { std::chrono::milliseconds(-1000), false }, Case { std::chrono::milliseconds(2000), false }, Case { std::chrono::milliseconds(2001), true } }) {
        auto refreshed = refresh_statistics(record, built + c.after_build);
        EXPECT_EQ(refreshed.counted, c.counted) << c.after_build.count() << " ms after the build";
        EXPECT_EQ(record.statistics->words, c.counted ? before + 1 : before) << c.after_build.count() << " ms after the build";
    }

    record.statistics->canvas_stamp -= std::chrono::seconds(10);
    relaid(document::EditSource::Command, "pasted words here ");
    EXPECT_TRUE(refresh_statistics(record, record.canvas.laid_out_at()).counted);
    EXPECT_EQ(record.statistics->words, before + 4);
}

namespace {

// How the documents of these tests show, as the application keeps it.
app::DocumentViews views;

// The panels of every pane in one window, as the frame loop draws them.
void draw_panes(app::DocumentManager& manager, DocumentViewState& state, DocumentPanelOutcome& outcome, DocumentPanelFrame frame = {})
{
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 720));
    ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
    frame.now = rendering::monotonic_now();
    for (size_t pane = 0; pane < manager.panes.size(); ++pane)
        show_document_panel(manager, views, pane, state, frame, outcome);
}

// Runs the panels in one frame of the headless toolkit; gives the number of child regions the
// window got.
int run_panels(quarvel::test::HeadlessToolkit& toolkit, app::DocumentManager& manager, DocumentViewState& state, DocumentPanelOutcome& outcome)
{
    int children = 0;
    toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] {
        draw_panes(manager, state, outcome);
        children = ImGui::GetCurrentWindow()->DC.ChildWindows.Size;
        ImGui::End();
    });
    return children;
}

}

TEST(DocumentPanel, NothingWithoutAShownTab)
{
    quarvel::test::HeadlessToolkit toolkit;
    app::DocumentManager manager;
    auto handle = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(2))));
    manager.panes.clear();
    manager.panes.push_back(app::Pane { { handle } });
    manager.set_shown(handle, false);
    DocumentViewState state;
    DocumentPanelOutcome outcome;
    EXPECT_EQ(run_panels(toolkit, manager, state, outcome), 0);
    manager.set_shown(handle, true);
    // The documents bar and the page area.
    EXPECT_EQ(run_panels(toolkit, manager, state, outcome), 2);
}

TEST(DocumentPanel, PaintsThePagesAndRevealsARangeAtItsHead)
{
    quarvel::test::HeadlessToolkit toolkit;
    app::DocumentManager manager;
    auto handle = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(80))));
    manager.panes.clear();
    manager.panes.push_back(app::Pane { { handle } });
    manager.focus(handle);
    DocumentViewState state;
    state.tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 1024, 1024 };
    DocumentPanelOutcome outcome;
    run_panels(toolkit, manager, state, outcome);
    // The canvas lies where the page area starts: below the documents bar.
    {
        auto record = handle.read();
        Rect first = record->canvas.to_view(record->canvas.pages()[0]->page_rect);
        EXPECT_GE(first.min_y, 34.0f);
        EXPECT_FALSE(record->needs_redraw);
    }
    // A range whose head comes first, far down: scrolled to the head, the caret left there.
    auto anchor = body_at({ 70 }, 4);
    auto head = body_at({ 60 }, 2);
    views.scroll_to(handle, cursor::EditTarget::range(anchor, head));
    run_panels(toolkit, manager, state, outcome);
    {
        auto record = handle.read();
        EXPECT_EQ(record->cursor, head);
        EXPECT_TRUE(record->selection.active);
        EXPECT_EQ(record->selection.primary, anchor);
        EXPECT_EQ(record->selection.secondary, head);
        EXPECT_GT(views.of(handle).scroll_offset[1], 0.0f);
        EXPECT_TRUE(record->needs_redraw);
    }
    EXPECT_FALSE(views.of(handle).scroll_target.has_value());

    // Asked for, then the document edited before the pages were drawn: the place points at
    // text that moved, and the pages neither scroll nor select.
    views.scroll_to(handle, cursor::EditTarget::caret(body_at({ 2 }, 0)));
    {
        auto record = handle.write();
        document::Editor editor;
        ASSERT_EQ(document::apply_locked(editor, *record, cursor::EditRequest(cursor::EditTarget::caret(body_at({ 75 }, 0)), cursor::EditOp(cursor::edit::InsertLineBreak {}))), document::ApplyOutcome::Applied);
        record->select(cursor::EditTarget::caret(head));
    }
    float const scrolled = views.of(handle).scroll_offset[1];
    run_panels(toolkit, manager, state, outcome);
    EXPECT_FALSE(views.of(handle).scroll_target.has_value());
    EXPECT_EQ(handle.read()->cursor, head);
    // As the toolkit rounds it, not back at the top where the place was.
    EXPECT_NEAR(views.of(handle).scroll_offset[1], scrolled, 1.0f);
}

TEST(DocumentPanel, TabClickAsksForFocus)
{
    quarvel::test::HeadlessToolkit toolkit;
    app::DocumentManager manager;
    auto first = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(1)), "one.docx"));
    auto second = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(1)), "two.docx"));
    manager.panes.clear();
    manager.panes.push_back(app::Pane { { first, second } });
    manager.set_shown(first, true);
    DocumentViewState state;
    DocumentPanelOutcome outcome;
    // Find the second tab: the bar's buttons follow one another from the left.
    run_panels(toolkit, manager, state, outcome);
    bool found = false;
    for (float x = 10; x < 400 && !found; x += 4) {
        DocumentPanelOutcome probe;
        auto draw = [&] {
            draw_panes(manager, state, probe);
            ImGui::End();
        };
        toolkit.click(ImVec2(x, 17), draw);
        found = probe.focus && *probe.focus == second;
    }
    EXPECT_TRUE(found);
}

TEST(DocumentPanel, EveryShownDocumentGetsItsTermUses)
{
    quarvel::test::HeadlessToolkit toolkit;
    app::DocumentManager manager;
    auto paragraph = [](std::string_view text) { return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>"; };
    auto left = document::DocumentHandle::make(laid_out(make_document(paragraph("\"Seller\" sells to the Buyer.")), "left.docx"));
    auto right = document::DocumentHandle::make(laid_out(make_document(paragraph("\"Buyer\" buys from the Seller.")), "right.docx"));
    auto hidden = document::DocumentHandle::make(laid_out(make_document(paragraph("The Seller again.")), "hidden.docx"));
    manager.panes.clear();
    manager.panes.push_back(app::Pane { { left } });
    manager.panes.push_back(app::Pane { { right, hidden } });
    manager.set_shown(left, true);
    manager.set_shown(right, true);

    document::DefinedTerms terms([] { return rendering::monotonic_now() + std::chrono::hours(1); });
    document::DocumentHandle const open[] = { left, right, hidden };
    update_defined_terms(terms, open);
    DocumentViewState state;
    DocumentPanelOutcome outcome;
    DocumentPanelFrame frame;
    frame.defined_terms = &terms;
    toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] {
        draw_panes(manager, state, outcome, frame);
        ImGui::End();
    });
    // Both shown documents: their definition and the other's term; the hidden tab none.
    ASSERT_TRUE(left.read()->annotations);
    EXPECT_EQ(left.read()->annotations->uses.size(), 2u);
    ASSERT_TRUE(right.read()->annotations);
    EXPECT_EQ(right.read()->annotations->uses.size(), 2u);
    EXPECT_TRUE(right.read()->annotations->uses[1].link->other_document);
    EXPECT_FALSE(hidden.read()->annotations);
}

TEST(DocumentPanel, TheFindBarShowsOverThePaneOfTheFocusedDocument)
{
    quarvel::test::HeadlessToolkit toolkit;
    app::DocumentManager manager;
    auto left = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(2)), "left.docx"));
    auto right = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(2)), "right.docx"));
    manager.panes.clear();
    manager.panes.push_back(app::Pane { { left } });
    manager.panes.push_back(app::Pane { { right } });
    manager.set_shown(left, true);
    manager.focus(right);
    std::vector<float> drawn_at;
    DocumentViewState state;
    DocumentPanelOutcome outcome;
    DocumentPanelFrame frame;
    frame.find_bar = [&] { drawn_at.push_back(ImGui::GetWindowPos().y); };
    toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] {
        draw_panes(manager, state, outcome, frame);
        ImGui::End();
    });
    // Once, for the focused document's pane, below its documents bar.
    ASSERT_EQ(drawn_at.size(), 1u);
    EXPECT_GE(drawn_at[0], 34.0f);
}

// In a pane narrower than the bar, the bar narrows to the pane and asks for its rows at the
// width it is given, rather than running over the pane to its left.
TEST(DocumentPanel, TheFindBarStaysInsideANarrowPane)
{
    quarvel::test::HeadlessToolkit toolkit;
    for (float const pane_width : { 260.0f, 380.0f, 700.0f }) {
        SCOPED_TRACE(std::to_string(pane_width) + " wide");
        app::DocumentManager manager;
        auto shown = document::DocumentHandle::make(laid_out(make_document(paragraphs_xml(2)), "narrow.docx"));
        manager.panes.clear();
        manager.panes.push_back(app::Pane { { shown } });
        manager.set_shown(shown, true);
        manager.focus(shown);
        DocumentViewState state;
        DocumentPanelOutcome outcome;
        DocumentPanelFrame frame;
        frame.now = rendering::monotonic_now();
        std::optional<platform::Rect> bar;
        std::vector<float> asked;
        frame.find_bar = [&] {
            ImVec2 const at = ImGui::GetWindowPos();
            ImVec2 const size = ImGui::GetWindowSize();
            bar = platform::Rect { at.x, at.y, at.x + size.x, at.y + size.y };
        };
        frame.find_bar_rows = [&](float width) {
            asked.push_back(width);
            return 2;
        };
        float const pane_left = 1280 - pane_width;
        toolkit.frame(ImVec2(-FLT_MAX, -FLT_MAX), false, [&] {
            ImGui::SetNextWindowPos(ImVec2(pane_left, 0));
            ImGui::SetNextWindowSize(ImVec2(pane_width, 720));
            ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
            show_document_panel(manager, views, 0, state, frame, outcome);
            ImGui::End();
        });
        ASSERT_TRUE(bar);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_GE(bar->left, pane_left);
        EXPECT_LE(bar->right, 1280);
        EXPECT_LE(bar->right - bar->left, 420);
        EXPECT_LE(asked[0], bar->right - bar->left);
        EXPECT_GT(asked[0], 0.8f * (bar->right - bar->left));
        // Two rows tall, as asked.
        EXPECT_GT(bar->bottom - bar->top, 2 * ImGui::GetFrameHeight());
    }
}

}
