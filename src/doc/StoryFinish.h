#pragma once

#include "doc/DocModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::doc {

// The last steps of reading the stories besides the main text.

// Moves a text box's paragraphs out of their story into a text-box run at the end of paragraph
// `paragraph` of `story`; a box found empty (taken by an earlier anchor, or holding only empty
// paragraphs) or an anchor out of range adds nothing. Answers whether it attached the box.
bool attach_textbox(std::vector<docx::P>& story, size_t paragraph, DocStory& box, uint32_t width);

// Drops the trailing empty paragraphs of the header stories: all of them from the note
// separators (stories 0 to 5) and from the headers and footers of a section that does not
// have all six stories; a default header or footer that has text of its own keeps one.
void trim_header_stories(std::vector<DocStory>& headers, std::vector<uint32_t> const& bounds, size_t section_count);

// The six headers and footers of each section (stories 6s + 6 to 6s + 11), copied; a section
// whose six texts repeat the previous section's stores none and takes those over. Even and
// first-page stories stay when their text equals the default one: dropping them would blank
// those pages.
std::vector<HeaderFooterSet> header_footer_sets(std::vector<DocStory> const& headers, size_t section_count);

}
