#include "quarvel/annotator/TermUnderlines.h"

#include "AnnotatorFixture.h"
#include "quarvel/annotator/Annotations.h"
#include "quarvel/annotator/TracePainter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quarvel::annotator {

namespace {

using namespace std::chrono_literals;
using document::DocumentHandle;
using test::paragraph;

// One document defining "Lender" and using it, and "Borrower", defined in another document.
struct Fixture {
    DocumentHandle here = DocumentHandle::make(test::laid_out(
        cursor::test::make_document(paragraph("\"Lender\" is the bank.") + paragraph("The Lender lends to the Borrower today.")), "here.docx"));
    DocumentHandle elsewhere = DocumentHandle::make(test::laid_out(cursor::test::make_document(paragraph("\"Borrower\" is the client.")), "elsewhere.docx"));
    document::DefinedTerms terms { [] { return rendering::monotonic_now() + std::chrono::hours(1); } };
    TermViewState state;
    test::FakeWindow window { Rect { 900, 10, 1000, 60 } };
    TracePainter painter;
    app::DocumentViews views;
    rendering::MonotonicTime t0 = rendering::monotonic_now();

    Fixture()
    {
        DocumentHandle const open[] = { here, elsewhere };
        update_defined_terms(terms, open);
        refresh_annotations(terms, here, rendering::monotonic_now());
    }

    // The fixture's document has the focus, as the application tells it.
    IsFocused is_focused() const
    {
        return [document = here](DocumentHandle const& asked) { return asked == document; };
    }

    std::vector<document::Annotation> uses() const { return here.read()->annotations->uses; }

    // The screen rectangles of every glyph entry of the canvas, by global number.
    std::vector<Rect> glyph_rects() const
    {
        auto record = here.read();
        std::vector<Rect> rects;
        for (auto const& item : record->canvas.items()) {
            for (auto const& glyph : item.glyphs)
                rects.push_back(record->canvas.to_view(glyph.rect));
        }
        return rects;
    }
    Vec2 on_use(size_t i) const
    {
        auto rect = glyph_rects().at(uses().at(i).start);
        return Vec2 { (rect.min_x + rect.max_x) / 2, (rect.min_y + rect.max_y) / 2 };
    }

    // The focused document's scroll position in the frames made.
    Vec2 scroll { 0, 0 };

    TermFrame frame(rendering::MonotonicTime now, std::optional<Vec2> pointer, bool input = true) const
    {
        TermFrame f;
        f.now = now;
        f.input_events = input;
        f.pointer = pointer;
        f.region = Rect { -1e6f, -1e6f, 1e6f, 1e6f };
        f.clip = f.region;
        // The fixture's document has the focus: its scroll counts.
        f.scroll_offset = scroll;
        f.is_focused = is_focused();
        return f;
    }

    TermStepsOutcome run(TermFrame const& f)
    {
        painter.clear();
        return term_steps(state, here, f, painter, window, views);
    }

    size_t count(std::string_view prefix, std::string_view color) const
    {
        size_t n = 0;
        for (auto const& line : painter.lines())
            n += line.starts_with(prefix) && line.ends_with(color);
        return n;
    }
};

constexpr std::string_view green = "6,255,31,255";
constexpr std::string_view yellow = "255,255,31,255";

}

TEST(TermUnderlines, Colours)
{
    struct Case {
        bool other_document;
        Color underline;
        Color fill;
    };
    Case const cases[] = {
        { false, { 6, 255, 31, 255 }, { 2, 102, 12, 102 } },
        { true, { 255, 255, 31, 255 }, { 102, 102, 12, 102 } },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(TermUnderlines::underline(c.other_document), c.underline);
        EXPECT_EQ(TermUnderlines::hover_fill(TermUnderlines::underline(c.other_document)), c.fill);
    }
}

TEST(TermUnderlines, UsesInViewAreUnderlinedByWhereTheirDefinitionIs)
{
    Fixture f;
    ASSERT_EQ(f.uses().size(), 3u);
    auto outcome = f.run(f.frame(f.t0, std::nullopt));
    EXPECT_FALSE(outcome.repaint);
    // "Lender" twice in green, "Borrower" once in yellow; no fill without a popup.
    EXPECT_EQ(f.count("line", green), 2u);
    EXPECT_EQ(f.count("line", yellow), 1u);
    EXPECT_EQ(f.count("fill", ""), 0u);
    EXPECT_EQ(f.window.draws, 0);

}

// A use in a title of a large font whose line spacing makes its row taller than its text is
// underlined under its words, where an underline of the text stands, not at the row's foot;
// one in single-spaced text at the foot of its line as before.
TEST(TermUnderlines, AUseInATallTitleIsUnderlinedUnderItsWords)
{
    DocumentHandle const here = DocumentHandle::make(test::laid_out(cursor::test::make_document(paragraph("\"Lender\" is the bank.")
        + "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"480\" w:lineRule=\"auto\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"56\"/></w:rPr><w:t>The Lender Agreement</w:t></w:r></w:p>"
        + paragraph("The Lender lends.")), "title.docx"));
    document::DefinedTerms terms { [] { return rendering::monotonic_now() + std::chrono::hours(1); } };
    DocumentHandle const open[] = { here };
    update_defined_terms(terms, open);
    refresh_annotations(terms, here, rendering::monotonic_now());
    // The definition's own mark, the title's use and the body's.
    auto const uses = here.read()->annotations->uses;
    ASSERT_EQ(uses.size(), 3u);

    // Each use's line on screen: the item holding its first glyph.
    std::vector<Rect> rows;
    {
        auto record = here.read();
        for (auto const& use : uses) {
            size_t number = 0;
            for (auto const& item : record->canvas.items()) {
                if (use.start >= number && use.start < number + item.glyphs.size())
                    rows.push_back(record->canvas.to_view(item.rect));
                number += item.glyphs.size();
            }
        }
    }
    ASSERT_EQ(rows.size(), 3u);

    TermViewState state;
    test::FakeWindow window { Rect { 900, 10, 1000, 60 } };
    TracePainter painter;
    app::DocumentViews views;
    TermFrame frame;
    frame.now = rendering::monotonic_now();
    frame.input_events = true;
    frame.region = Rect { -1e6f, -1e6f, 1e6f, 1e6f };
    frame.clip = frame.region;
    frame.scroll_offset = Vec2 { 0, 0 };
    frame.is_focused = [&](DocumentHandle const& asked) { return asked == here; };
    term_steps(state, here, frame, painter, window, views);

    std::vector<float> underlines;
    for (auto const& line : painter.lines()) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(line.c_str(), "line %f,%f %f,%f", &x0, &y0, &x1, &y1) == 4)
            underlines.push_back(y0);
    }
    // One underline a use, in text order.
    ASSERT_EQ(underlines.size(), 3u);
    // The title's row is twice its text's height: the underline stands in its upper half, under
    // the words.
    Rect const& title = rows[1];
    EXPECT_GT(underlines[1], title.min_y + title.height() * 0.3f);
    EXPECT_LT(underlines[1], title.min_y + title.height() * 0.6f);
    // Single-spaced lines are underlined at their foot.
    EXPECT_NEAR(underlines[0], rows[0].max_y - 1, 0.5f);
    EXPECT_NEAR(underlines[2], rows[2].max_y - 1, 0.5f);
}

TEST(TermUnderlines, AUseOverTwoLinesIsUnderlinedOnBothOnlyWhenWhollyInView)
{
    Fixture f;
    auto uses = f.uses();
    // A use from the first paragraph's "Lender" to the second's: two lines.
    document::Annotation both = uses[0];
    both.end = uses[1].end;
    f.here.write()->annotations->uses = { both };
    f.run(f.frame(f.t0, std::nullopt));
    EXPECT_EQ(f.count("line", green), 2u);

    // The first line scrolled out of view: not drawn at all.
    Rect second_line;
    {
        auto record = f.here.read();
        auto const items = record->canvas.items();
        ASSERT_GE(items.size(), 2u);
        second_line = record->canvas.to_view(items[1].rect);
    }
    auto cut = f.frame(f.t0, std::nullopt);
    cut.clip = Rect { -1e6f, second_line.min_y + 1, 1e6f, 1e6f };
    f.run(cut);
    EXPECT_EQ(f.count("line", green), 0u);

    // Hovering its second line opens the popup for the whole use, above that line.
    auto rects = f.glyph_rects();
    Rect last_glyph = rects[both.end - 1];
    Vec2 on_second { (last_glyph.min_x + last_glyph.max_x) / 2, (last_glyph.min_y + last_glyph.max_y) / 2 };
    f.run(f.frame(f.t0 + 1s, on_second));
    f.run(f.frame(f.t0 + 2s, on_second, false));
    ASSERT_TRUE(f.state.popup);
    EXPECT_EQ(f.state.popup->line_rects.size(), 2u);
    EXPECT_EQ(f.window.last_anchor.y, f.state.popup->line_rects[1].min_y);
    EXPECT_EQ(f.count("fill", "2,102,12,102"), 2u);
}

TEST(TermUnderlines, ThePopupOpensAfterTheRestDelayUnlessTyped)
{
    Fixture f;
    auto const at = f.on_use(1);
    // The pointer arrives on the use and rests.
    EXPECT_TRUE(f.run(f.frame(f.t0, at)).repaint);
    EXPECT_TRUE(f.run(f.frame(f.t0 + 499ms, at, false)).repaint);
    EXPECT_EQ(f.window.draws, 0);
    EXPECT_FALSE(f.state.popup);
    auto outcome = f.run(f.frame(f.t0 + 500ms, at, false));
    EXPECT_FALSE(outcome.repaint);
    ASSERT_TRUE(f.state.popup);
    EXPECT_EQ(f.window.draws, 1);
    EXPECT_EQ(f.state.popup->annotation.start, f.uses()[1].start);
    EXPECT_EQ(f.state.popup->window_rect, f.window.rect);
    // The use is filled while its popup shows.
    EXPECT_EQ(f.count("fill", "2,102,12,102"), 1u);
    EXPECT_EQ(f.window.last_content.term, "Lender");
    EXPECT_FALSE(f.window.last_content.other_file_name);

    // A key pressed with the pointer still closes it and keeps it closed.
    f.run(f.frame(f.t0 + 600ms, at, true));
    EXPECT_FALSE(f.state.popup);
    f.run(f.frame(f.t0 + 2s, at, false));
    EXPECT_FALSE(f.state.popup);

    // Typing before the delay keeps it from opening.
    Fixture g;
    g.run(g.frame(g.t0, g.on_use(0)));
    g.run(g.frame(g.t0 + 200ms, g.on_use(0), true));
    g.run(g.frame(g.t0 + 1s, g.on_use(0), false));
    EXPECT_EQ(g.window.draws, 0);
}

TEST(TermUnderlines, ThePopupLingersThenClosesAndScrollOrZoomCloseIt)
{
    Fixture f;
    auto const at = f.on_use(2);
    f.run(f.frame(f.t0, at));
    f.run(f.frame(f.t0 + 2s, at, false));
    ASSERT_TRUE(f.state.popup);
    EXPECT_EQ(f.window.last_content.other_file_name, std::optional<std::string>("elsewhere.docx"));
    EXPECT_EQ(f.count("fill", "102,102,12,102"), 1u);

    // Resting on the use for a while, then leaving it: kept for 0.5 s after leaving.
    f.run(f.frame(f.t0 + 5s, at, false));
    Vec2 const away { -500, -500 };
    f.run(f.frame(f.t0 + 5s + 100ms, away));
    EXPECT_TRUE(f.state.popup);
    // Over the window: kept and refreshed.
    Vec2 const in_window { 950, 30 };
    f.run(f.frame(f.t0 + 5s + 400ms, in_window));
    f.run(f.frame(f.t0 + 5s + 800ms, in_window, false));
    EXPECT_TRUE(f.state.popup);
    f.run(f.frame(f.t0 + 5s + 900ms, away));
    f.run(f.frame(f.t0 + 5s + 1300ms, away, false));
    EXPECT_TRUE(f.state.popup);
    f.run(f.frame(f.t0 + 5s + 1400ms, away, false));
    EXPECT_FALSE(f.state.popup);

    // Scrolling inside the popup window leaves it open; outside it closes it.
    f.run(f.frame(f.t0 + 10s, at));
    f.run(f.frame(f.t0 + 11s, at, false));
    ASSERT_TRUE(f.state.popup);
    auto scroll = f.frame(f.t0 + 11s + 100ms, in_window);
    scroll.scrolled = true;
    f.run(scroll);
    EXPECT_TRUE(f.state.popup);
    scroll = f.frame(f.t0 + 11s + 200ms, away);
    scroll.scrolled = true;
    f.run(scroll);
    EXPECT_FALSE(f.state.popup);

    // A scroll of the focused document, and a zoom gesture, close it too.
    f.run(f.frame(f.t0 + 20s, at));
    f.run(f.frame(f.t0 + 21s, at, false));
    ASSERT_TRUE(f.state.popup);
    f.scroll = Vec2 { 0, 40 };
    f.run(f.frame(f.t0 + 21s + 10ms, at, false));
    EXPECT_FALSE(f.state.popup);
    f.run(f.frame(f.t0 + 30s, at, false));
    f.run(f.frame(f.t0 + 31s, at, false));
    ASSERT_TRUE(f.state.popup);
    auto zoom = f.frame(f.t0 + 31s + 10ms, at, false);
    zoom.zoom_factor = 1.1f;
    f.run(zoom);
    EXPECT_FALSE(f.state.popup);
}

TEST(TermUnderlines, NavigationFocusesAndReveals)
{
    Fixture f;
    auto target = cursor::EditTarget::range(cursor::test::body_at({ 0 }, 1), cursor::test::body_at({ 0 }, 7));
    struct Case {
        DocumentHandle document;
        std::optional<cursor::EditTarget> target;
        bool focus_request;
        bool reveal;
    };
    Case const cases[] = {
        // The focused document: only the reveal.
        { f.here, target, false, true },
        // Another document: focus and reveal.
        { f.elsewhere, target, true, true },
        // No target: only the focus.
        { f.elsewhere, std::nullopt, true, false },
    };
    for (auto const& c : cases) {
        app::DocumentViews views;
        f.state.pending_navigation = PendingNavigation { c.document, c.target };
        auto const focus = term_navigation_step(f.state, f.is_focused(), views);
        EXPECT_FALSE(f.state.pending_navigation);
        EXPECT_EQ(focus.has_value(), c.focus_request);
        if (focus) {
            EXPECT_TRUE(*focus == c.document);
        }
        auto const& asked = views.of(c.document).scroll_target;
        EXPECT_EQ(asked.has_value(), c.reveal);
        if (c.reveal) {
            EXPECT_EQ(asked->target, *c.target);
            EXPECT_EQ(asked->change_count, c.document.read()->change_count());
        }
    }
}

TEST(TermUnderlines, AnUnbuiltCanvasSkipsTheFrame)
{
    Fixture f;
    auto uses = f.uses();
    ASSERT_FALSE(uses.empty());
    // The model replaced: the canvas holds no items until the next layout, the old list stays.
    f.here.write()->canvas.forget();
    ASSERT_TRUE(f.here.read()->annotations);
    TermStepsOutcome outcome;
    EXPECT_FALSE(term_annotation_step(f.state, f.here, f.frame(f.t0, Vec2 { 100, 100 }), f.painter, f.window, outcome));
    EXPECT_TRUE(f.painter.lines().empty());
}

// A long document: with a later page in view, its uses are underlined (and no other), also
// while they are stale after a paragraph was typed on the first page.
TEST(TermUnderlines, UsesOnALaterPageInView)
{
    auto document_of = [](bool typed) {
        std::string body = paragraph("\"Lender\" and \"Borrower\" are the parties.");
        if (typed)
            body += paragraph("A paragraph typed on the first page, long enough to move every later glyph by a good many places, more than a line.");
        for (int i = 0; i < 200; ++i)
            body += paragraph("Clause " + std::to_string(i) + ": the Lender lends to the Borrower on the terms of this agreement.");
        return cursor::test::make_document(body);
    };
    auto annotated = [&](bool typed_document) {
        return DocumentHandle::make(test::laid_out(document_of(typed_document), "long.docx"));
    };
    document::DefinedTerms terms { [] { return rendering::monotonic_now() + std::chrono::hours(1); } };
    auto annotate = [&](DocumentHandle const& handle) {
        DocumentHandle const open[] = { handle };
        update_defined_terms(terms, open);
        refresh_annotations(terms, handle, rendering::monotonic_now());
    };
    TermViewState state;
    test::FakeWindow window { Rect { 900, 10, 1000, 60 } };
    TracePainter painter;
    // The underlines drawn with the third page in view, and with every page.
    auto underlines = [&](DocumentHandle const& handle, bool whole) {
        TermFrame frame;
        frame.now = rendering::monotonic_now();
        frame.input_events = true;
        frame.region = Rect { -1e6f, -1e6f, 1e6f, 1e6f };
        frame.is_focused = [handle](DocumentHandle const& asked) { return asked == handle; };
        {
            auto record = handle.read();
            EXPECT_GE(record->canvas.pages().size(), 4u);
            frame.clip = whole ? frame.region : record->canvas.to_view(record->canvas.pages()[2]->page_rect);
        }
        painter.clear();
        app::DocumentViews views;
        term_steps(state, handle, frame, painter, window, views);
        std::vector<std::string> lines;
        for (auto const& line : painter.lines()) {
            if (line.starts_with("line"))
                lines.push_back(line);
        }
        return lines;
    };

    auto here = annotated(false);
    annotate(here);
    auto const on_third_page = underlines(here, false);
    EXPECT_GT(on_third_page.size(), 10u);
    EXPECT_LT(on_third_page.size() * 2, underlines(here, true).size());

    // Typed: the uses of before, moved, are drawn as a new search of the typed text draws them.
    auto typed = annotated(true);
    annotate(typed);
    {
        auto record = here.write();
        record->canvas = std::move(typed.write()->canvas);
        record->annotations->stamp = {};
    }
    typed = annotated(true);
    annotate(typed);
    EXPECT_EQ(underlines(here, false), underlines(typed, false));
}

TEST(TermUnderlines, StaleUsesAreDrawnWhereTheirTextStillStands)
{
    Fixture f;
    ASSERT_EQ(f.uses().size(), 3u);
    // Typed: four glyphs after the definition, "Borrower" changed into "Borrowed".
    auto edited = test::laid_out(cursor::test::make_document(paragraph("\"Lender\" is the big bank.") + paragraph("The Lender lends to the Borrowed today.")), "here.docx");
    {
        auto record = f.here.write();
        record->canvas = std::move(edited.canvas);
        record->annotations->stamp = {};
    }
    auto const laid_out_at = f.here.read()->canvas.laid_out_at();
    // While typing the old uses stay: both "Lender" are underlined where they stand now (one
    // moved by the four glyphs), "Borrower" no longer spells its term.
    EXPECT_EQ(refresh_annotations(f.terms, f.here, laid_out_at + typing_pause / 2).due, laid_out_at + typing_pause);
    ASSERT_EQ(f.uses().size(), 3u);
    f.run(f.frame(f.t0, std::nullopt));
    EXPECT_EQ(f.count("line", green), 2u);
    EXPECT_EQ(f.count("line", yellow), 0u);
    auto const stale_lines = f.painter.lines();

    // Once the canvas stands still the search runs again and draws the same.
    auto const refreshed = refresh_annotations(f.terms, f.here, laid_out_at + typing_pause);
    EXPECT_FALSE(refreshed.due);
    // "Borrower" no longer spells its term: found again, the uses are not drawn as before.
    EXPECT_TRUE(refreshed.changed);
    EXPECT_EQ(f.uses().size(), 2u);
    f.run(f.frame(f.t0, std::nullopt));
    EXPECT_EQ(f.painter.lines(), stale_lines);
}

}
