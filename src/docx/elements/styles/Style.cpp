/*
 * Answers queries about one style straight from its attribute fields and child list, caching
 * nothing. The views and pointers returned refer to storage inside the style, so do not hold them
 * across an edit of it or past its lifetime.
 */
#include "docx/elements/styles/Style.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/styles/TblStylePr.h"

namespace quarvel::docx {

Style Style::make(ST_StyleType type, std::string_view id)
{
    Style style;
    style.style_type.set(type);
    style.style_id.set(std::string(id));
    return style;
}

std::optional<ST_StyleType> Style::type() const
{
    if (!style_type.present())
        return ST_StyleType::Paragraph;
    // Only an absent w:type falls back to paragraph; a word that was present but not understood is
    // passed on as nothing.
    return style_type.value();
}

bool Style::is_default() const
{
    return on_off_is_on(default_flag);
}

std::optional<std::string_view> Style::name() const
{
    return val_text(last<Name>());
}

std::optional<std::string_view> Style::based_on() const
{
    return val_text(last<BasedOn>());
}

std::vector<TblStylePr const*> Style::tbl_style_prs() const
{
    std::vector<TblStylePr const*> result;
    for (auto const& child : children) {
        if (auto const* condition = child.as<TblStylePr>())
            result.push_back(condition);
    }
    return result;
}

}
