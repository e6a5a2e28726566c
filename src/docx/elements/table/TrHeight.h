#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The height of a table row (w:trHeight). Every attribute is kept as written and in
// order; the height and its rule are also held understood. Edits go through the setters.
struct TrHeight {
    // The height rule (the standard's ST_HeightRule).
    enum class Rule : uint8_t {
        Auto,
        Exact,
        AtLeast,
    };

    static TrHeight make(uint32_t twips, Rule);

    // w:val in twentieths of a point (a universal measure converted); nothing when absent,
    // 0 when it is not a measure.
    std::optional<uint32_t> val() const { return m_val; }
    // w:hRule; nothing when absent, auto for a word that is no rule.
    std::optional<Rule> h_rule() const { return m_h_rule; }
    Attributes const& attributes() const { return m_attributes; }

    void set_val(uint32_t twips);
    void set_h_rule(Rule);

    static std::string_view rule_text(Rule);

    static TrHeight read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

private:
    void understand();

    Attributes m_attributes;
    std::optional<uint32_t> m_val;
    std::optional<Rule> m_h_rule;
};

}
