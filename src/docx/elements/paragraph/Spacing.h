#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The spacing of a paragraph (w:spacing), also the character spacing of run properties,
// whose w:val is one of the kept attributes. Space in twentieths of a point (universal
// measures converted), `_lines` in hundredths of a line; `line` in 240ths of a line under
// the rule auto, else in twentieths of a point.
struct Spacing final : TypedLeaf<Spacing> {
    Typed<TwipsMeasure> before;
    Typed<uint32_t> before_lines;
    Typed<OnOff> before_autospacing;
    Typed<TwipsMeasure> after;
    Typed<uint32_t> after_lines;
    Typed<OnOff> after_autospacing;
    Typed<SignedTwipsMeasure> line;
    Typed<ST_LineSpacingRule> line_rule;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:before", self.before);
        visit("w:beforeLines", self.before_lines);
        visit("w:beforeAutospacing", self.before_autospacing);
        visit("w:after", self.after);
        visit("w:afterLines", self.after_lines);
        visit("w:afterAutospacing", self.after_autospacing);
        visit("w:line", self.line);
        visit("w:lineRule", self.line_rule);
    }

    bool operator==(Spacing const&) const = default;
};

}
