#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The height of a table row (w:trHeight): the height in twips (universal measures converted)
// and its rule.
struct TrHeight final : TypedLeaf<TrHeight> {
    Typed<TwipsMeasure> val;
    Typed<ST_LineSpacingRule> h_rule;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:hRule", self.h_rule);
    }

    static TrHeight make(uint32_t twips, ST_LineSpacingRule rule)
    {
        TrHeight height;
        height.val.set(TwipsMeasure { twips });
        height.h_rule.set(rule);
        return height;
    }

    // The height: nothing when absent, 0 when it is not a measure.
    std::optional<uint32_t> height() const
    {
        if (!val.present())
            return std::nullopt;
        return val.value_or(TwipsMeasure {}).value;
    }
    // The rule: nothing when absent, auto for a word that is no rule.
    std::optional<ST_LineSpacingRule> rule() const
    {
        if (!h_rule.present())
            return std::nullopt;
        return h_rule.value_or(ST_LineSpacingRule::Auto);
    }
};

// A row's properties (w:trPr); what the model does not type (w:cantSplit, w:tblHeader,
// w:gridBefore, ...) is kept as read. Typed: the row height.
struct TrPr final : TypedContainer<TrPr> {
    TrHeight const* tr_height() const { return last<TrHeight>(); }
    void set_tr_height(TrHeight height) { set(std::move(height)); }
};

}
