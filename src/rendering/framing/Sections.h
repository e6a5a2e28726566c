#pragma once

#include "docx/parts/Sections.h"
#include "rendering/framing/FramedSection.h"

namespace quarvel::rendering {

// The section walk and the header and footer references in force are the document model's
// (docx/parts/Sections.h); these are the layout's readings of a section's page.

// The page of a section in layout units: size, margins (the gutter added to the left margin,
// or to the top one with `gutter_at_top`) and the header and footer distances.
SectionGeometry section_geometry(docx::SectPr const&, bool gutter_at_top, float twips_per_unit);

// Whether a section starts on a new page: every break but a continuous one does (a next
// column too, the layout having one column), and so does a continuous one whose page size
// differs from the previous section's.
// Which page a section starts on: the next even or odd one for those breaks, else any.
PageParity start_parity(docx::SectPr const&);

bool starts_new_page(docx::SectPr const&, SectionGeometry const& geometry, SectionGeometry const* previous);

// The columns of a section's text area (w:cols): as many equal ones as w:num asks for, w:space
// apart, or the widths and spaces of its w:col children; none for a single column (or columns
// that leave no room). `separator` says whether a line stands between them.
std::vector<FramedRect> section_columns(docx::SectPr const&, FramedRect content, float twips_per_unit, bool& separator);

// The pitch of a section's line grid (w:docGrid of type lines, linesAndChars or snapToChars,
// w:linePitch in twips), in layout units; 0 for no grid, and for a pitch that is not above 0
// or leaves no line of it in the text area's height.
float section_line_pitch(docx::SectPr const&, FramedRect content, float twips_per_unit);

// What a character grid (w:docGrid of type linesAndChars or snapToChars) adds to the advance
// of each East Asian character, in layout units: w:charSpace in 4096ths of a point (a value
// written as an unsigned 32-bit number read as the negative one it stands for), so that a
// character of the document's default size takes one pitch of the grid. 0 without a grid of
// characters, and for a value wider than the text area.
float section_character_spacing(docx::SectPr const&, FramedRect content, float twips_per_unit);

}
