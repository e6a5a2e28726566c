#pragma once

#include "docx/parts/Docx.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// The sections of a document, the one walk that layout, cursors, editing and search share:
// the section properties of the top-level body blocks that end a section, in order, then the
// body's own. A w:sectPr in a table or a text box ends no section.
std::vector<SectPr const*> document_sections(Docx const&);

// Whether a top-level body element ends a section: a paragraph with a w:sectPr, or a block
// content control (w:sdt) holding one among its paragraphs, its nested controls' included.
bool ends_section(Element const&);

// The section properties a top-level body element ends its section with, or none: a
// paragraph's own; for a content control, those of the last paragraph inside it that holds
// a w:sectPr (the control is one block of the body, so it ends one section at most).
SectPr const* section_ended_by(Element const&);
SectPr* section_ended_by(Element&);

// The properties of section `n`: the n-th section-ending paragraph's, else the body's own.
SectPr const& section_properties_at(Docx const&, uint64_t n);
SectPr& section_properties_at(Docx&, uint64_t n);

// Which side of the page a part is shown on.
enum class HeaderFooterSide : uint8_t {
    Header,
    Footer,
};

// The header and footer relationship ids in force for one section, by ST_HdrFtr (default,
// even, first): its own reference of a type, else the one in force for the section before.
// Empty where no section up to this one has a reference of that type.
struct ReferencesInForce {
    std::array<std::string, 3> headers;
    std::array<std::string, 3> footers;

    std::string const& id(HeaderFooterSide side, ST_HdrFtr type) const
    {
        return (side == HeaderFooterSide::Header ? headers : footers)[static_cast<size_t>(type)];
    }
};

// The references in force of every section, in section order.
std::vector<ReferencesInForce> references_in_force(Docx const&);

// Whether a page is the first its section opened.
enum class PageInSection : uint8_t {
    First,
    Later,
};

// The type of reference that serves page `page` (1-based, counted over the whole document) of a
// section: the first-page one on the section's first page (and on page 1) when the section has
// a title page, the even one on an even page when the document has even and odd headers, else
// the default one. A reference missing from that type gives no header: there is no fall back to
// the default.
ST_HdrFtr reference_type_for_page(uint64_t page, PageInSection, bool title_page, bool even_and_odd_headers);

// Whether a section has its own first page (w:titlePg on).
bool has_title_page(SectPr const&);

// The relationship id of the header (footer) shown on `page` of section `section`; nothing when
// none is in force for that type of page.
std::optional<std::string> header_footer_for_page(Docx const&, uint64_t section, HeaderFooterSide, uint64_t page, PageInSection);

}
