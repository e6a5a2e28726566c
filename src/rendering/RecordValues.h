#pragma once

#include "docx/core/Records.h"
#include "stdx/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What layout reads of the document's records, in one place, so that a change to how records
// hold their values touches only these helpers.
namespace quarvel::rendering::values {

// Whether a toggle property (w:b, w:keepLines, w:titlePg, ...) is present and on: present
// without a value, or with a value that does not switch it off.
template<typename Leaf>
bool is_on(Leaf const* leaf)
{
    return leaf && docx::toggle_is_on(leaf->val);
}

// A toggle's state when it is present; nothing when absent.
template<typename Leaf>
std::optional<bool> toggle(Leaf const* leaf)
{
    if (!leaf)
        return std::nullopt;
    return docx::toggle_is_on(leaf->val);
}

// The understood value of an optional typed attribute; nothing when absent or not understood.
template<typename Value>
std::optional<Value> attribute(docx::OptionalAttribute<Value> const& field)
{
    if (!field)
        return std::nullopt;
    return field->value;
}

// Whether an optional typed attribute is present (read or not).
template<typename Value>
bool has_attribute(docx::OptionalAttribute<Value> const& field)
{
    return field.has_value();
}

// The understood w:val of a one-value leaf; nothing without the leaf or a readable value.
template<typename Leaf>
auto val(Leaf const* leaf) -> decltype(leaf->val.val)
{
    if (!leaf)
        return std::nullopt;
    return leaf->val.val;
}

// Whether a one-value leaf carries a w:val at all (read or not).
template<typename Leaf>
bool has_val(Leaf const* leaf)
{
    return leaf && leaf->val.raw_val.has_value();
}

// The child list of an element; empty for a leaf kind.
std::span<docx::Element const> children(docx::Element const&);

// The first mc:Choice and the first mc:Fallback of an alternate content, each or both absent.
struct AlternateBranches {
    docx::Element const* choice { nullptr };
    docx::Element const* fallback { nullptr };
};
AlternateBranches alternate_branches(docx::Element const& alternate_content);

// A colour that is not auto.
std::optional<stdx::Color> colour(docx::HexColor const&);
std::optional<stdx::Color> colour(docx::OptionalAttribute<docx::HexColor> const&);

// A stored text (escaped, as written in the file) as plain text.
std::string plain(std::string_view stored);

// The text of a w:t or a w:delText.
std::string_view text_of(docx::T const&);
std::string_view text_of(docx::DelText const&);

// Whether a note's w:type is "separator".
template<typename Note>
bool is_separator_note(Note const& note)
{
    auto type = note.type();
    return type && *type == "separator";
}

// The label text of a list level (plain): empty for a w:lvlText without a value, nothing
// without w:lvlText.
std::optional<std::string> level_text(docx::Lvl const&);

// The paragraph built for a comment's header line: a run with the author in #3794FF, then,
// when `date` is given, a run with " on " and the date in #646464.
docx::P comment_header_paragraph(std::string author, std::optional<std::string> date);

}
