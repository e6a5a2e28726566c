#include "cursor/ops/Insert.h"

#include "cursor/Formatting.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "cursor/ops/Cut.h"
#include "cursor/ops/Text.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/run/T.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quarvel::cursor {

namespace {

// The characters that stand as elements of their own in run content: a line feed as w:br, a
// tab as w:tab.
constexpr std::string_view content_marks = "\n\t";

bool is_text(docx::Element const& element)
{
    return element.is(docx::Kind::T) || element.is(docx::Kind::DelText);
}

// The run children before which typed text becomes a text element of its own.
bool is_mark(docx::Kind kind)
{
    using docx::Kind;
    switch (kind) {
    case Kind::Tab:
    case Kind::Sym:
    case Kind::FldChar:
    case Kind::Br:
    case Kind::Drawing:
    case Kind::CommentReference:
    case Kind::FootnoteReference:
    case Kind::FootnoteRef:
    case Kind::EndnoteReference:
    case Kind::EndnoteRef:
        return true;
    default:
        return false;
    }
}

docx::Element text_element(docx::Kind kind, std::string text)
{
    if (kind == docx::Kind::DelText)
        return docx::Element::make<docx::DelText>(docx::DelText::from_text(std::move(text)));
    return docx::Element::make<docx::T>(docx::T::from_text(std::move(text)));
}

// Inserts text into the text element at `index` of a list at character `offset`. A text with
// line feeds or tabs splits the element: its first piece joins the text before the offset,
// its last piece the text after it, breaks, tabs and the pieces between stand in between.
void insert_into_text_at(docx::ElementList& list, size_t index, std::string_view text, uint64_t offset)
{
    size_t const first_break = text.find_first_of(content_marks);
    if (first_break == std::string_view::npos) {
        insert_into_text(list[index], text, offset);
        return;
    }
    size_t const last_break = text.find_last_of(content_marks);
    docx::Element& target = list[index];
    docx::Text& held = *values::text_of(target);
    std::string whole = held.str();
    size_t const cut = stdx::code_point_offset(whole, offset);
    std::string tail_text = std::string(text.substr(last_break + 1)) + whole.substr(cut);
    whole.erase(cut);
    whole.append(text.substr(0, first_break));
    held = whole;

    docx::ElementList middle = text_content(text.substr(first_break, last_break - first_break + 1), target.kind());
    if (!tail_text.empty()) {
        docx::Element tail = target.clone();
        *values::text_of(tail) = tail_text;
        middle.push_back(std::move(tail));
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(middle));
    if (values::text_of(list[index])->empty())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

docx::R run_with_text(std::string_view text, std::optional<docx::RPr> properties)
{
    docx::R run;
    if (properties)
        run.set_rpr(std::move(*properties));
    run.children = text_content(text);
    return run;
}

// The run a chain leads to below `container` (its step at `level`); null when it ends elsewhere.
docx::R const* run_below(docx::Element const& container, PositionChain const& chain, size_t level)
{
    docx::Element const* at = &container;
    for (size_t next = level + 1; next < chain.size(); ++next) {
        auto children = at->children();
        if (!children || chain[next].index >= children->size())
            return nullptr;
        at = &(*children)[chain[next].index];
        if (auto const* run = at->as<docx::R>())
            return run;
    }
    return nullptr;
}

// Where new content goes in place of the run a located position names: the list and index it
// goes in, and the properties of that run.
struct InsertRoom {
    docx::ElementList* list { nullptr };
    size_t index { 0 };
    std::optional<docx::RPr> properties;
};

// Where new content put at a located position stands when a tracked deletion holds the
// position: beside the deletion, which is split in two around a position inside it (the second
// half takes a new id), as content typed there is no part of what was deleted.
std::optional<InsertRoom> room_beside_deletion(docx::Docx& document, PositionChain const& chain, docx::ElementList& list)
{
    docx::ElementList* current = &list;
    for (size_t level = 0; level < chain.size(); ++level) {
        PositionStep const& step = chain[level];
        if (step.index >= current->size())
            return std::nullopt;
        docx::Element& child = (*current)[step.index];
        if (!child.is(docx::Kind::Del)) {
            if (!is_position_container(child.kind()) || level + 1 == chain.size())
                return std::nullopt;
            current = child.children_mut();
            continue;
        }
        InsertRoom room { current, step.offset == 0 ? step.index : step.index + 1, std::nullopt };
        if (auto const* run = run_below(child, chain, level); run && run->rpr())
            room.properties = values::clone(*run->rpr());
        if (step.offset == 0 || step.offset >= text_length(child))
            return room;
        auto const shared = child.as<docx::Del>()->id();
        docx::ElementList held = docx::ElementList::of_one(std::move(child));
        docx::ElementList tail = split_children(held, step.offset);
        child = std::move(held[0]);
        current->insert(current->begin() + static_cast<std::ptrdiff_t>(room.index), std::move(tail));
        if (shared) {
            bool seen = false;
            for_each_story_list(document, [&](docx::ElementList& story) { renumber_revision_ids(story, *shared, seen); });
        }
        return room;
    }
    return std::nullopt;
}


// The list that holds the child a chain's last step names, through the containers before it;
// null when the chain leads elsewhere.
docx::ElementList* list_of_last_step(PositionChain const& chain, docx::ElementList& list)
{
    if (chain.empty())
        return nullptr;
    docx::ElementList* current = &list;
    for (size_t level = 0; level + 1 < chain.size(); ++level) {
        if (chain[level].index >= current->size() || !is_position_container((*current)[chain[level].index].kind()))
            return nullptr;
        current = (*current)[chain[level].index].children_mut();
        if (!current)
            return nullptr;
    }
    return chain.back().index < current->size() ? current : nullptr;
}

bool begins_with_uncounted_mark(docx::Element const& element)
{
    auto const* run = element.as<docx::R>();
    return run && !run->children.empty() && is_uncounted_mark(run->children.front());
}

bool is_uncounted_mark_at(docx::ElementList const& list, size_t index)
{
    return index < list.size() && is_uncounted_mark(list[index]);
}

}

std::optional<UncountedMarks> uncounted_marks_at(PositionChain const& chain, docx::ElementList& list)
{
    docx::ElementList* current = list_of_last_step(chain, list);
    if (!current)
        return std::nullopt;
    PositionStep const& step = chain.back();
    auto* run = (*current)[step.index].as<docx::R>();
    if (!run)
        return std::nullopt;
    auto marks_from = [current](size_t index, size_t first) {
        return UncountedMarks { current, index, first, uncounted_marks_end((*current)[index].as<docx::R>()->children, first) };
    };
    bool const next_begins_with_marks = step.index + 1 < current->size() && begins_with_uncounted_mark((*current)[step.index + 1]);
    if (!next_begins_with_marks && std::none_of(run->children.begin(), run->children.end(), [](docx::Element const& child) { return is_uncounted_mark(child); }))
        return std::nullopt;
    if (step.offset == 0 && is_uncounted_mark_at(run->children, 0))
        return marks_from(step.index, 0);
    uint64_t start = 0;
    for (size_t i = 0; i < run->children.size(); ++i) {
        start += text_length(run->children[i]);
        if (start == step.offset && is_text(run->children[i]) && is_uncounted_mark_at(run->children, i + 1))
            return marks_from(step.index, i + 1);
        if (start > step.offset)
            return std::nullopt;
    }
    if (start != step.offset || !next_begins_with_marks)
        return std::nullopt;
    return marks_from(step.index + 1, 0);
}

bool counted_character_follows(UncountedMarks const& marks)
{
    auto const& children = marks.list();
    auto const counted = [](docx::Element const& element) { return holds_counted_character(element); };
    return std::any_of(children.begin() + static_cast<std::ptrdiff_t>(marks.end), children.end(), counted)
        || std::any_of(marks.runs->begin() + static_cast<std::ptrdiff_t>(marks.run) + 1, marks.runs->end(), counted);
}

namespace {

// A position at a run's end moved to the start of the next run when that begins with
// uncounted marks.
void step_into_next_run(PositionChain& chain, docx::ElementList& list)
{
    docx::ElementList* current = list_of_last_step(chain, list);
    if (!current)
        return;
    PositionStep& step = chain.back();
    if (step.index + 1 < current->size() && step.offset == text_length((*current)[step.index]) && begins_with_uncounted_mark((*current)[step.index + 1]))
        step = PositionStep { step.index + 1, 0 };
}

// Where text typed at the end of a field's result stands: after the field's end, as the
// result is the field's to write again (page numbers are, each time the pages change); nothing
// when the position is elsewhere, or text lies between it and the field's end.
std::optional<InsertRoom> room_after_field_result(PositionChain const& chain, docx::ElementList& list)
{
    docx::ElementList* current = list_of_last_step(chain, list);
    if (!current)
        return std::nullopt;
    PositionStep const& step = chain.back();
    if (step.index >= current->size())
        return std::nullopt;
    auto const* run = (*current)[step.index].as<docx::R>();
    if (!run || step.offset == 0 || step.offset < text_length((*current)[step.index]))
        return std::nullopt;
    // The run stands in a field's result: after its separator, before its end. Per field
    // open there, whether its result has begun.
    std::vector<bool> results;
    for (size_t i = 0; i < step.index; ++i) {
        auto const character = field_character((*current)[i]);
        if (!character)
            continue;
        if (*character == docx::ST_FldCharType::Begin) {
            results.push_back(false);
        } else if (*character == docx::ST_FldCharType::Separate && !results.empty()) {
            results.back() = true;
        } else if (*character == docx::ST_FldCharType::End && !results.empty()) {
            results.pop_back();
        }
    }
    if (results.empty() || !results.back() || field_character((*current)[step.index]))
        return std::nullopt;
    for (size_t i = step.index + 1; i < current->size(); ++i) {
        if (field_character((*current)[i]) == docx::ST_FldCharType::End)
            return InsertRoom { current, i + 1, run->rpr() ? std::optional<docx::RPr>(values::clone(*run->rpr())) : std::nullopt };
        if (text_length((*current)[i]) > 0 || field_character((*current)[i]))
            return std::nullopt;
    }
    return std::nullopt;
}

}

docx::ElementList text_content(std::string_view text, docx::Kind text_kind)
{
    size_t const marks = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return content_marks.find(c) != std::string_view::npos; }));
    // A pasted line's run holds its one text in place.
    if (marks == 0)
        return text.empty() ? docx::ElementList() : docx::ElementList::of_one(text_element(text_kind, std::string(text)));
    docx::ElementList content;
    // Room for exactly its pieces (one more at most): a list grows by four at least.
    content.reserve(1 + marks);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(content_marks, start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty())
            content.push_back(text_element(text_kind, std::string(line)));
        if (end == std::string_view::npos)
            break;
        if (text[end] == '\t')
            content.push_back(docx::Element::make<docx::Tab>());
        else
            content.push_back(docx::Element::make<docx::Br>());
        start = end + 1;
    }
    return content;
}

bool insert_into_text(docx::Element& element, std::string_view text, uint64_t offset)
{
    docx::Text* held = values::text_of(element);
    if (!held)
        return false;
    // One copy into the new text, not three: a paragraph's run may hold tens of megabytes.
    std::string_view const whole = held->view();
    size_t const cut = stdx::code_point_offset(whole, offset);
    *held = docx::Text::build(whole.size() + text.size(), [&](char* bytes) {
        // An empty text's view may hold no pointer, which memcpy may not be given.
        auto copy = [](char* to, std::string_view from) {
            if (!from.empty())
                std::memcpy(to, from.data(), from.size());
        };
        copy(bytes, whole.substr(0, cut));
        copy(bytes + cut, text);
        copy(bytes + cut + text.size(), whole.substr(cut));
        return whole.size() + text.size();
    });
    return true;
}

docx::R split_run(docx::R& run, uint64_t n)
{
    docx::R tail;
    tail.attributes = run.attributes;
    if (auto const* properties = run.rpr())
        tail.set_rpr(values::clone(*properties));
    // Each part's list at its size, one child held in place: a split run stays in the model
    // (a line of a paste made in the paragraph it splits).
    std::vector<docx::Element> head;
    std::vector<docx::Element> rest_of_run;
    uint64_t start = 0;
    for (auto& child : run.children) {
        uint64_t length = text_length(child);
        uint64_t end = start + length;
        if (end < n || (end == n && length > 0)) {
            head.push_back(std::move(child));
        } else if (start < n && n < end && is_text(child)) {
            docx::Element rest = child.clone();
            docx::Text& held = *values::text_of(child);
            std::string_view text = held;
            size_t cut = stdx::code_point_offset(text, n - start);
            *values::text_of(rest) = text.substr(cut);
            held = std::string(text.substr(0, cut));
            head.push_back(std::move(child));
            rest_of_run.push_back(std::move(rest));
        } else {
            rest_of_run.push_back(std::move(child));
        }
        start = end;
    }
    run.children = docx::ElementList::of_moved(head);
    tail.children = docx::ElementList::of_moved(rest_of_run);
    return tail;
}

void truncate_run(docx::R& run, uint64_t n)
{
    split_run(run, n);
}

void drop_run_head(docx::R& run, uint64_t n)
{
    docx::R tail = split_run(run, n);
    run.children = std::move(tail.children);
}

SplitRun split_run_with(docx::R& run, std::string_view text, docx::RPr properties, uint64_t offset)
{
    docx::R tail = split_run(run, offset);
    return SplitRun { run_with_text(text, std::move(properties)), std::move(tail) };
}

void move_leading_marks(docx::R& from, docx::R& to)
{
    auto const marks = static_cast<std::ptrdiff_t>(uncounted_marks_end(from.children, 0));
    for (auto it = from.children.begin(); it != from.children.begin() + marks; ++it)
        to.children.push_back(std::move(*it));
    from.children.erase(from.children.begin(), from.children.begin() + marks);
}

void insert_text_into_run(docx::R& run, std::string_view text, uint64_t offset, bool after_marks)
{
    uint64_t start = 0;
    for (size_t i = 0; i < run.children.size(); ++i) {
        docx::Element& child = run.children[i];
        uint64_t end = start + text_length(child);
        if (is_mark(child.kind())) {
            if (offset < end) {
                auto pieces = text_content(text);
                run.children.insert(run.children.begin() + static_cast<std::ptrdiff_t>(i), std::move(pieces));
                return;
            }
        } else if (is_text(child) && end >= offset) {
            size_t const past = after_marks && end == offset ? uncounted_marks_end(run.children, i + 1) : i + 1;
            if (past == i + 1) {
                insert_into_text_at(run.children, i, text, offset - start);
            } else if (past < run.children.size() && is_text(run.children[past])) {
                insert_into_text_at(run.children, past, text, 0);
            } else {
                auto pieces = text_content(text);
                run.children.insert(run.children.begin() + static_cast<std::ptrdiff_t>(past), std::move(pieces));
            }
            return;
        }
        start = end;
    }
    auto pieces = text_content(text);
    run.children.insert(run.children.end(), std::move(pieces));
}

docx::Element* insert_element_at(PositionChain const& chain, docx::ElementList& list, docx::Element element)
{
    docx::ElementList* current = &list;
    for (size_t level = 0; level < chain.size(); ++level) {
        PositionStep const& step = chain[level];
        if (step.index >= current->size()) {
            current->push_back(std::move(element));
            return &current->back();
        }
        docx::Element& child = (*current)[step.index];
        if (is_position_container(child.kind())) {
            if (level + 1 == chain.size())
                return nullptr;
            current = child.children_mut();
            continue;
        }
        size_t at = step.index + 1;
        if (auto* run = child.as<docx::R>()) {
            docx::R tail = split_run(*run, step.offset);
            if (run->children.empty()) {
                current->erase(current->begin() + static_cast<std::ptrdiff_t>(step.index));
                at = step.index;
            }
            auto position = current->insert(current->begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
            if (!tail.children.empty())
                current->insert(position + 1, docx::Element::make<docx::R>(std::move(tail)));
            return &(*current)[at];
        }
        // A comment range mark takes a position before itself. Any other child ends the chain
        // only where the list has no position to give: the position is past it.
        if (child.is(docx::Kind::CommentRangeStart) || child.is(docx::Kind::CommentRangeEnd))
            at = step.index;
        return &*current->insert(current->begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
    }
    return nullptr;
}

void insert_text_at(PositionChain const& chain, docx::ElementList& list, std::string_view text, std::optional<docx::RPr> properties, bool after_marks)
{
    docx::ElementList* current = &list;
    for (size_t level = 0; level < chain.size(); ++level) {
        PositionStep const& step = chain[level];
        if (step.index >= current->size()) {
            current->push_back(docx::Element::make<docx::R>(run_with_text(text, std::move(properties))));
            return;
        }
        docx::Element& child = (*current)[step.index];
        if (is_position_container(child.kind())) {
            if (level + 1 == chain.size())
                return;
            current = child.children_mut();
            continue;
        }
        if (is_text(child)) {
            insert_into_text_at(*current, step.index, text, step.offset);
            return;
        }
        auto* run = child.as<docx::R>();
        if (!run) {
            auto at = current->begin() + static_cast<std::ptrdiff_t>(step.index);
            current->insert(at, docx::Element::make<docx::R>(run_with_text(text, std::move(properties))));
            return;
        }
        if (!properties || (run->rpr() && values::same_properties(*run->rpr(), *properties))) {
            insert_text_into_run(*run, text, step.offset, after_marks);
            return;
        }
        if (elements_length(run->children) > 0) {
            auto split = split_run_with(*run, text, std::move(*properties), step.offset);
            // The marks the caret is drawn after stay before the text.
            if (after_marks)
                move_leading_marks(split.tail, *run);
            auto at = current->begin() + static_cast<std::ptrdiff_t>(step.index) + 1;
            // Text typed at a run's start leaves no empty run of the old properties before it.
            if (run->children.empty())
                at = current->erase(at - 1);
            at = current->insert(at, docx::Element::make<docx::R>(std::move(split.inserted)));
            if (!split.tail.children.empty())
                current->insert(at + 1, docx::Element::make<docx::R>(std::move(split.tail)));
            return;
        }
        apply_format_patch(*run, RunFormatPatch::from_rpr(*properties));
        insert_text_into_run(*run, text, step.offset, after_marks);
        return;
    }
}

Cursor insert_text_at_cursor(docx::Docx& document, std::string_view text, std::optional<docx::RPr> properties, Cursor const& cursor)
{
    auto* element = element_at(cursor, document);
    if (!element)
        return cursor;
    uint64_t offset = cursor.text_offset();
    if (auto* children = element->children_mut()) {
        auto chain = locate_in_elements(*children, offset);
        // The caret is drawn after uncounted marks at its position when a counted character
        // follows in the paragraph: the text goes where it is drawn.
        auto const marks = uncounted_marks_at(chain, *children);
        bool const after_marks = marks && (counted_character_follows(*marks) || offset < elements_length(*children));
        if (after_marks)
            step_into_next_run(chain, *children);
        auto room = room_beside_deletion(document, chain, *children);
        if (!room)
            room = room_after_field_result(chain, *children);
        if (room) {
            auto at = room->list->begin() + static_cast<std::ptrdiff_t>(room->index);
            room->list->insert(at, docx::Element::make<docx::R>(run_with_text(text, properties ? std::move(properties) : std::move(room->properties))));
        } else {
            insert_text_at(chain, *children, text, std::move(properties), after_marks);
        }
    } else if (is_text(*element)) {
        // A text element named by a path of its own: its lines stay in it.
        insert_into_text(*element, text, offset);
    } else {
        return cursor;
    }
    Cursor after = cursor;
    after.char_i += stdx::count_code_points(text);
    return settle_in_paragraph(after, document);
}

docx::Element* insert_element_at_cursor(docx::Docx& document, docx::Element inserted, Cursor const& cursor)
{
    auto* paragraph = paragraph_at(cursor, document);
    if (!paragraph)
        return nullptr;
    auto const chain = locate_in_elements(paragraph->children, cursor.text_offset());
    // A reference or link put inside deleted text would be deleted with it; a range mark stays.
    if (inserted.is(docx::Kind::R) || inserted.is(docx::Kind::Hyperlink)) {
        if (auto room = room_beside_deletion(document, chain, paragraph->children))
            return &*room->list->insert(room->list->begin() + static_cast<std::ptrdiff_t>(room->index), std::move(inserted));
    }
    return insert_element_at(chain, paragraph->children, std::move(inserted));
}

}
