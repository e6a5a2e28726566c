#pragma once

#include "docx/core/TypedRecord.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// w:style: one style definition. Its four attributes are typed; its children stay in one list
// in source order, every w:tblStylePr among them.
struct Style final : TypedContainer<Style> {
    Typed<ST_StyleType> style_type;
    Typed<Text> style_id;
    Typed<OnOff> default_flag;
    Typed<OnOff> custom_style;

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

    // The type: paragraph when w:type is absent, nothing for a word that is no style type.
    std::optional<ST_StyleType> type() const;
    std::string_view id() const { return style_id.text(); }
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
