#pragma once

#include "doc/DocModel.h"

#include <string>

namespace quarvel::doc {

// A text dump of a model for golden tests: the styles, sections, lists and pictures, then each
// paragraph of the body with its properties and its runs (properties and content), revision
// containers indented; then the notes and the headers and footers of each section.
std::string dump_model(DocModel const&);
// A paragraph as "p" with its properties, its runs below it; a table as "tbl" with its
// properties and grid, each row as "tr" and each cell as "tc" with theirs, indented, their
// blocks indented below them.
std::string dump_story(DocStory const&);

// The plain text of a story: a paragraph a line, the texts of its runs (inserted ones too,
// deleted ones not), a tab as a tab.
// The paragraphs of tables in order.
std::string story_text(DocStory const&);

}
