#include "cursor/ops/Text.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "cursor/ops/Cut.h"
#include "cursor/ops/Insert.h"
#include "docx/core/Attribute.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/parts/Builders.h"
#include "stdx/TailAside.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <string>

namespace quarvel::cursor {

namespace {

bool is_revision(docx::Element const& element)
{
    return element.is(docx::Kind::Ins) || element.is(docx::Kind::Del);
}

std::optional<int64_t> revision_id(docx::Element const& element)
{
    if (auto const* insertion = element.as<docx::Ins>())
        return insertion->id();
    if (auto const* deletion = element.as<docx::Del>())
        return deletion->id();
    return std::nullopt;
}

void set_revision_id(docx::Element& element, int64_t id)
{
    std::string text = std::to_string(id);
    if (auto* insertion = element.as<docx::Ins>())
        insertion->attributes.set("w:id", text);
    else if (auto* deletion = element.as<docx::Del>())
        deletion->attributes.set("w:id", text);
}

// Every insertion and deletion of a list, depth first, each before its children.
template<typename Element, typename Visit>
void for_each_revision(std::span<Element> list, Visit const& visit)
{
    for (auto& element : list) {
        if (is_revision(element))
            visit(element);
        if (!holds_content(element.kind()))
            continue;
        if constexpr (std::is_const_v<Element>) {
            if (auto children = element.children())
                for_each_revision(*children, visit);
        } else {
            if (auto* children = element.children_mut())
                for_each_revision(std::span(*children), visit);
        }
    }
}

// The run properties that text typed into an empty paragraph takes: its mark's. Anywhere else
// typed text takes the formatting of the character before it.
std::optional<docx::RPr> mark_properties_when_empty(docx::Docx const& document, Cursor const& cursor)
{
    auto const* paragraph = paragraph_at(cursor, document);
    if (!paragraph || !paragraph->ppr() || !paragraph->ppr()->r_pr())
        return std::nullopt;
    if (elements_length(paragraph->children) != 0)
        return std::nullopt;
    return values::clone(*paragraph->ppr()->r_pr());
}

std::optional<docx::RPr> clone_optional(std::optional<docx::RPr> const& properties)
{
    if (!properties)
        return std::nullopt;
    return values::clone(*properties);
}

// While the lines of a paste go into a paragraph of a story's own level, the blocks after it
// (none when it is the story's last) stand aside and come back once: each new paragraph goes
// at the list's end instead of moving all of them. Only where no revision id can be renumbered
// across the story, which the blocks standing aside would miss: the paragraph holds no
// insertion or deletion.
class BlocksAside {
public:
    BlocksAside(docx::Docx& document, Cursor const& cursor)
    {
        if (cursor.path.depth != 0)
            return;
        auto* list = parent_list(cursor, document);
        size_t const index = cursor.path.last();
        if (!list || index >= list->size())
            return;
        auto const* paragraph = (*list)[index].as<docx::P>();
        if (!paragraph || max_revision_id(paragraph->children))
            return;
        m_tail.set_aside(*list, index + 1);
    }
    // Whether the blocks after the paragraph stand aside: it is its list's last.
    bool active() const { return m_tail.active(); }

private:
    stdx::TailAside<docx::ElementList> m_tail;
};

// The one child of `children` besides those of kind `besides`, when it is of kind `kind`;
// null for any other.
docx::Element* sole_child(docx::ElementList& children, docx::Kind besides, docx::Kind kind)
{
    docx::Element* only = nullptr;
    for (auto& child : children) {
        if (child.is(besides))
            continue;
        if (only || !child.is(kind))
            return nullptr;
        only = &child;
    }
    return only;
}

// The text of a paragraph that holds one run of one text (besides their properties); null
// for any other.
docx::Text* sole_text(docx::Element& element)
{
    auto* paragraph = element.as<docx::P>();
    docx::Element* only = paragraph ? sole_child(paragraph->children, docx::Kind::PPr, docx::Kind::R) : nullptr;
    auto* run = only ? only->as<docx::R>() : nullptr;
    docx::Element* text = run ? sole_child(run->children, docx::Kind::RPr, docx::Kind::T) : nullptr;
    return text ? values::text_of(*text) : nullptr;
}

// The paragraph copied for a paste's lines holds its properties and its run's as shared ones,
// which its copies take as they are: thousands of lines clone none of them.
void share_properties(docx::Element& element)
{
    auto* paragraph = element.as<docx::P>();
    if (!paragraph)
        return;
    if (auto const* own = paragraph->own_ppr())
        paragraph->share_ppr(docx::SharedElement::make(own->clone()));
    docx::Element* only = sole_child(paragraph->children, docx::Kind::PPr, docx::Kind::R);
    auto* run = only ? only->as<docx::R>() : nullptr;
    if (auto const* own = run ? run->own_rpr() : nullptr)
        run->share_rpr(docx::SharedElement::make(own->clone()));
}

}

std::string normalise_typed_text(std::string_view text)
{
    // Compacted in place: the text only loses bytes.
    std::string out = stdx::to_valid_utf8(text);
    size_t const size = out.size();
    size_t kept = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 0x20 && c != 0xEF) [[likely]] {
            out[kept++] = static_cast<char>(c);
            continue;
        }
        if (c == '\r') {
            out[kept++] = '\n';
            if (i + 1 < size && out[i + 1] == '\n')
                ++i;
            continue;
        }
        if (size_t const skipped = stdx::unholdable_at(out, i)) {
            i += skipped - 1;
            continue;
        }
        out[kept++] = static_cast<char>(c);
    }
    out.resize(kept);
    return out;
}

Cursor insert_text(docx::Docx& document, std::string_view raw_text, std::optional<docx::RPr> properties, Cursor const& cursor, size_t* copied)
{
    std::string const text = normalise_typed_text(raw_text);
    if (text.empty())
        return cursor;
    // Without properties given, each line takes what typing it would: the mark's in an empty
    // paragraph (a new line's takes the formatting of the text before the break).
    bool const given = properties.has_value();
    if (!given)
        properties = mark_properties_when_empty(document, cursor);
    Cursor at = cursor;
    std::optional<BlocksAside> aside;
    if (std::count(text.begin(), text.end(), '\n') > 1)
        aside.emplace(document, cursor);
    // With the blocks after it aside, the paragraph the lines go into stays the same after each
    // line: the paragraph of a line between the first and the last is that of the line before
    // but for its text, when that is one run of one text. It is copied for the lines after.
    docx::ElementList* list = aside && aside->active() ? parent_list(cursor, document) : nullptr;
    // SIZE_MAX for none.
    size_t model = SIZE_MAX;
    size_t start = 0;
    for (size_t line = 0; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        std::string_view piece = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (model != SIZE_MAX && end != std::string::npos && !piece.empty() && piece.find('\t') == std::string_view::npos && at.path.last() + 1 == list->size()) {
            // A copy is a block of its own (a new block id); the paragraph was made without
            // attributes of its own.
            auto made = (*list)[model].clone();
            *sole_text(made) = piece;
            list->insert(list->end() - 1, std::move(made));
            ++at.path.last();
            if (copied)
                ++*copied;
            start = end + 1;
            continue;
        }
        if (!piece.empty())
            at = insert_text_at_cursor(document, piece, clone_optional(properties), at);
        if (end == std::string::npos)
            break;
        at = split_paragraph(document, at);
        if (!given)
            properties = mark_properties_when_empty(document, at);
        // The paragraph just made, when it is made the same way for every line: not the
        // first (the paragraph the paste began in).
        model = SIZE_MAX;
        if (line > 0 && list && !piece.empty() && piece.find('\t') == std::string_view::npos && at.path.last() + 1 == list->size()) {
            size_t const made = at.path.last() - 1;
            if (auto* held = sole_text((*list)[made]); held && std::string_view(*held) == piece) {
                model = made;
                share_properties((*list)[model]);
            }
        }
        start = end + 1;
    }
    return at;
}

void make_room_for_blocks(docx::Docx& document, Cursor const& cursor, size_t count)
{
    if (cursor.path.depth != 0)
        return;
    if (auto* list = parent_list(cursor, document))
        list->reserve(list->size() + count);
}

Cursor split_paragraph(docx::Docx& document, Cursor const& cursor)
{
    std::optional<std::optional<docx::RPr>> run_properties;
    if (auto const* run = run_at_pointer(cursor, document))
        run_properties = run->rpr() ? std::optional(values::clone(*run->rpr())) : std::nullopt;

    auto* list = parent_list(cursor, document);
    size_t const index = cursor.path.last();
    if (!list || index > list->size())
        return cursor;
    if (cursor.path.depth == 0 && (index == list->size() || !(*list)[index].is(docx::Kind::P))) {
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), docx::Element::make<docx::P>(docx::P {}));
        Cursor result = cursor;
        result.char_i = 0;
        result.is_after_character = false;
        return result;
    }
    if (index == list->size())
        return cursor;
    auto* first = (*list)[index].as<docx::P>();
    if (!first)
        return cursor;

    docx::P second;
    if (auto const* properties = first->ppr())
        second.set_ppr(values::clone(*properties));
    // Enter at the end of a paragraph's text: the new empty paragraph types on in the
    // formatting of the text before it, not in that of the mark.
    uint64_t const length = elements_length(first->children);
    bool const at_text_end = length > 0 && cursor.text_offset() >= length;
    second.children = split_children(first->children, cursor.text_offset());
    if (auto* properties = first->ppr()) {
        properties->remove_children(docx::Kind::SectPr);
        if (run_properties) {
            properties->remove_children(docx::Kind::RPr);
            if (*run_properties)
                properties->set(values::clone(**run_properties));
        }
    }
    if (at_text_end && run_properties) {
        if (auto* properties = second.ppr())
            properties->remove_children(docx::Kind::RPr);
        if (*run_properties)
            second.ensure_ppr().set(std::move(**run_properties));
    }

    auto const before = max_revision_id(first->children);
    auto const after = min_revision_id(second.children);
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index) + 1, docx::Element::make<docx::P>(std::move(second)));

    Cursor result = cursor;
    result.path.last() = static_cast<uint32_t>(index + 1);
    result.char_i = 0;
    result.is_after_character = false;

    if (before && after && *before == *after) {
        bool seen = false;
        for_each_story_list(document, [&](docx::ElementList& story) { renumber_revision_ids(story, *before, seen); });
    }
    return result;
}

Cursor insert_page_break(docx::Docx& document, Cursor const& caret)
{
    if (!paragraph_at(caret, document))
        return caret;
    split_paragraph(document, caret);
    auto* first = paragraph_at(caret, document);
    if (!first)
        return caret;
    docx::R run;
    docx::add_break(run, docx::ST_BrType::Page);
    first->children.push_back(docx::Element::make<docx::R>(std::move(run)));
    Cursor result = caret;
    ++result.path.last();
    result.char_i = 0;
    result.is_after_character = false;
    return result;
}

Cursor insert_tab(docx::Docx& document, Cursor const& caret)
{
    if (!paragraph_at(caret, document))
        return caret;
    return insert_text_at_cursor(document, "\t", std::nullopt, caret);
}

std::optional<int64_t> max_revision_id(std::span<docx::Element const> list)
{
    std::optional<int64_t> found;
    for_each_revision(list, [&](docx::Element const& element) {
        if (auto id = revision_id(element); id && (!found || *id > *found))
            found = id;
    });
    return found;
}

std::optional<int64_t> min_revision_id(std::span<docx::Element const> list)
{
    std::optional<int64_t> found;
    for_each_revision(list, [&](docx::Element const& element) {
        if (auto id = revision_id(element); id && (!found || *id < *found))
            found = id;
    });
    return found;
}

void renumber_revision_ids(docx::ElementList& list, int64_t shared, bool& seen)
{
    for_each_revision(std::span(list), [&](docx::Element& element) {
        auto id = revision_id(element);
        if (!id)
            return;
        if (*id == shared) {
            if (seen)
                set_revision_id(element, shared + 1);
            seen = true;
        } else if (*id > shared) {
            set_revision_id(element, *id + 1);
        }
    });
}

}
