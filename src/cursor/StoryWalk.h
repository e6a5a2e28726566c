#pragma once

#include "cursor/Cursor.h"

#include <functional>
#include <optional>
#include <vector>

namespace quarvel::cursor {

// The story lists of a document in the order the editing model visits them when it renumbers
// or removes comment marks and note references: the body, every footnote and every endnote
// that is no separator (known by w:type), every header and footer part (the package's map
// order, a shared part once), then every comment (so that a mark inside a comment keeps its
// target too).
void for_each_story_list(docx::Docx&, std::function<void(docx::ElementList&)> const&);

// Whether an element's children can hold text, marks or references: not those of property
// records (paragraph, run, section, table, row, cell and control properties), which the walks
// pass over.
bool holds_content(docx::Kind);

// Every element of every story, depth first, each before its children; no recursion, so
// nesting of any depth is walked.
void for_each_element(docx::Docx&, std::function<void(docx::Element&)> const&);

// Every paragraph of a story list, depth first, a paragraph before those nested in it (in text
// boxes), with the cursor of its start: its path from the list, and for the body the section
// it lies in (a top-level paragraph holding a w:sectPr ends its section). The cursor is absent
// for a paragraph deeper than a path can name.
void for_each_paragraph(docx::ElementList const& list, Story const& story, std::function<void(docx::P const&, std::optional<Cursor> const&)> const&);

// The elements of a paragraph's own text in order, each with the characters before it: the
// marks and texts of its runs, hyperlinks, revisions and controls. An element with text of
// its own (a text, a reference, a drawing) is not entered, nor is a paragraph nested inside
// (its text counts, its marks are its own).
void for_each_own_element(docx::P const&, std::function<void(docx::Element const&, uint64_t start)> const&);

// The runs of a paragraph in order: its own runs, the runs of a w:del or w:ins among its
// children, and of a w:del inside such a w:ins.
std::vector<docx::R*> paragraph_runs(docx::P&);

}
