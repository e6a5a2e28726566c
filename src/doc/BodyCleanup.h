#pragma once

#include "docx/core/Element.h"

#include <vector>

namespace quarvel::doc {

// Clean-up of a converted body's top-level paragraphs (headers, footers and notes untouched).

// A paragraph whose properties ask for a page break before it gets a page-break run as its first
// child instead (a centred one preceded by an empty centred paragraph puts it into that
// paragraph), and the property goes.
void insert_page_breaks(docx::ElementList& body);

// A run holding only texts joins the run before it when that holds only texts or only a tab and
// the two have equal properties (an absent w:rPr equals an empty one); its texts are appended.
// Paragraphs in table cells too.
void merge_text_runs(docx::ElementList& body);

}
