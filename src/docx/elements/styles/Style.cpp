#include "docx/elements/styles/Style.h"

#include "docx/elements/styles/StyleLeaves.h"
#include "docx/elements/styles/TblStylePr.h"

#include <array>

namespace quarvel::docx {

Style Style::make(ST_StyleType type, std::string_view id)
{
    Style style;
    set_kept(style.style_type, type);
    set_kept(style.style_id, std::string(id));
    return style;
}

ChildOrder Style::child_order()
{
    return schema_order_of(Kind::Style)->names;
}

std::optional<ST_StyleType> Style::type() const
{
    if (!style_type.present())
        return ST_StyleType::Paragraph;
    return style_type.value;
}

bool Style::is_default() const
{
    return default_flag.value && default_flag.value->is_on();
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
