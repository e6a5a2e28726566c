#pragma once

#include "docx/parts/Docx.h"

#include <string>

namespace quarvel::docx {

// A package that was never stored: content types, the document with its five standard
// relationships and an A4 section, styles holding the "Hyperlink" character style, settings,
// numbering, font table and a complete theme. Footnotes, endnotes and comments are empty.
Docx new_package();

// The package of File > New: a new package whose body holds one paragraph with one run and
// one empty text.
Docx new_blank_package();

// A one-paragraph package of a plain text, for comparing two texts: the default run fonts
// are "Times New Roman", and the paragraph (w14:paraId "00000000") holds one run with the
// whole text.
Docx new_redline_package(std::string_view text);

// Installs `fonts` as the document default run fonts (w:docDefaults/w:rPrDefault/w:rPr),
// creating those records when the styles lack them; the former w:rFonts is replaced whole.
void set_default_fonts(Docx&, RFonts fonts);

// Appends a paragraph at the end of the document body (before its final section properties).
void add_paragraph(Docx&, P paragraph);

// Every section's properties in document order: those held in the properties of paragraphs
// anywhere in the body (tables, content controls, text boxes included), then the body's own.
std::vector<SectPr const*> section_properties(Docx const&);

}
