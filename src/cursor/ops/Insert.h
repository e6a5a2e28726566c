#pragma once

#include "cursor/Cursor.h"
#include "cursor/ElementText.h"

#include <optional>
#include <string_view>
#include <vector>
#include "docx/elements/run/R.h"

namespace quarvel::cursor {

// Run content for a text: its pieces as w:t elements, a line feed as a w:br (what other word
// processors read as a line break; a line feed inside a w:t shows as a space), a tab as a
// w:tab. The same plain text, so character offsets do not move.
docx::ElementList text_content(std::string_view text, docx::Kind text_kind = docx::Kind::T);

// Inserts an element at a located position of a list, splitting the run the position falls
// in; the element goes after a child that takes no position when the chain ends there. The
// element inserted, or null when the chain leads into a container without a further step
// (the element is dropped).
docx::Element* insert_element_at(PositionChain const&, docx::ElementList& list, docx::Element);

// Inserts text at a located position: into the run there (split when its properties differ
// from the given ones), into a text, or as a new run. The properties are used or dropped.
// `after_marks` as for insert_text_into_run.
void insert_text_at(PositionChain const&, docx::ElementList& list, std::string_view text, std::optional<docx::RPr> properties, bool after_marks = false);

// Inserts text into a run at a character offset: into the text element there, or as a new
// text element before a mark the offset lies before, else at the run's end. With
// `after_marks`, text at the end of a text element goes after the uncounted marks that follow
// it (`is_uncounted_mark`).
void insert_text_into_run(docx::R&, std::string_view text, uint64_t offset, bool after_marks = false);

// Inserts text into a w:t or w:delText at a character offset (its end when past it); false for
// any other element. A text holding line feeds or tabs cannot go into one element: see
// insert_text_into_run.
bool insert_into_text(docx::Element&, std::string_view text, uint64_t offset);

// Splits a run at character `n`: the run keeps what ends at or before n (a text straddling n
// cut there), the tail (same attributes and properties) takes the rest, marks whole.
docx::R split_run(docx::R&, uint64_t n);
void truncate_run(docx::R&, uint64_t n);
void drop_run_head(docx::R&, uint64_t n);

// A new run holding the text with the given properties, and the tail of `run` from `offset`
// (empty when nothing follows); the run keeps its head.
struct SplitRun {
    docx::R inserted;
    docx::R tail;
};
SplitRun split_run_with(docx::R&, std::string_view text, docx::RPr properties, uint64_t offset);

// Moves the uncounted marks (`is_uncounted_mark`) that `from` begins with to the end of `to`.
void move_leading_marks(docx::R& from, docx::R& to);

// The marks the model counts no character for (`is_uncounted_mark`) that stand at a located
// position: in its run after the text that ends there or at the run's start, or at the start
// of the next run: children `first` to `end` of the run at `run` in `runs`. The caret at that
// position is drawn after them when a counted character follows in the paragraph.
struct UncountedMarks {
    docx::ElementList* runs { nullptr };
    size_t run { 0 };
    size_t first { 0 };
    size_t end { 0 };

    docx::ElementList& list() const { return (*runs)[run].as<docx::R>()->children; }
};
std::optional<UncountedMarks> uncounted_marks_at(PositionChain const&, docx::ElementList& list);
// Whether a counted character follows the marks in their run or the runs after it; false
// says nothing of the lists outside those runs'.
bool counted_character_follows(UncountedMarks const&);

// Inserts text at a cursor and gives the cursor behind it, settled in its paragraph. A cursor
// whose story, path or position does not exist changes nothing and comes back as it was. Text
// at a position a tracked deletion holds goes in a run of its own beside the deletion.
Cursor insert_text_at_cursor(docx::Docx&, std::string_view text, std::optional<docx::RPr> properties, Cursor const&);

// Inserts an inline element (a run, a hyperlink, a comment mark) at a cursor's position in its
// paragraph. The element inserted, or null (the element dropped, nothing changed) when the
// cursor names no paragraph or no position. A run or hyperlink at a position a tracked deletion
// holds goes beside the deletion.
docx::Element* insert_element_at_cursor(docx::Docx&, docx::Element, Cursor const&);

}
