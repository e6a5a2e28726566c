#pragma once

#include "docx/parts/Sections.h"
#include "rendering/Numbered.h"
#include "rendering/framing/BlockReference.h"
#include "rendering/framing/FramedSection.h"

#include <optional>
#include <vector>

namespace quarvel::rendering {

// The numbered document and one framed section per document section.
struct Framed {
    Numbered numbered;
    std::vector<FramedSection> sections;
    bool even_and_odd_headers { false };
    // The notes of the headers, footers and the body's blocks before `body_index`, as framing
    // last counted them, for the next framing of a later block to go on from. Edits that
    // change a block before it, move blocks or frame a header or footer again let it go.
    struct NotesBefore {
        uint64_t body_index { 0 };
        uint64_t footnotes { 0 };
        uint64_t endnotes { 0 };
    };
    std::optional<NotesBefore> notes_before;

    // The block list of a story for change in place: a header or footer of section
    // `section_i` (by the page that shows it, or by its part's relationship id), or the
    // content of the footnote, endnote or comment with the story's w:id. Nothing for the body
    // (spread over the sections) and for a story the stage does not hold.
    std::vector<FramedBlock>* story_blocks(Story const&, uint64_t section_i);
    std::vector<FramedBlock> const* story_blocks(Story const&, uint64_t section_i) const;
};

// The kind of header (or footer) a page shows: the first-page one on the first page of a
// title-page section, the even one on even pages when the document has even-and-odd headers
// and the section an even one, else the default one.
HeaderFooterKind header_footer_kind_for_page(FramedSection const&, docx::HeaderFooterSide, uint64_t page, SectionPage, bool even_and_odd_headers);
// The blocks of that header (or footer); nothing when the section has none of that kind.
std::vector<FramedBlock> const* header_footer_for_page(FramedSection const&, docx::HeaderFooterSide, uint64_t page, SectionPage, bool even_and_odd_headers);

// Every top-level block of a framed stage in the order framing meets them: the headers and
// footers of each section (default, first, even headers, then footers), then the body.
void for_each_framed_block(Framed const&, std::function<void(FramedBlock const&)> const&);

}
