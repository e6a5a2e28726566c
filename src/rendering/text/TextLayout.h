#pragma once

#include "rendering/text/LaidOutText.h"
#include "rendering/text/RowPlacement.h"
#include "rendering/text/TabStop.h"

#include <memory>
#include <span>

namespace quarvel::rendering {

class FontSet;

// Lays out a text job: paragraphs at its newlines, rows cut at the wrap width, aligned by the
// justification, stacked from y 0, each row with its mesh. Tab stops are sorted by their
// positions from the start of the paragraph. New sized families and glyphs are added to the
// font set.
LaidOutText layout_text(FontSet& font_set, std::shared_ptr<TextLayoutJob const> job, std::span<TabStop const> tab_stops, Justification justification);

// The bytes of text `layout_text` was given on this thread so far: the work of laying text out
// (and out again) is counted in them.
uint64_t text_bytes_laid_out();

}
