#include "docx/parts/NoteInsertion.h"

#include "docx/core/PartReader.h"
#include "docx/core/SimpleTypes.h"

#include <algorithm>
#include <cassert>

namespace quarvel::docx {

namespace {

std::string_view note_name(Kind note_kind)
{
    return note_kind == Kind::Endnote ? "w:endnote" : "w:footnote";
}

Element parse(std::string const& xml)
{
    ReadContext context;
    auto element = read_part_element(xml, context);
    assert(element && context.diagnostics.empty());
    return std::move(*element);
}

std::optional<std::string_view> note_attribute(Element const& note, std::string_view name)
{
    if (auto const* generic = note.generic())
        return generic->attribute(name);
    return std::nullopt;
}

bool is_separator(Element const& note)
{
    auto type = note_attribute(note, "w:type");
    return type && *type != "normal";
}

int64_t add_note(std::vector<Element>& notes, Kind note_kind, int64_t position)
{
    assert(position >= 1);
    position = std::max<int64_t>(position, 1);
    if (notes.empty()) {
        notes.push_back(separator_note(note_kind));
        notes.push_back(continuation_separator_note(note_kind));
    }

    int64_t largest = 0;
    for (auto const& note : notes) {
        if (auto id = note_id(note))
            largest = std::max(largest, *id);
    }
    int64_t id = largest + 1;

    // Before the position-th note of the part's kind that is no separator, else at the end.
    auto at = notes.end();
    int64_t seen = 0;
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        if (!it->is(note_kind) || is_separator(*it))
            continue;
        if (++seen == position) {
            at = it;
            break;
        }
    }
    notes.insert(at, new_note(note_kind, id));
    return id;
}

}

std::optional<int64_t> note_id(Element const& note)
{
    auto text = note_attribute(note, "w:id");
    if (!text)
        return std::nullopt;
    auto id = DecimalNumber::from_str(*text);
    if (id.is_error())
        return std::nullopt;
    return *id;
}

Element separator_note(Kind note_kind)
{
    std::string name(note_name(note_kind));
    return parse("<" + name + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></" + name + ">");
}

Element continuation_separator_note(Kind note_kind)
{
    std::string name(note_name(note_kind));
    return parse("<" + name + " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></" + name + ">");
}

Element new_note(Kind note_kind, int64_t id)
{
    std::string name(note_name(note_kind));
    std::string mark = note_kind == Kind::Endnote ? "w:endnoteRef" : "w:footnoteRef";
    return parse("<" + name + " w:id=\"" + std::to_string(id) + "\"><w:p><w:r><" + mark + "/></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p></" + name
        + ">");
}

int64_t add_footnote(Footnotes& footnotes, int64_t position)
{
    return add_note(footnotes.children, Kind::Footnote, position);
}

int64_t add_endnote(Endnotes& endnotes, int64_t position)
{
    return add_note(endnotes.children, Kind::Endnote, position);
}

}
