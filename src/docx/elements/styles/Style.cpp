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
    static constexpr std::array<std::string_view, 22> order {
        "w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine", "w:hidden", "w:uiPriority",
        "w:semiHidden", "w:unhideWhenUsed", "w:qFormat", "w:locked", "w:personal", "w:personalCompose",
        "w:personalReply", "w:rsid", "w:pPr", "w:rPr", "w:tblPr", "w:trPr", "w:tcPr", "w:tblStylePr"
    };
    return order;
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
