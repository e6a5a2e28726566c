#pragma once

#include "cursor/PageQueries.h"
#include "docx/parts/Docx.h"

#include <vector>

namespace quarvel::cursor::test {

// Lays a document out the simplest way, for tests and benchmarks until the layout paginates:
// each paragraph of the body cut into lines of `line_length` characters (glyphs 10 units wide,
// lines 20 high), `lines_per_page` lines a page, a paragraph split where a page ends; tables,
// rows, cells and content controls as container blocks, a table split between its rows where a
// page is full; any other element an empty block. Every footnote, endnote and comment that is no separator is shown on the first
// page (as note areas and comment blocks).
std::vector<SharedPage> synthetic_pages(docx::Docx const&, size_t line_length, size_t lines_per_page);

// The texts of the paragraphs the synthetic layout shows in the body, in order.
std::vector<std::string> shown_paragraph_texts(docx::Docx const&);

}
