/*
 * Keeps a row height twice: as the attribute list, which is what gets written, and as a parsed
 * value and rule derived from it. Reading and both setters change the attributes first and then
 * call understand(), so the two forms agree.
 */
#include "docx/elements/table/TrHeight.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"
#include "docx/elements/table/MeasureText.h"
#include "docx/elements/table/ValueRecord.h"

namespace quarvel::docx {

// Indexed by Rule in both directions, so the words must stay in the enum's order: "atLeast" at
// index 2 is Rule::AtLeast.
static constexpr std::string_view rule_words[] = { "auto", "exact", "atLeast" };

std::string_view TrHeight::rule_text(Rule rule)
{
    return rule_words[static_cast<size_t>(rule)];
}

TrHeight TrHeight::make(uint32_t twips, Rule rule)
{
    TrHeight height;
    height.set_val(twips);
    height.set_h_rule(rule);
    return height;
}

void TrHeight::understand()
{
    auto val = find_attribute(m_attributes, "w:val");
    // A w:val that does not parse gives 0, while a missing one gives nothing.
    m_val = val ? std::optional<uint32_t>(parse_twips_measure(*val).value_or(0)) : std::nullopt;
    m_h_rule.reset();
    if (auto rule = find_attribute(m_attributes, "w:hRule")) {
        // Auto stands unless a word matches: "exact" gives index 1, Rule::Exact.
        m_h_rule = Rule::Auto;
        for (size_t i = 0; i < std::size(rule_words); ++i) {
            if (*rule == rule_words[i])
                m_h_rule = static_cast<Rule>(i);
        }
    }
}

void TrHeight::set_val(uint32_t twips)
{
    set_attribute(m_attributes, "w:val", std::to_string(twips));
    understand();
}

void TrHeight::set_h_rule(Rule rule)
{
    set_attribute(m_attributes, "w:hRule", rule_text(rule));
    understand();
}

TrHeight TrHeight::read_attributes(StartTag const& tag, ElementReader& reader)
{
    TrHeight height;
    height.m_attributes = reader.read_all_attributes(tag);
    height.understand();
    return height;
}

void TrHeight::read(StartTag const& tag, ElementReader& reader)
{
    read_leaf_content(tag, reader);
}

stdx::ErrorOr<void> TrHeight::write(TextSink& sink) const
{
    return write_empty_element(sink, "w:trHeight", m_attributes);
}

}
