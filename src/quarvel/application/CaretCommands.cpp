/*
 * Carries out caret commands on a document's canvas. run_caret_command picks a helper that writes
 * straight into document.cursor, then follow_caret brings the selection along. The helpers leave
 * the caret where it is, or fall back to a single step, when the canvas offers no target. Undo,
 * Redo and a collapsing Left or Right return early, past that last step.
 */
#include "quarvel/application/CaretCommands.h"

#include "cursor/PageQueries.h"
#include "document/Editor.h"

#include <algorithm>

namespace quarvel::app {

namespace {

using cursor::Canvas;
using cursor::CanvasLocation;
using cursor::Cursor;
using document::OpenDocument;

// Where the caret stands on the canvas; nothing when no line of its paragraph holds it (the
// canvas answers the first item then).
std::optional<CanvasLocation> locate_caret(Canvas const& canvas, Cursor const& caret)
{
    // The paragraph check turns the canvas's fallback to its first item into no location, so
    // callers don't move from a line the caret isn't on.
    auto location = canvas.locate(caret);
    if (!location || !canvas.items()[location->item].cursor.same_paragraph(caret))
        return std::nullopt;
    return location;
}

// The caret on the nearest line of its story before or after its own, at the same glyph index
// (clamped to that line's last glyph, and then after it).
enum class Vertical : uint8_t {
    Up,
    Down,
};
void move_to_line(Canvas const& canvas, Cursor& caret, Vertical direction)
{
    auto location = locate_caret(canvas, caret);
    if (!location)
        return;
    auto target = direction == Vertical::Up ? canvas.previous_item_of_story(location->item, caret.container) : canvas.next_item_of_story(location->item, caret.container);
    if (!target)
        return;
    cursor::CanvasItem const& line = canvas.items()[*target];
    // Kept now because the next assignment overwrites the whole caret, this flag included.
    bool const was_after = caret.is_after_character;
    caret = line.cursor;
    // An empty line has no glyph to stand on, so the line's own cursor is the result; it also
    // keeps the subtraction below from wrapping.
    if (line.glyphs.empty())
        return;
    size_t const last = line.glyphs.size() - 1;
    // From glyph 12 to a line of 5 glyphs, last is 4, so the caret lands on glyph 4 and after it.
    // From glyph 3 it lands on glyph 3 and keeps its old side. The index is read from the caret at
    // each move, so passing a short line loses the longer column.
    bool const clamped = location->glyph > last;
    caret = line.glyph_cursor(std::min(location->glyph, last));
    caret.is_after_character = clamped || was_after;
}

void word_left(Canvas const& canvas, Cursor& caret)
{
    Cursor const before = caret;
    if (auto location = locate_caret(canvas, caret)) {
        auto boundaries = canvas.items()[location->item].word_boundaries();
        // Walked from the back, so the first boundary before the caret is the nearest one, given
        // boundaries in ascending order.
        for (auto it = boundaries.rbegin(); it != boundaries.rend(); ++it) {
            if (*it < caret) {
                caret = *it;
                break;
            }
        }
    }
    // At the line's first boundary, or with the caret on no line, nothing was found; a plain step
    // back keeps the command from getting stuck there.
    if (caret == before)
        canvas.step_back(caret);
}

void word_right(Canvas const& canvas, Cursor& caret)
{
    Cursor const before = caret;
    if (auto boundary = canvas.next_word_boundary(caret))
        caret = *boundary;
    // Covers both no boundary found and a boundary equal to the caret.
    if (caret == before)
        canvas.step_forward(caret);
}

enum class BlockDirection : uint8_t {
    Previous,
    Next,
};
void move_to_block_start(Canvas const& canvas, Cursor& caret, BlockDirection direction)
{
    auto blocks = cursor::story_blocks(caret, canvas.pages());
    if (!blocks)
        return;
    // The walk begins at the story's start, not at the caret; the caret is passed along as the
    // point to compare with.
    Cursor running = story_start(caret);
    std::optional<Cursor> found;
    if (direction == BlockDirection::Previous)
        cursor::previous_block_start(running, *blocks, caret, found);
    else
        cursor::next_block_start(running, *blocks, caret, found);
    if (found)
        caret = *found;
}

void line_start(Canvas const& canvas, Cursor& caret)
{
    if (auto location = locate_caret(canvas, caret)) {
        auto const& line = canvas.items()[location->item];
        if (!line.glyphs.empty())
            caret = line.glyph_cursor(0);
    }
    // Runs even when no line or glyph was found, so the caret at least ends up before its
    // character.
    caret.is_after_character = false;
}

void line_end(Canvas const& canvas, Cursor& caret)
{
    auto location = locate_caret(canvas, caret);
    if (!location)
        return;
    auto const& line = canvas.items()[location->item];
    if (line.glyphs.empty())
        return;
    // The end is the last glyph with the caret after it, as there is no glyph position past the
    // last.
    caret = line.glyph_cursor(line.glyphs.size() - 1);
    caret.is_after_character = true;
}

// The selection follows the caret: extended while Shift is held, else collapsed onto it.
void follow_caret(OpenDocument& document)
{
    auto& selection = document.selection;
    // While extending, primary stays put as the anchor and just the other end moves.
    if (selection.expanding) {
        selection.secondary = document.cursor;
        selection.active = true;
        return;
    }
    selection.primary = document.cursor;
    selection.secondary = document.cursor;
    selection.dragging = false;
    selection.expanding = false;
    selection.active = false;
}

// With a selection and no Shift, Left and Right only collapse it to its nearer end.
enum class End : uint8_t {
    Earlier,
    Later,
};
bool collapse_selection(OpenDocument& document, End end)
{
    auto const& selection = document.selection;
    if (!selection.active || selection.expanding)
        return false;
    // The ends are compared because a selection made backwards has primary after secondary: with
    // primary at 9 and secondary at 4, Left goes to 4 and Right to 9.
    document.cursor = end == End::Earlier ? std::min(selection.primary, selection.secondary) : std::max(selection.primary, selection.secondary);
    follow_caret(document);
    return true;
}

}

void run_caret_command(OpenDocument& document, CaretCommand command)
{
    Canvas const& canvas = document.canvas;
    Cursor& caret = document.cursor;
    switch (command) {
    case CaretCommand::Undo:
        // Returns without follow_caret, so the selection stays as the undo left it.
        document::undo(document);
        return;
    case CaretCommand::Redo:
        document::redo(document);
        return;
    case CaretCommand::Right:
        // Collapsing is the whole move: the caret takes the later end and no step follows. The
        // word, line and block moves don't do this; they start from the caret and drop the
        // selection afterwards.
        if (collapse_selection(document, End::Later))
            return;
        canvas.step_forward(caret);
        break;
    case CaretCommand::WordLeft:
        word_left(canvas, caret);
        break;
    case CaretCommand::WordRight:
        word_right(canvas, caret);
        break;
    case CaretCommand::LineUp:
        move_to_line(canvas, caret, Vertical::Up);
        break;
    case CaretCommand::LineDown:
        move_to_line(canvas, caret, Vertical::Down);
        break;
    case CaretCommand::PreviousBlockStart:
        move_to_block_start(canvas, caret, BlockDirection::Previous);
        break;
    case CaretCommand::NextBlockStart:
        move_to_block_start(canvas, caret, BlockDirection::Next);
        break;
    case CaretCommand::LineStart:
        line_start(canvas, caret);
        break;
    case CaretCommand::LineEnd:
        line_end(canvas, caret);
        break;
    case CaretCommand::StoryEnd:
        if (auto end = canvas.story_end(caret))
            caret = *end;
        break;
    case CaretCommand::DocumentStart:
        // Goes to the body even from a header or footer, unlike StoryEnd, which asks for the end
        // of the caret's own story.
        caret = Cursor::start_of(cursor::Story::body());
        break;
    case CaretCommand::Left:
    default:
        if (collapse_selection(document, End::Earlier))
            return;
        canvas.step_back(caret);
        break;
    }
    follow_caret(document);
}

Cursor story_start(Cursor const& caret)
{
    // A body caret in section 2 gives section 0; a header caret in section 2 stays in section 2.
    return Cursor::start_of(caret.container, caret.container.kind == cursor::StoryKind::Body ? 0 : caret.section_i);
}

}
