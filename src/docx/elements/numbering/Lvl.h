#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// w:lvl: one level of a list. Its three attributes are typed; its children (start, number
// format, label text, paragraph and run properties...) stay in one list in source order.
struct Lvl final : TypedContainer<Lvl> {
    Typed<uint64_t> ilvl;
    Typed<LongHex> tplc;
    Typed<OnOff> tentative;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:ilvl", self.ilvl);
        visit("w:tplc", self.tplc);
        visit("w:tentative", self.tentative);
    }

    static Lvl make(uint64_t level);

    // The level index; 0 when w:ilvl is absent or unreadable.
    uint64_t level() const { return ilvl.value_or(0); }
    // w:val of w:start (0 when unreadable); nothing without w:start.
    std::optional<int64_t> start() const;
    // The number format; nothing without w:numFmt.
    std::optional<ST_NumberFormat> number_format() const;
    // w:val of w:lvlText (escaped form); nothing without one.
    std::optional<std::string_view> level_text() const;
    // w:val of w:lvlRestart; nothing without it.
    std::optional<int64_t> restart() const;
    // The paragraph style tied to the level (w:pStyle), or nothing.
    std::optional<std::string_view> p_style() const;
    // Whether w:isLgl asks for legal numbering (Arabic numbers at every level).
    bool is_legal() const;
    // What follows the label: a tab unless w:suff says otherwise.
    ST_LevelSuffix suffix() const;
    // The label's justification: left unless w:lvlJc says otherwise.
    ST_Jc justification() const;

    NumFmt const* num_fmt() const { return last<NumFmt>(); }
    LvlText const* lvl_text() const { return last<LvlText>(); }
    PPr const* p_pr() const { return last<PPr>(); }
    RPr const* r_pr() const { return last<RPr>(); }
};

}
