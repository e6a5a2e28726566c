#pragma once

#include "docx/parts/Docx.h"
#include "rendering/framing/FramedSection.h"

#include <vector>

namespace quarvel::rendering {

// The sections of a document: the section properties of its top-level paragraphs, in order,
// then the body's own. A w:sectPr nested deeper (in a table, a content control, a text box)
// ends no section.
std::vector<docx::SectPr const*> document_sections(docx::Docx const&);

// Whether a top-level body element ends a section (a paragraph with a w:sectPr).
bool ends_section(docx::Element const&);

// The page of a section in layout units: size, margins (the gutter added to the left margin,
// or to the top one with `gutter_at_top`) and the header and footer distances.
SectionGeometry section_geometry(docx::SectPr const&, bool gutter_at_top, float twips_per_unit);

// Whether a section starts on a new page: every break but a continuous one does (a next
// column too, the layout having one column), and so does a continuous one whose page size
// differs from the previous section's.
bool starts_new_page(docx::SectPr const&, SectionGeometry const& geometry, SectionGeometry const* previous);

}
