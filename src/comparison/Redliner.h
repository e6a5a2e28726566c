#pragma once

#include "comparison/RedlineMarks.h"
#include "cursor/Cursor.h"
#include "docx/parts/Docx.h"
#include "docx/parts/Sections.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::comparison {

// The relationship id of the tagline's link.
inline constexpr std::string_view tagline_relationship_id = "rQuarvelBrandId";
// The maker's web site, where the tagline links to.
std::string_view tagline_address();

// What pairing the stories of the two documents needs, gathered once per redline: the modified
// document's sections and the original's header and footer references in force.
struct StoryCounterparts {
    std::vector<docx::SectPr const*> modified_sections;
    std::vector<docx::ReferencesInForce> original_references;

    static StoryCounterparts of(docx::Docx const& original, docx::Docx const& modified);
};

// The stories of the modified document that are compared, each once: the body, the headers
// and footers its sections reference (headers before footers, section by section), then its
// footnotes. Endnotes and comments are left as they are.
std::vector<cursor::Story> compared_stories(docx::Docx const& modified, StoryCounterparts const&);

// The original's story that a story of the modified document is compared with. A header or
// footer is found by the section and kind (default, even, first) that the modified document
// references it from, through the original's own references in force there: relationship ids
// of two packages are unrelated. Nothing when the original has no such story.
std::optional<cursor::Story> original_story(cursor::Story const& modified_story, StoryCounterparts const&);

// Marks the differences of one story of the modified document in the redline, a copy of the
// modified document: text only the modified document has takes the inserted marks over its
// range (a paragraph mark only when the mark itself is new), and what only the original has
// is put back before it as copies of the original's runs, paragraphs, rows and tables with
// their own properties and the deleted marks. Whole paragraphs show as whole (see
// slide_to_paragraphs); nothing of the original is dropped, also when the modified story has
// no paragraph. The marks are coloured, or black in blackline mode.
void mark_differences(cursor::Story const& modified_story, docx::Docx const& original, docx::Docx const& modified, docx::Docx& redline, BlacklineMode);

// Appends the right-aligned tagline paragraph, a link to the maker's site in the current
// locale's words. The link's relationship is "rQuarvelBrandId", reused when the document
// already has it as the same link, else under a fresh id.
void append_tagline(docx::Docx&);

// The redline package: a copy of the modified package with the differences of every compared
// story marked, the headers and footers the modified document no longer has put back as
// deleted, and the tagline appended, its marks coloured or black as `blackline` says. Neither
// side changes.
docx::Docx redline_package(docx::Docx const& original, docx::Docx const& modified, BlacklineMode blackline);

}
