#pragma once

#include "docx/elements/styles/ContainerRecord.h"
#include "docx/elements/styles/KeptValue.h"
#include "docx/elements/styles/TypedRecord.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// w:style: one style definition. Its four attributes are typed; its children stay in one list
// in source order, every w:tblStylePr among them.
struct Style final : TypedContainer<Style> {
    KeptValue<ST_StyleType> style_type;
    KeptValue<std::string> style_id;
    KeptValue<OnOff> default_flag;
    KeptValue<OnOff> custom_style;

    // The typed attributes, in the order they are written.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:type", self.style_type);
        visit("w:styleId", self.style_id);
        visit("w:default", self.default_flag);
        visit("w:customStyle", self.custom_style);
    }

    // A new style of a type and id (the id in escaped form).
    static Style make(ST_StyleType, std::string_view id);

    static ChildOrder child_order();
    Element& set_child(Element child) { return ContainerRecord::set_child(std::move(child), child_order()); }

    // The type: paragraph when w:type is absent, nothing for a word that is no style type.
    std::optional<ST_StyleType> type() const;
    std::string_view id() const { return style_id.raw ? std::string_view(*style_id.raw) : std::string_view(); }
    // Whether w:default makes this the default style of its type: any value but "false",
    // "off" and "0".
    bool is_default() const;

    // w:val of w:name and of w:basedOn (escaped form), when the style has them.
    std::optional<std::string_view> name() const;
    std::optional<std::string_view> based_on() const;

    PPr const* p_pr() const { return last<PPr>(); }
    RPr const* r_pr() const { return last<RPr>(); }
    TblPr const* tbl_pr() const { return last<TblPr>(); }
    TrPr const* tr_pr() const { return last<TrPr>(); }
    TcPr const* tc_pr() const { return last<TcPr>(); }
    PPr* p_pr() { return last<PPr>(); }
    RPr* r_pr() { return last<RPr>(); }
    TblPr* tbl_pr() { return last<TblPr>(); }
    // Every w:tblStylePr, in order.
    std::vector<TblStylePr const*> tbl_style_prs() const;
};

}
