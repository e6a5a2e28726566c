#include "AnnotatorFixture.h"

#include "quarvel/annotator/CanvasInput.h"
#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/TracePainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quarvel::annotator {

using cursor::test::body_at;
using cursor::test::make_document;
using test::laid_out;
using test::paragraphs_xml;

namespace {

constexpr Rect clip { 0, 0, 3000, 3000 };

// The document laid out and placed with its pages from `origin` on.
document::DocumentHandle placed(docx::Docx model, Vec2 origin = {})
{
    auto record = laid_out(std::move(model));
    Tessellator tessellator;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 1024, 1024 };
    TracePainter painter;
    CanvasRegion region;
    region.cursor = origin;
    region.clip = clip;
    place_and_paint_pages(record, tessellator, painter, region);
    return document::DocumentHandle::make(std::move(record));
}

// The middle of the caret rectangle of a position.
Vec2 point_of(document::DocumentHandle const& handle, cursor::Cursor const& at)
{
    auto rect = handle.read()->canvas.caret_rect(at);
    EXPECT_TRUE(rect.has_value());
    return rect ? Vec2 { rect->min_x + 1, (rect->min_y + rect->max_y) / 2 } : Vec2 {};
}

PointerFrame hover(Vec2 at)
{
    PointerFrame frame;
    frame.clip = clip;
    frame.latest = at;
    frame.interaction = at;
    return frame;
}

PointerFrame press(Vec2 at)
{
    PointerFrame frame = hover(at);
    frame.any_button_down = true;
    frame.primary_down = true;
    frame.pressed = true;
    frame.primary_pressed = true;
    frame.press_origin = at;
    return frame;
}

PointerFrame held(Vec2 at, Vec2 origin)
{
    PointerFrame frame = hover(at);
    frame.any_button_down = true;
    frame.primary_down = true;
    frame.press_origin = origin;
    return frame;
}

PointerFrame release(Vec2 at, uint32_t clicks)
{
    PointerFrame frame = hover(at);
    frame.primary_click_count = clicks;
    return frame;
}

void click(document::DocumentHandle const& handle, PointerState& state, Vec2 at, PointerFrame modifiers = {})
{
    auto now = rendering::monotonic_now();
    PointerFrame down = press(at);
    down.shift = modifiers.shift;
    down.alt = modifiers.alt;
    down.command = modifiers.command;
    canvas_input(handle, state, down, now);
    canvas_input(handle, state, release(at, 1), now);
}

}

TEST(CanvasInput, PressPlacesTheCaretAndAsksForFocus)
{
    auto handle = placed(make_document(paragraphs_xml(3)));
    PointerState state;
    auto target = body_at({ 1 }, 6);
    auto outcome = canvas_input(handle, state, press(point_of(handle, target)), rendering::monotonic_now());
    EXPECT_TRUE(outcome.take_focus);
    EXPECT_EQ(outcome.shape, PointerShape::Text);
    auto record = handle.read();
    EXPECT_EQ(record->cursor.path, target.path);
    EXPECT_EQ(record->cursor.char_i, target.char_i);
    EXPECT_TRUE(outcome.ask_focus);
    EXPECT_FALSE(record->selection.active);
}

// A button down starts the caret's blink again; the pointer resting or moving does not.
TEST(CanvasInput, AButtonDownRestartsTheBlink)
{
    auto handle = placed(make_document(paragraphs_xml(2)));
    PointerState state;
    Vec2 const at = point_of(handle, body_at({ 1 }, 2));
    EXPECT_TRUE(canvas_input(handle, state, press(at), rendering::monotonic_now()).button_down);
    EXPECT_FALSE(canvas_input(handle, state, hover(at), rendering::monotonic_now()).button_down);
}

TEST(CanvasInput, ShiftClickExtendsUnlessAltOrCommand)
{
    auto handle = placed(make_document(paragraphs_xml(3)));
    PointerState state;
    click(handle, state, point_of(handle, body_at({ 0 }, 2)));
    PointerFrame shift_alt;
    shift_alt.shift = true;
    shift_alt.alt = true;
    click(handle, state, point_of(handle, body_at({ 2 }, 4)), shift_alt);
    EXPECT_FALSE(handle.read()->selection.active);
    click(handle, state, point_of(handle, body_at({ 0 }, 2)));
    PointerFrame shift;
    shift.shift = true;
    click(handle, state, point_of(handle, body_at({ 2 }, 4)), shift);
    auto record = handle.read();
    EXPECT_TRUE(record->selection.active);
    EXPECT_EQ(record->selection.primary, body_at({ 0 }, 2));
    EXPECT_EQ(record->selection.secondary.path, body_at({ 2 }, 4).path);
    EXPECT_EQ(record->selection.secondary.char_i, 4u);
}

// The selection holds from the press, also when the first frame after it finds the pointer
// well away (a quick drag, a slow frame).
TEST(CanvasInput, DragSelectsFromWhereThePressWent)
{
    auto handle = placed(make_document(paragraphs_xml(3)));
    PointerState state;
    auto now = rendering::monotonic_now();
    Vec2 a = point_of(handle, body_at({ 0 }, 2));
    Vec2 b = point_of(handle, body_at({ 0 }, 5));
    Vec2 c = point_of(handle, body_at({ 1 }, 3));
    canvas_input(handle, state, press(a), now);
    EXPECT_FALSE(handle.read()->selection.dragging);
    canvas_input(handle, state, held(b, a), now);
    EXPECT_TRUE(handle.read()->selection.dragging);
    {
        auto record = handle.read();
        EXPECT_TRUE(record->selection.active);
        EXPECT_EQ(record->selection.primary.char_i, 2u);
        EXPECT_EQ(record->selection.secondary.char_i, 5u);
    }
    canvas_input(handle, state, held(c, a), now);
    {
        auto record = handle.read();
        EXPECT_TRUE(record->selection.active);
        EXPECT_EQ(record->selection.primary.char_i, 2u);
        EXPECT_EQ(record->selection.secondary.path, body_at({ 1 }).path);
    }
    canvas_input(handle, state, release(c, 1), now);
    EXPECT_FALSE(handle.read()->selection.dragging);
    EXPECT_TRUE(handle.read()->selection.active);
}

// A button still down from a press elsewhere (on a popup over the pages, which closed) moves
// neither the caret nor the selection.
TEST(CanvasInput, AButtonHeldFromAPressElsewhereSelectsNothing)
{
    auto handle = placed(make_document(paragraphs_xml(3)));
    {
        auto record = handle.write();
        record->selection = cursor::Selection { body_at({ 1 }, 1), body_at({ 1 }, 4), false, false, true };
    }
    PointerState state;
    auto now = rendering::monotonic_now();
    Vec2 a = point_of(handle, body_at({ 0 }, 2));
    Vec2 b = point_of(handle, body_at({ 0 }, 5));
    canvas_input(handle, state, held(a, a), now);
    canvas_input(handle, state, held(b, a), now);
    {
        auto record = handle.read();
        EXPECT_TRUE(record->selection.active);
        EXPECT_EQ(record->selection.primary, body_at({ 1 }, 1));
        EXPECT_EQ(record->selection.secondary, body_at({ 1 }, 4));
        EXPECT_FALSE(record->selection.dragging);
    }
    // The next press on the pages is theirs again.
    canvas_input(handle, state, release(b, 1), now);
    canvas_input(handle, state, press(a), now);
    canvas_input(handle, state, held(b, a), now);
    EXPECT_EQ(handle.read()->selection.primary.char_i, 2u);
    EXPECT_EQ(handle.read()->selection.secondary.char_i, 5u);
}

TEST(CanvasInput, DoubleClickSelectsTheWordTripleTheParagraph)
{
    auto handle = placed(make_document("<w:p><w:r><w:t>Alpha beta gamma</w:t></w:r></w:p>"));
    PointerState state;
    auto now = rendering::monotonic_now();
    Vec2 in_beta = point_of(handle, body_at({ 0 }, 7));
    canvas_input(handle, state, press(in_beta), now);
    canvas_input(handle, state, release(in_beta, 2), now);
    {
        auto record = handle.read();
        EXPECT_TRUE(record->selection.active);
        EXPECT_EQ(record->selection.primary.char_i, 6u);
        EXPECT_EQ(record->selection.secondary.char_i, 11u);
        EXPECT_EQ(record->cursor, std::max(record->selection.primary, record->selection.secondary));
    }
    canvas_input(handle, state, press(in_beta), now);
    auto caret = handle.read()->cursor;
    canvas_input(handle, state, release(in_beta, 3), now);
    auto record = handle.read();
    EXPECT_TRUE(record->selection.active);
    EXPECT_EQ(record->selection.primary.char_i, 0u);
    EXPECT_EQ(record->cursor, caret);
}

// The page area is one rectangle: the gap between two pages counts as on the pages, the space
// beside them does not.
TEST(CanvasInput, PressInThePageGapCountsOutsideDoesNot)
{
    auto handle = placed(make_document(paragraphs_xml(60)));
    Rect first;
    {
        auto record = handle.read();
        ASSERT_GE(record->canvas.pages().size(), 2u);
        first = record->canvas.to_view(record->canvas.pages()[0]->page_rect);
    }
    PointerState state;
    auto outcome = canvas_input(handle, state, press({ first.min_x + 100, first.max_y + 10 }), rendering::monotonic_now());
    EXPECT_TRUE(outcome.take_focus);
    auto caret = handle.read()->cursor;
    outcome = canvas_input(handle, state, press({ first.max_x + 50, first.min_y + 100 }), rendering::monotonic_now());
    EXPECT_FALSE(outcome.take_focus);
    EXPECT_EQ(handle.read()->cursor, caret);
    EXPECT_FALSE(outcome.ask_focus);
    // Inside the pages but outside the clip rectangle: nothing either.
    PointerFrame clipped = press({ first.min_x + 100, first.min_y + 100 });
    clipped.clip = Rect { 0, first.min_y + 200, 3000, 3000 };
    EXPECT_FALSE(canvas_input(handle, state, clipped, rendering::monotonic_now()).take_focus);
}

TEST(CanvasInput, PinchChangesNothing)
{
    auto handle = placed(make_document(paragraphs_xml(2)));
    PointerState state;
    PointerFrame frame = press(point_of(handle, body_at({ 1 }, 2)));
    frame.pinching = true;
    auto outcome = canvas_input(handle, state, frame, rendering::monotonic_now());
    EXPECT_FALSE(outcome.take_focus);
    EXPECT_FALSE(outcome.button_down) << "the blink goes on";
    EXPECT_EQ(handle.read()->cursor, body_at({ 0 }, 0));
}

TEST(CanvasInput, ModalOrShieldKeepsTheSelection)
{
    auto handle = placed(make_document(paragraphs_xml(2)));
    PointerState state;
    Vec2 at = point_of(handle, body_at({ 1 }, 2));
    PointerFrame modal = press(at);
    modal.modal_open = true;
    EXPECT_FALSE(canvas_input(handle, state, modal, rendering::monotonic_now()).take_focus);
    PointerFrame shielded = press(at);
    shielded.shields = { Rect { at.x - 5, at.y - 5, at.x + 5, at.y + 5 } };
    EXPECT_FALSE(canvas_input(handle, state, shielded, rendering::monotonic_now()).take_focus);
    EXPECT_EQ(handle.read()->cursor, body_at({ 0 }, 0));
}

TEST(CanvasInput, DragInTwips)
{
    EXPECT_EQ(drag_in_twips(10, 1), 160);
    EXPECT_EQ(drag_in_twips(-10, 2), -80);
    EXPECT_EQ(drag_in_twips(std::numeric_limits<float>::quiet_NaN(), 1), 0);
    EXPECT_EQ(drag_in_twips(1e12f, 1), std::numeric_limits<int32_t>::max());
}

namespace {

std::string const table_xml = "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
                              "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
                              "<w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
                              "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>left cell</w:t></w:r></w:p></w:tc>"
                              "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>right cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";

// A point on the edge of a cell that the canvas reports as a border of that side.
std::optional<Vec2> border_point(document::DocumentHandle const& handle, cursor::BorderSide side)
{
    auto record = handle.read();
    std::optional<Vec2> found;
    std::function<void(rendering::LayoutBlock const&)> visit = [&](rendering::LayoutBlock const& block) {
        if (found || block.kind != rendering::LayoutBlockKind::Container)
            return;
        for (auto const& child : block.children)
            visit(child);
        if (found)
            return;
        Rect cell = record->canvas.to_view(block.rect);
        Vec2 at = side == cursor::BorderSide::Right ? Vec2 { cell.max_x - 1.5f, (cell.min_y + cell.max_y) / 2 } : Vec2 { (cell.min_x + cell.max_x) / 4, cell.max_y - 1.5f };
        auto pointer = record->canvas.pointer_at_point(at.x, at.y);
        if (pointer && pointer->border == side)
            found = at;
    };
    for (auto const& block : record->canvas.pages()[0]->layout()->body)
        visit(block);
    return found;
}

}

// Dragging a column border 10 points right at zoom 1 queues a resize of 160 twips and leaves
// the selection and caret alone.
TEST(CanvasInput, ColumnBorderDrag)
{
    auto handle = placed(make_document(table_xml));
    auto at = border_point(handle, cursor::BorderSide::Right);
    ASSERT_TRUE(at.has_value());
    PointerState state;
    auto now = rendering::monotonic_now();
    auto outcome = canvas_input(handle, state, hover(*at), now);
    EXPECT_EQ(outcome.shape, PointerShape::ResizeColumn);
    canvas_input(handle, state, press(*at), now);
    ASSERT_TRUE(state.border_drag.has_value());
    outcome = canvas_input(handle, state, held({ at->x + 10, at->y }, *at), now);
    EXPECT_EQ(outcome.guide_x, at->x + 10);
    EXPECT_FALSE(outcome.request.has_value());
    outcome = canvas_input(handle, state, release({ at->x + 10, at->y }, 1), now);
    ASSERT_TRUE(outcome.request.has_value());
    auto const* resize = outcome.request->op.get<cursor::edit::ResizeTableColumn>();
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->delta, 160);
    EXPECT_TRUE(outcome.request->explicit_position);
    EXPECT_FALSE(state.border_drag.has_value());
    EXPECT_FALSE(handle.read()->selection.active);
    EXPECT_EQ(handle.read()->cursor, body_at({ 0 }, 0));
}

TEST(CanvasInput, RowBorderDraggedAboveTheRowQueuesNothing)
{
    auto handle = placed(make_document(table_xml));
    auto at = border_point(handle, cursor::BorderSide::Bottom);
    ASSERT_TRUE(at.has_value());
    PointerState state;
    auto now = rendering::monotonic_now();
    canvas_input(handle, state, hover(*at), now);
    canvas_input(handle, state, press(*at), now);
    ASSERT_TRUE(state.border_drag.has_value());
    auto outcome = canvas_input(handle, state, release({ at->x, at->y - 500 }, 1), now);
    EXPECT_FALSE(outcome.request.has_value());
    EXPECT_FALSE(state.border_drag.has_value());
    // A small downward drag does queue a height.
    canvas_input(handle, state, hover(*at), now);
    canvas_input(handle, state, press(*at), now);
    outcome = canvas_input(handle, state, release({ at->x, at->y + 5 }, 1), now);
    ASSERT_TRUE(outcome.request.has_value());
    EXPECT_NE(outcome.request->op.get<cursor::edit::SetTableRowHeight>(), nullptr);
}

// Gestures that resize nothing: a press away from the border the pointer rested on, a
// selection dragged over a border, and clicks on a border that do not move it.
TEST(CanvasInput, OnlyABorderDraggedFromAPressOnItIsResized)
{
    auto handle = placed(make_document(table_xml + paragraphs_xml(2)));
    auto column = border_point(handle, cursor::BorderSide::Right);
    auto row = border_point(handle, cursor::BorderSide::Bottom);
    ASSERT_TRUE(column && row);
    Vec2 const text = point_of(handle, body_at({ 2 }, 5));
    Rect const page = handle.read()->canvas.to_view(handle.read()->canvas.pages()[0]->page_rect);
    Vec2 const beside { page.max_x + 50, column->y };
    Vec2 const c = *column;
    Vec2 const r = *row;
    struct Gesture {
        char const* name;
        std::vector<PointerFrame> frames;
    };
    Gesture const gestures[] = {
        { "rested on a border, pressed beside the pages", { hover(c), press(beside), release(beside, 1) } },
        { "rested on a border, pressed beside the pages and dragged", { hover(c), press(beside), held({ beside.x + 30, beside.y }, beside), release({ beside.x + 30, beside.y }, 1) } },
        { "pressed on text, dragged over a border", { press(text), held(c, text), held({ c.x + 10, c.y }, text), release({ c.x + 10, c.y }, 1) } },
        { "clicked on a column border", { hover(c), press(c), release(c, 1) } },
        { "clicked on a row border", { hover(r), press(r), release(r, 1) } },
        { "a column border moved along itself", { hover(c), press(c), held({ c.x, c.y + 20 }, c), release({ c.x, c.y + 20 }, 1) } },
    };
    for (auto const& gesture : gestures) {
        PointerState state;
        auto now = rendering::monotonic_now();
        for (auto const& frame : gesture.frames)
            EXPECT_FALSE(canvas_input(handle, state, frame, now).request.has_value()) << gesture.name;
        EXPECT_FALSE(state.border_drag.has_value()) << gesture.name;
    }
}

// Two panes share the pointer state: a border dragged on the right pane's pages resizes that
// document's table, never the one in the left pane, whose input runs first in each frame.
TEST(CanvasInput, ABorderDragBelongsToThePagesItWasPressedOn)
{
    Rect const left_clip { 0, 0, 1400, 3000 };
    Rect const right_clip { 1500, 0, 3000, 3000 };
    auto left = placed(make_document(table_xml));
    auto right = placed(make_document(table_xml), { 1500, 0 });
    auto at = border_point(right, cursor::BorderSide::Right);
    ASSERT_TRUE(at.has_value());
    ASSERT_GE(at->x, right_clip.min_x);
    Vec2 const moved { at->x + 10, at->y };
    std::vector<PointerFrame> const frames { hover(*at), press(*at), held(moved, *at), release(moved, 1) };
    PointerState state;
    auto now = rendering::monotonic_now();
    size_t right_requests = 0;
    for (auto frame : frames) {
        frame.clip = left_clip;
        EXPECT_FALSE(canvas_input(left, state, frame, now).request.has_value()) << "the left pane's document was resized";
        frame.clip = right_clip;
        auto outcome = canvas_input(right, state, frame, now);
        if (outcome.request) {
            ++right_requests;
            auto const* resize = outcome.request->op.get<cursor::edit::ResizeTableColumn>();
            ASSERT_NE(resize, nullptr);
            EXPECT_EQ(resize->delta, 160);
        }
    }
    EXPECT_EQ(right_requests, 1u);
}

}

namespace quarvel::annotator {

// With the debug overlay the cell under the pointer is outlined; off a table, its page.
TEST(CanvasInput, DebugOverlayOutlinesTheBlockUnderThePointer)
{
    auto handle = placed(make_document(table_xml + paragraphs_xml(2)));
    auto at = border_point(handle, cursor::BorderSide::Right);
    ASSERT_TRUE(at.has_value());
    PointerState state;
    PointerFrame frame = hover({ at->x - 20, at->y });
    frame.debug_overlay = true;
    auto outcome = canvas_input(handle, state, frame, rendering::monotonic_now());
    ASSERT_TRUE(outcome.debug_outline.has_value());
    EXPECT_LE(outcome.debug_outline->max_x, at->x + 2);
    EXPECT_GE(outcome.debug_outline->max_x, at->x);
    Rect page = handle.read()->canvas.to_view(handle.read()->canvas.pages()[0]->page_rect);
    frame = hover({ page.min_x + 2, page.max_y - 2 });
    frame.debug_overlay = true;
    EXPECT_EQ(canvas_input(handle, state, frame, rendering::monotonic_now()).debug_outline, page);
    frame.debug_overlay = false;
    EXPECT_FALSE(canvas_input(handle, state, frame, rendering::monotonic_now()).debug_outline.has_value());
}

}
