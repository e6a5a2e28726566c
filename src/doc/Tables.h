#pragma once

#include "doc/DocModel.h"
#include "doc/DocxRecords.h"
#include "doc/Story.h"

#include <vector>

namespace quarvel::doc {

// The deepest table nesting built; paragraphs deeper than this stay in the cells at this depth.
constexpr uint32_t max_table_depth = 32;

// Builds the tables of a story from its paragraphs and their places in the tables (one mark a
// paragraph): rows end at row-end marks, whose properties give the cell edges, merges,
// borders and shading; a table nested in a cell goes into that cell. Row-end marks add no
// paragraph. A row that cannot be built (no cells, cell counts other than its edges give, edges
// that go back) and cells left open when their table ends become paragraphs in their place.
DocStory build_tables(FlatStory&&);

}
