#pragma once

#include "doc/DocModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::doc {

// Appends a run holding a text box with the paragraphs to the paragraph (DocxRecords builds
// it); the box is `width` twips wide and grows to its text.
void append_textbox_run(docx::P&, DocStory&& blocks, uint32_t width);

// A copy of story `index` whose blocks draw fresh block ids; empty past the last story.
DocStory copy_story(std::vector<DocStory> const&, size_t index);

// Whether two stories have the same text: the texts of the w:t of each paragraph's direct runs,
// a line feed between paragraphs (those of tables too); formatting and everything else plays
// no part.
bool same_story_text(DocStory const&, DocStory const&);

// The width of a section's text in twips: the page less its side margins (the page's width
// when the margins leave nothing).
uint32_t text_width(DocSection const&);

}
