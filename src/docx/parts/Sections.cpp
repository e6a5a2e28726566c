/*
 * Finds which sections a document has and which header or footer each page of them shows. One
 * recursive helper finds the section properties a body block ends its section with, and the walks
 * over the body build on it, taking the body's own properties as the last section. From that list
 * the header and footer references are carried forward section by section, and a page's number,
 * place and section settings then pick one of them.
 */
#include "docx/parts/Sections.h"

#include "docx/core/Element.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/section/HeaderFooterReference.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/settings/Settings.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Docx.h"

namespace quarvel::docx {

namespace {

// Content controls nested deeper than this are not looked into (the reader bounds depth too).
constexpr int max_control_depth = 256;

// The section properties a block ends its section with; within a content control's blocks,
// those of the last paragraph holding a w:sectPr, the controls nested in it looked into.
template <typename Block>
auto ended_by(Block& block, int depth) -> decltype(block.template as<P>()->ppr()->sect_pr())
{
    if (auto* paragraph = block.template as<P>())
        return paragraph->ppr() ? paragraph->ppr()->sect_pr() : nullptr;
    auto* control = block.template as<Sdt>();
    if (!control || depth >= max_control_depth)
        return nullptr;
    // Backwards, so the first hit is the last in document order: for paragraphs with A, with B and
    // with none, the result is B.
    for (size_t i = control->children.size(); i-- > 0;) {
        if (auto* found = ended_by(control->children[i], depth + 1))
            return found;
    }
    return nullptr;
}

}

SectPr const* section_ended_by(Element const& element)
{
    return ended_by(element, 0);
}

SectPr* section_ended_by(Element& element)
{
    // Through the paragraph's properties for change: properties it shares become its own.
    return ended_by(element, 0);
}

bool ends_section(Element const& element)
{
    return section_ended_by(element) != nullptr;
}

// Never empty: a body whose blocks end no section gives one, the body's own.
std::vector<SectPr const*> document_sections(Docx const& document)
{
    std::vector<SectPr const*> sections;
    for (auto const& element : document.document.body.children) {
        if (auto const* ended = section_ended_by(element))
            sections.push_back(ended);
    }
    sections.push_back(&document.document.body.sect_pr);
    return sections;
}

SectPr const& section_properties_at(Docx const& document, uint64_t n)
{
    uint64_t seen = 0;
    for (auto const& element : document.document.body.children) {
        // `seen` goes up only on blocks that end a section. With two such blocks, n = 1 stops at
        // the second, and n = 2 or more falls through to the body's.
        if (auto const* ended = section_ended_by(element); ended && seen++ == n)
            return *ended;
    }
    return document.document.body.sect_pr;
}

SectPr& section_properties_at(Docx& document, uint64_t n)
{
    uint64_t seen = 0;
    for (auto& element : document.document.body.children) {
        if (auto* ended = section_ended_by(element); ended && seen++ == n)
            return *ended;
    }
    return document.document.body.sect_pr;
}

// `current` lives across the loop and each section gets a copy, which is the inheritance: if
// section 0 names rId4 as default header and section 1 names none, both hold rId4. Of two valid
// references of one type in a section, the later wins.
std::vector<ReferencesInForce> references_in_force(Docx const& document)
{
    std::vector<ReferencesInForce> result;
    ReferencesInForce current;
    // A reference counts only when its id names a part of its own kind: a missing or mistyped
    // one leaves the section with what it inherits.
    auto names_part = [&](std::string_view id, Kind kind) {
        auto const* part = document.header_footer(id);
        return part && part->is(kind);
    };
    for (auto const* section : document_sections(document)) {
        for (auto const& child : section->children) {
            if (auto const* reference = child.as<HeaderReference>(); reference && names_part(reference->relationship_id(), Kind::Hdr))
                current.headers[static_cast<size_t>(reference->pages())] = std::string(reference->relationship_id());
            else if (auto const* reference = child.as<FooterReference>(); reference && names_part(reference->relationship_id(), Kind::Ftr))
                current.footers[static_cast<size_t>(reference->pages())] = std::string(reference->relationship_id());
        }
        result.push_back(current);
    }
    return result;
}

// With a title page, page 1 takes the first-page type even when its place is `Later`. With even
// and odd headers on, page 4 otherwise gives `Even`; with them off, `Default`.
ST_HdrFtr reference_type_for_page(uint64_t page, PageInSection place, bool title_page, bool even_and_odd_headers)
{
    if (title_page && (page == 1 || place == PageInSection::First))
        return ST_HdrFtr::First;
    if (page % 2 == 1 || !even_and_odd_headers)
        return ST_HdrFtr::Default;
    return ST_HdrFtr::Even;
}

bool has_title_page(SectPr const& section)
{
    auto const* title_page = section.last<TitlePg>();
    return title_page && toggle_is_on(title_page->val);
}

std::optional<std::string> header_footer_for_page(Docx const& document, uint64_t section, HeaderFooterSide side, uint64_t page, PageInSection place)
{
    auto in_force = references_in_force(document);
    if (in_force.empty())
        return std::nullopt;
    // A section past the end counts as the last: of three sections, 7 becomes 2, the body's own.
    // The clamp comes before both lookups, so they speak of the same section.
    if (section >= in_force.size())
        section = in_force.size() - 1;
    auto type = reference_type_for_page(page, place, has_title_page(section_properties_at(document, section)), document.settings.even_and_odd_headers());
    std::string const& id = in_force[section].id(side, type);
    if (id.empty())
        return std::nullopt;
    return id;
}

}
