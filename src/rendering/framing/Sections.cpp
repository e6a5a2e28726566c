#include "rendering/framing/Sections.h"

namespace quarvel::rendering {

SectionGeometry section_geometry(docx::SectPr const& properties, bool gutter_at_top, float twips_per_unit)
{
    docx::PageSize const size = properties.page_size();
    docx::PageMargins const margins = properties.page_margins();
    float const width = static_cast<float>(size.width);
    float const height = static_cast<float>(size.height);
    float top = static_cast<float>(margins.top);
    float left = static_cast<float>(margins.left);
    (gutter_at_top ? top : left) += static_cast<float>(margins.gutter);

    SectionGeometry geometry;
    geometry.page_width = width / twips_per_unit;
    geometry.page_height = height / twips_per_unit;
    geometry.content = FramedRect {
        left / twips_per_unit,
        top / twips_per_unit,
        (width - static_cast<float>(margins.right)) / twips_per_unit,
        (height - static_cast<float>(margins.bottom)) / twips_per_unit,
    };
    geometry.header_distance = static_cast<float>(margins.header) / twips_per_unit;
    geometry.footer_distance = static_cast<float>(margins.footer) / twips_per_unit;
    return geometry;
}

PageParity start_parity(docx::SectPr const& properties)
{
    auto type = properties.section_type();
    if (type == docx::ST_SectionMark::EvenPage)
        return PageParity::Even;
    if (type == docx::ST_SectionMark::OddPage)
        return PageParity::Odd;
    return PageParity::Any;
}

bool starts_new_page(docx::SectPr const& properties, SectionGeometry const& geometry, SectionGeometry const* previous)
{
    auto type = properties.section_type();
    if (!type || *type != docx::ST_SectionMark::Continuous)
        return true;
    return previous && (previous->page_width != geometry.page_width || previous->page_height != geometry.page_height);
}

}
