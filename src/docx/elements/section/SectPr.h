#pragma once

#include "docx/core/ShapeRecords.h"
#include "docx/elements/section/PgMar.h"
#include "docx/elements/section/PgSz.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// w:sectPr: the properties of one section. Every child is kept, in the schema's order; typed
// access finds the page size, margins, break kind, references and note properties, and a
// property set by an edit goes to its place.
struct SectPr final : TypedContainer<SectPr> {
    // An A4 page (11906 x 16838 twips), margins of 1440, header and footer 708, no gutter.
    static SectPr make_default();

    PgSz const* pg_sz() const { return last<PgSz>(); }
    PgMar const* pg_mar() const { return last<PgMar>(); }
    // The page size and margins for layout, the defaults where the section has none.
    PageSize page_size() const;
    PageMargins page_margins() const;
    void set_page_size(PageSize);
    void set_page_margins(PageMargins const&);

    // The kind of break that starts the section: nothing without w:type, a new page for a
    // w:type without a known word.
    std::optional<ST_SectionMark> section_type() const;
    void set_section_type(ST_SectionMark);

    PaperSrc const* paper_source() const { return last<PaperSrc>(); }
    FootnotePr const* footnote_properties() const { return last<FootnotePr>(); }
    EndnotePr const* endnote_properties() const { return last<EndnotePr>(); }

    // The relationship id of the header or footer that serves the given pages (the last
    // reference of that type), or nothing.
    std::optional<std::string_view> header_id(ST_HdrFtr) const;
    std::optional<std::string_view> footer_id(ST_HdrFtr) const;
    // Adds a reference before the other section properties (the id in escaped form).
    void add_header_reference(ST_HdrFtr, std::string_view relationship_id);
    void add_footer_reference(ST_HdrFtr, std::string_view relationship_id);
};

}
