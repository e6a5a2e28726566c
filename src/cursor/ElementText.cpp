/*
 * Turns elements into the plain text that character offsets count over, and maps such an offset
 * back to a path of child indexes. append_text walks the tree depth first and is behind both text
 * builders, while lengths come from docx::counted_characters, a separate count. The two must agree
 * character for character, or an offset taken from the text would be located in the wrong place.
 * locate_in_elements and locate_in_element call each other, one level down per container, and
 * consume the offset by those lengths.
 */
#include "cursor/ElementText.h"

#include "cursor/ModelValues.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/run/T.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/CountedCharacters.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <charconv>

namespace quarvel::cursor {

namespace {

// A note reference's text: its id in decimal; nothing for an id that does not read.
std::string reference_text(docx::Element const& element)
{
    // An id that does not read gives an empty string, so the reference then adds no text at all.
    auto id = values::mark_id(element);
    if (!id)
        return {};
    char buffer[24];
    // to_chars writes no terminating zero, so the string's end is taken from result.ptr. The 24
    // bytes exceed the 20 characters a signed 64-bit number can need.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *id);
    return std::string(buffer, result.ptr);
}

void append_text(std::string& out, docx::Element const& element)
{
    using docx::Kind;
    // The kinds that return here supply their own text and their children are not visited;
    // has_own_text must list the same kinds. Any other kind breaks out to the walk over its
    // children.
    switch (element.kind()) {
    case Kind::T:
    case Kind::DelText:
        out.append(*values::text_of(element));
        return;
    case Kind::Tab:
        out.push_back('\t');
        return;
    case Kind::Br:
        out.push_back('\n');
        return;
    case Kind::Sym:
        stdx::append_utf8(out, values::symbol_character(*element.as<docx::Sym>()));
        return;
    // A field character adds nothing, yet it has its own case so that it counts as an element with
    // its own text.
    case Kind::FldChar:
        return;
    case Kind::Drawing:
    case Kind::CommentReference:
    case Kind::FootnoteRef:
    case Kind::EndnoteRef:
        out.push_back('|');
        return;
    case Kind::FootnoteReference:
    case Kind::EndnoteReference:
        out.append(reference_text(element));
        return;
    default:
        break;
    }
    if (auto children = element.children()) {
        bool const box = element.is(Kind::TxbxContent);
        for (size_t i = 0; i < children->size(); ++i) {
            // The line feed goes between the children, not after the last: a text box with the
            // paragraphs "ab" and "c" gives "ab\nc", 4 characters. Children of other elements
            // follow each other without a separator.
            if (box && i > 0)
                out.push_back('\n');
            append_text(out, (*children)[i]);
        }
    }
}

}

bool has_own_text(docx::Kind kind)
{
    using docx::Kind;
    switch (kind) {
    case Kind::T:
    case Kind::DelText:
    case Kind::Tab:
    case Kind::Br:
    case Kind::Sym:
    case Kind::FldChar:
    case Kind::Drawing:
    case Kind::CommentReference:
    case Kind::FootnoteRef:
    case Kind::EndnoteRef:
    case Kind::FootnoteReference:
    case Kind::EndnoteReference:
        return true;
    default:
        return false;
    }
}

bool holds_counted_character(docx::Element const& element)
{
    // The tests go from cheap to costly, and the answer must match a text_length above 0.
    switch (element.kind()) {
    case docx::Kind::T:
    case docx::Kind::DelText:
        return !values::text_of(element)->empty();
    case docx::Kind::FldChar:
        return false;
    case docx::Kind::TxbxContent:
        break;
    default:
        // The kind alone does not settle it here: a note reference whose id does not read has no
        // text.
        if (has_own_text(element.kind()))
            return docx::counted_characters(element) > 0;
        break;
    }
    auto children = element.children();
    if (!children)
        return false;
    // Two or more children have at least one line feed between them, which is itself a counted
    // character, even if every child is empty.
    if (element.is(docx::Kind::TxbxContent) && children->size() > 1)
        return true;
    return std::any_of(children->begin(), children->end(), [](docx::Element const& child) { return holds_counted_character(child); });
}

bool is_uncounted_mark(docx::Element const& element)
{
    // Only generic elements and legacy pictures can qualify, so ordinary runs and texts are turned
    // away before anything is looked up.
    if (!element.is(docx::Kind::GenericElement) && !element.is(docx::Kind::Pict))
        return false;
    if (!docx::uncounted_character(element).empty())
        return true;
    // A picture that holds counted text already has positions of its own, so only one with a count
    // of 0 is a mark.
    return element.is(docx::Kind::Pict) && docx::counted_characters(element) == 0;
}

size_t uncounted_marks_end(std::span<docx::Element const> list, size_t from)
{
    // With marks at indexes 2 and 3, a start of 2 gives 4. A start at or past the end of the list
    // comes back unchanged.
    size_t end = from;
    while (end < list.size() && is_uncounted_mark(list[end]))
        ++end;
    return end;
}

std::string element_text(docx::Element const& element)
{
    std::string out;
    append_text(out, element);
    return out;
}

std::string elements_text(std::span<docx::Element const> list)
{
    std::string out;
    append_elements_text(out, list);
    return out;
}

void append_elements_text(std::string& out, std::span<docx::Element const> list)
{
    for (auto const& element : list)
        append_text(out, element);
}

uint64_t text_length(docx::Element const& element)
{
    return docx::counted_characters(element);
}

uint64_t elements_length(std::span<docx::Element const> list)
{
    return docx::counted_characters(list);
}

std::optional<docx::ST_FldCharType> field_character(docx::Element const& element)
{
    auto const* run = element.as<docx::R>();
    if (!run)
        return std::nullopt;
    // Only the run's direct children are searched, and the first field character decides.
    for (auto const& child : run->children) {
        if (auto const* character = child.as<docx::FldChar>())
            return character->char_type();
    }
    return std::nullopt;
}

bool is_position_container(docx::Kind kind)
{
    using docx::Kind;
    switch (kind) {
    case Kind::P:
    case Kind::Sdt:
    case Kind::Tbl:
    case Kind::Tr:
    case Kind::Tc:
    case Kind::Hyperlink:
    case Kind::Del:
    case Kind::Ins:
        return true;
    default:
        return false;
    }
}

std::optional<PositionChain> locate_in_element(docx::Element const& element, size_t i, uint64_t offset)
{
    using docx::Kind;
    if (is_position_container(element.kind())) {
        // The container's own step keeps the whole offset into it, and the steps of its content
        // follow. For an empty container the inner search gives index 0, offset 0, so the chain
        // still has a second step.
        PositionChain chain { PositionStep { i, offset } };
        auto inner = locate_in_elements(element.children().value_or(std::span<docx::Element const> {}), offset);
        chain.insert(chain.end(), inner.begin(), inner.end());
        return chain;
    }
    switch (element.kind()) {
    case Kind::R:
    case Kind::T:
    case Kind::CommentRangeStart:
    case Kind::CommentRangeEnd:
        // The chain stops at a run with the offset counted over the whole run; its texts are not
        // entered.
        return PositionChain { PositionStep { i, offset } };
    default:
        return std::nullopt;
    }
}

PositionChain locate_in_elements(std::span<docx::Element const> list, uint64_t n)
{
    uint64_t before = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        uint64_t after = before + text_length(list[i]);
        // With runs "abc" and "de", offset 3 meets after = 3 and gives index 0, offset 3. Offset 4
        // goes on to the second run and gives index 1, offset 4 - 3 = 1.
        if (after >= n) {
            // A child that takes no position is passed over; if its length is 0, the next child is
            // tried with the same remaining offset.
            if (auto chain = locate_in_element(list[i], i, n - before))
                return std::move(*chain);
        }
        before = after;
    }
    // Here `before` is the length of the entire list, not of its last child: offset 9 over "abc"
    // and "de" gives index 1, offset 5.
    return PositionChain { PositionStep { list.empty() ? 0 : list.size() - 1, before } };
}

}
