#include "docx/parts/Sections.h"

#include "docx/core/Element.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/section/HeaderFooterReference.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/settings/Settings.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Docx.h"

namespace quarvel::docx {

bool ends_section(Element const& element)
{
    auto const* paragraph = element.as<P>();
    return paragraph && paragraph->ppr() && paragraph->ppr()->sect_pr();
}

std::vector<SectPr const*> document_sections(Docx const& document)
{
    std::vector<SectPr const*> sections;
    for (auto const& element : document.document.body.children) {
        if (ends_section(element))
            sections.push_back(element.as<P>()->ppr()->sect_pr());
    }
    sections.push_back(&document.document.body.sect_pr);
    return sections;
}

SectPr const& section_properties_at(Docx const& document, uint64_t n)
{
    uint64_t seen = 0;
    for (auto const& element : document.document.body.children) {
        if (ends_section(element) && seen++ == n)
            return *element.as<P>()->ppr()->sect_pr();
    }
    return document.document.body.sect_pr;
}

SectPr& section_properties_at(Docx& document, uint64_t n)
{
    // Through the paragraph's properties for change: properties it shares become its own.
    uint64_t seen = 0;
    for (auto& element : document.document.body.children) {
        if (ends_section(element) && seen++ == n)
            return *element.as<P>()->ppr()->sect_pr();
    }
    return document.document.body.sect_pr;
}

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
    if (section >= in_force.size())
        section = in_force.size() - 1;
    auto type = reference_type_for_page(page, place, has_title_page(section_properties_at(document, section)), document.settings.even_and_odd_headers());
    std::string const& id = in_force[section].id(side, type);
    if (id.empty())
        return std::nullopt;
    return id;
}

}
