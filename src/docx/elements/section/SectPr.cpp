#include "docx/elements/section/SectPr.h"

#include "docx/elements/section/HeaderFooterReference.h"
#include "docx/elements/section/NoteProperties.h"
#include "docx/elements/section/PaperSrc.h"

namespace quarvel::docx {

SectPr SectPr::make_default()
{
    SectPr section;
    section.children.push_back(Element::make<PgSz>(PgSz::make(PageSize {})));
    section.children.push_back(Element::make<PgMar>(PgMar::make(PageMargins {})));
    return section;
}

PageSize SectPr::page_size() const
{
    auto const* record = pg_sz();
    return record ? record->size() : PageSize {};
}

PageMargins SectPr::page_margins() const
{
    auto const* record = pg_mar();
    return record ? record->margins() : PageMargins {};
}

void SectPr::set_page_size(PageSize size)
{
    set_child(Element::make<PgSz>(PgSz::make(size)));
}

void SectPr::set_page_margins(PageMargins const& margins)
{
    set_child(Element::make<PgMar>(PgMar::make(margins)));
}

std::optional<ST_SectionMark> SectPr::section_type() const
{
    auto const* type = last<Type>();
    if (!type)
        return std::nullopt;
    return type->val.value_or(ST_SectionMark::NextPage);
}

void SectPr::set_section_type(ST_SectionMark mark)
{
    set_child(Element::make<Type>(Type::with_val(mark)));
}

template<typename Reference>
static std::optional<std::string_view> reference_id(SectPr const& section, ST_HdrFtr pages)
{
    std::optional<std::string_view> found;
    for (auto const& child : section.children) {
        if (auto const* reference = child.as<Reference>(); reference && reference->pages() == pages)
            found = reference->relationship_id();
    }
    return found;
}

std::optional<std::string_view> SectPr::header_id(ST_HdrFtr pages) const
{
    return reference_id<HeaderReference>(*this, pages);
}

std::optional<std::string_view> SectPr::footer_id(ST_HdrFtr pages) const
{
    return reference_id<FooterReference>(*this, pages);
}

void SectPr::add_header_reference(ST_HdrFtr pages, std::string_view relationship_id)
{
    insert_child(Element::make<HeaderReference>(HeaderReference::make(pages, relationship_id)));
}

void SectPr::add_footer_reference(ST_HdrFtr pages, std::string_view relationship_id)
{
    insert_child(Element::make<FooterReference>(FooterReference::make(pages, relationship_id)));
}

}
