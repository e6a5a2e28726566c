#include "cursor/ops/Cut.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/ops/Insert.h"
#include "stdx/Utf8.h"

#include <cstring>
#include <vector>

namespace quarvel::cursor {

namespace {

// Containers divided by their children when a cut falls inside them.
bool is_divisible_container(docx::Kind kind)
{
    return kind == docx::Kind::Hyperlink || kind == docx::Kind::Ins || kind == docx::Kind::Del;
}

std::optional<docx::ST_ProofErr> proof_type(docx::Element const& element)
{
    auto const* mark = element.as<docx::ProofErr>();
    if (!mark)
        return std::nullopt;
    return mark->type.value();
}

// Zero-width marks that close something: they stay before a cut at their offset.
bool is_closing_mark(docx::Element const& element)
{
    if (element.is(docx::Kind::BookmarkEnd) || element.is(docx::Kind::CommentRangeEnd))
        return true;
    auto type = proof_type(element);
    return type == docx::ST_ProofErr::SpellEnd || type == docx::ST_ProofErr::GramEnd;
}

// An empty copy of a container: its attributes and properties, no content. The children are
// set aside while the rest is copied, so none of them is copied only to be dropped.
docx::Element empty_shell(docx::Element& container)
{
    docx::ElementList& children = *container.children_mut();
    docx::ElementList held = std::move(children);
    children = docx::ElementList();
    docx::Element shell = container.clone();
    children = std::move(held);
    return shell;
}

// Runs and texts hold the characters themselves; a text is cut by its characters.
void split_text(docx::Element& text, uint64_t at, docx::Element& rest)
{
    docx::Text& held = *values::text_of(text);
    std::string_view whole = held;
    size_t cut = stdx::code_point_offset(whole, at);
    *values::text_of(rest) = whole.substr(cut);
    held = docx::Text(whole.substr(0, cut));
}

void remove_in(docx::ElementList& list, uint64_t a, uint64_t b, docx::ElementList& removed);

// Takes [a, b) out of one child that straddles or holds part of the range; true when the child
// is left without content and is to go.
bool remove_inside(docx::Element& child, uint64_t a, uint64_t b, docx::ElementList& removed)
{
    if (auto* run = child.as<docx::R>()) {
        docx::ElementList pieces;
        remove_in(run->children, a, b, pieces);
        if (!pieces.empty()) {
            docx::R taken;
            if (auto const* properties = run->rpr())
                taken.set_rpr(values::clone(*properties));
            taken.children = std::move(pieces);
            removed.push_back(docx::Element::make<docx::R>(std::move(taken)));
        }
        return run->children.empty();
    }
    if (values::text_of(child)) {
        docx::Element piece = child.clone();
        docx::Text& held = *values::text_of(child);
        // The text kept is copied once: a run may hold tens of megabytes.
        std::string_view const whole = held.view();
        size_t const from = stdx::code_point_offset(whole, a);
        size_t const to = from + stdx::code_point_offset(whole.substr(from), b > a ? b - a : 0);
        *values::text_of(piece) = whole.substr(from, to - from);
        size_t const kept = whole.size() - (to - from);
        held = docx::Text::build(kept, [&](char* bytes) {
            std::memcpy(bytes, whole.data(), from);
            std::memcpy(bytes + from, whole.data() + to, whole.size() - to);
            return kept;
        });
        removed.push_back(std::move(piece));
        return held.empty();
    }
    if (is_divisible_container(child.kind())) {
        remove_in(*child.children_mut(), a, b, removed);
        return child.children_mut()->empty();
    }
    // A reference or mark is one piece however many characters it shows.
    return has_own_text(child.kind());
}

// Whether a run a range holds whole has marks the model counts no character for at the range's
// edge: before its first character at the range's start or after its last at the range's end.
// They stand outside the range, as the caret is drawn beside them.
bool has_uncounted_marks_at_edge(docx::Element const& child, bool at_start, bool at_end)
{
    auto const* run = child.as<docx::R>();
    if (!run || run->children.empty())
        return false;
    return (at_start && is_uncounted_mark(run->children.front())) || (at_end && is_uncounted_mark(run->children.back()));
}

void remove_in(docx::ElementList& list, uint64_t a, uint64_t b, docx::ElementList& removed)
{
    docx::ElementList kept;
    kept.reserve(list.size());
    uint64_t start = 0;
    for (auto& child : list) {
        uint64_t length = text_length(child);
        uint64_t end = start + length;
        bool take_whole = false;
        if (length == 0) {
            // Marks stay; what carries nothing goes.
            bool inside = start >= a && start < b;
            bool empty_run = child.is(docx::Kind::R) && child.as<docx::R>()->children.empty();
            take_whole = inside && (empty_run || (child.is(docx::Kind::ProofErr) && start > a));
        } else if (end <= a || start >= b) {
            take_whole = false;
        } else if (start >= a && end <= b && (has_own_text(child.kind()) || child.is(docx::Kind::R) || is_divisible_container(child.kind())) && !has_uncounted_marks_at_edge(child, start == a, end == b)) {
            take_whole = true;
        } else if (remove_inside(child, a > start ? a - start : 0, std::min(b, end) - start, removed)) {
            take_whole = true;
        }
        if (take_whole)
            removed.push_back(std::move(child));
        else
            kept.push_back(std::move(child));
        start = end;
    }
    list = std::move(kept);
}

// How many uncounted marks a run begins with; none for another element.
size_t leading_uncounted_marks(docx::Element const& element)
{
    auto const* run = element.as<docx::R>();
    return run ? uncounted_marks_end(run->children, 0) : 0;
}

bool holds_only_uncounted_marks(docx::Element const& element)
{
    auto const* run = element.as<docx::R>();
    return run && !run->children.empty() && uncounted_marks_end(run->children, 0) == run->children.size();
}

// The marks a run begins with, taken out into a run of the same properties.
docx::R take_leading_marks(docx::R& run)
{
    docx::R taken;
    taken.attributes = run.attributes;
    if (auto const* properties = run.rpr())
        taken.set_rpr(values::clone(*properties));
    move_leading_marks(run, taken);
    return taken;
}

// A spelling or grammar pair that encloses nothing at offset `o` goes.
void drop_empty_proofing_pairs(docx::ElementList& list, uint64_t o, docx::ElementList& removed)
{
    uint64_t start = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        uint64_t length = text_length(list[i]);
        if (start == o && length == 0) {
            auto opening = proof_type(list[i]);
            auto closing = proof_type(list[i + 1]);
            bool spell = opening == docx::ST_ProofErr::SpellStart && closing == docx::ST_ProofErr::SpellEnd;
            bool grammar = opening == docx::ST_ProofErr::GramStart && closing == docx::ST_ProofErr::GramEnd;
            if (spell || grammar) {
                removed.push_back(std::move(list[i]));
                removed.push_back(std::move(list[i + 1]));
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 2);
                if (i > 0)
                    --i;
                continue;
            }
        }
        start += length;
        if (start > o)
            return;
    }
}

}

docx::ElementList split_children(docx::ElementList& list, uint64_t o)
{
    // Each side's list at its size, one child held in place (the paragraphs a split leaves,
    // a pasted line's among them).
    std::vector<docx::Element> head;
    std::vector<docx::Element> tail;
    // The caret at the cut is drawn after the uncounted marks there when a counted character
    // follows: they stay on the head's side.
    // Asked of the children not yet moved: those after `index`, and `rest` (what stays of the
    // child at `index` after the cut).
    auto marks_stay = [&](size_t index, docx::ElementList const* rest) {
        auto const counted = [](docx::Element const& element) { return holds_counted_character(element); };
        return (rest && std::any_of(rest->begin(), rest->end(), counted)) || std::any_of(list.begin() + static_cast<std::ptrdiff_t>(index) + 1, list.end(), counted);
    };
    uint64_t start = 0;
    // The fields begun on the head's side and not ended: one that ends at the cut ends there.
    size_t fields_open = 0;
    for (size_t index = 0; index < list.size(); ++index) {
        auto& child = list[index];
        uint64_t length = text_length(child);
        uint64_t end = start + length;
        if (length == 0) {
            auto const character = field_character(child);
            bool const field_end = character == docx::ST_FldCharType::End;
            bool before = start < o || (start == o && (is_closing_mark(child) || (field_end && fields_open > 0) || (holds_only_uncounted_marks(child) && marks_stay(index, nullptr))));
            if (before && character == docx::ST_FldCharType::Begin)
                ++fields_open;
            else if (before && field_end && fields_open > 0)
                --fields_open;
            (before ? head : tail).push_back(std::move(child));
        } else if (end <= o) {
            head.push_back(std::move(child));
        } else if (start == o && leading_uncounted_marks(child) > 0 && marks_stay(index, &child.as<docx::R>()->children)) {
            head.push_back(docx::Element::make<docx::R>(take_leading_marks(*child.as<docx::R>())));
            tail.push_back(std::move(child));
        } else if (start >= o) {
            tail.push_back(std::move(child));
        } else if (auto* run = child.as<docx::R>()) {
            docx::R rest = split_run(*run, o - start);
            if (uncounted_marks_end(rest.children, 0) > 0 && marks_stay(index, &rest.children))
                move_leading_marks(rest, *run);
            head.push_back(std::move(child));
            tail.push_back(docx::Element::make<docx::R>(std::move(rest)));
        } else if (values::text_of(child)) {
            docx::Element rest = child.clone();
            split_text(child, o - start, rest);
            head.push_back(std::move(child));
            tail.push_back(std::move(rest));
        } else if (is_divisible_container(child.kind())) {
            docx::Element rest = empty_shell(child);
            *rest.children_mut() = split_children(*child.children_mut(), o - start);
            head.push_back(std::move(child));
            tail.push_back(std::move(rest));
        } else {
            head.push_back(std::move(child));
        }
        start = end;
    }
    list = docx::ElementList::of_moved(head);
    return docx::ElementList::of_moved(tail);
}

docx::ElementList remove_span(docx::ElementList& list, uint64_t a, uint64_t b)
{
    docx::ElementList removed;
    if (b > a)
        remove_in(list, a, b, removed);
    drop_empty_proofing_pairs(list, a, removed);
    return removed;
}

docx::ElementList remove_character(docx::ElementList& list, uint64_t o)
{
    return remove_span(list, o, o + 1);
}

docx::ElementList truncate_paragraph(docx::ElementList& list, uint64_t o)
{
    return split_children(list, o);
}

docx::ElementList drop_paragraph_head(docx::ElementList& list, uint64_t k)
{
    if (k == 0)
        return {};
    docx::ElementList tail = split_children(list, k);
    std::swap(list, tail);
    return tail;
}

}
