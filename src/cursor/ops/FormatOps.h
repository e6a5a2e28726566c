#pragma once

#include "cursor/Cursor.h"
#include "cursor/DecisionTape.h"
#include "cursor/Formatting.h"

namespace quarvel::cursor {

// The toggle of the requested properties decided once, on the formatting in effect (styles
// included) at the first end of a selection: the first character after it, or for a
// backward selection (first after second) the character before it; at a paragraph's end its
// mark. A property on only through a style is turned off by writing it off.
RunFormatPatch decide_toggle(docx::Docx const&, docx::RPr const& requested, Cursor const& first, Cursor const& second);

// Toggling at a caret: at the end of its paragraph the mark's run properties are toggled
// (removed when the requested properties are empty), with the patch the tape holds or
// decide_toggle() gives; elsewhere nothing changes.
void toggle_run_properties(docx::Docx&, docx::RPr const& requested, Cursor const& caret, DecisionTape&);

// Applies a run patch to the runs between two cursors (either order, same story): runs are
// divided at the two ends; the mark of every paragraph the range covers to its end is patched
// too. Runs inside hyperlinks, revisions, content controls and cells are reached.
void apply_run_format(docx::Docx&, RunFormatPatch const&, Cursor const& a, Cursor const& b);

// A paragraph patch at the caret's paragraph, or on every paragraph from the paragraph of one
// end to that of the other (cells between included).
void apply_paragraph_format(docx::Docx&, ParagraphFormatPatch const&, Cursor const& caret);
void apply_paragraph_format_range(docx::Docx&, ParagraphFormatPatch const&, Cursor const& a, Cursor const& b);

// A section patch on section `n`; nothing past the last section.
void apply_section_format(docx::Docx&, SectionFormatPatch const&, uint64_t n);

// The two settings of a page setup change (even and odd headers, gutter at top), each only
// when the payload holds it.
void apply_settings_change(docx::Docx&, docx::Settings const&);

}
