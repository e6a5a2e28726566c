/*
 * Computes how many positions an element takes up in its paragraph by walking its subtree: leaf
 * kinds have a fixed or text-based count, and other kinds sum their children through the span
 * overload, which calls back into the element overload. Generic elements that draw a character
 * without being counted are looked up separately, by name.
 */
#include "docx/parts/CountedCharacters.h"

#include "docx/core/GenericElement.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/elements/run/T.h"
#include "stdx/Utf8.h"

#include <charconv>
#include <optional>

namespace quarvel::docx {

namespace {

// The digits of a note reference's id in decimal; none for an id that does not read.
uint64_t reference_digits(std::optional<int64_t> id)
{
    if (!id)
        return 0;
    // An int64_t needs at most 20 characters, sign included, so to_chars cannot run out of room
    // here; id 12 gives 2.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *id);
    return static_cast<uint64_t>(result.ptr - buffer);
}

}

uint64_t counted_characters(Element const& element)
{
    switch (element.kind()) {
    case Kind::T:
        return stdx::count_code_points(element.as<T>()->text);
    case Kind::DelText:
        return stdx::count_code_points(element.as<DelText>()->text);
    case Kind::Tab:
    case Kind::Br:
    case Kind::Sym:
    case Kind::Drawing:
    case Kind::CommentReference:
    case Kind::FootnoteRef:
    case Kind::EndnoteRef:
        return 1;
    case Kind::FldChar:
        return 0;
    case Kind::FootnoteReference:
        return reference_digits(element.as<FootnoteReference>()->id());
    case Kind::EndnoteReference:
        return reference_digits(element.as<EndnoteReference>()->id());
    default:
        break;
    }
    auto children = element.children();
    if (!children)
        return 0;
    // The paragraphs of a text box stay apart: a line feed between them.
    uint64_t separators = element.is(Kind::TxbxContent) && !children->empty() ? children->size() - 1 : 0;
    // Two box paragraphs of 3 and 4 characters count 3 + 4 + 1 = 8. The empty check above keeps
    // size() - 1 from wrapping round to a huge value.
    return counted_characters(*children) + separators;
}

std::string_view uncounted_character(Element const& element)
{
    auto const* generic = element.generic();
    if (!generic)
        return {};
    // The match is on the literal prefixed name, so the same element under another prefix gives an
    // empty view.
    if (generic->name == "w:noBreakHyphen")
        return "\u2011";
    if (generic->name == "w:cr")
        return "\n";
    if (generic->name == "w:ptab")
        return "\t";
    return {};
}

uint64_t counted_characters(std::span<Element const> list)
{
    uint64_t count = 0;
    for (auto const& element : list)
        count += counted_characters(element);
    return count;
}

}
