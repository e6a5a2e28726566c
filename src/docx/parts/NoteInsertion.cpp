#include "docx/parts/NoteInsertion.h"

#include "docx/core/PartReader.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "xml/Escape.h"

#include <algorithm>
#include <cassert>

namespace quarvel::docx {

namespace {

std::string_view note_name(Kind note_kind)
{
    return note_kind == Kind::Endnote ? "w:endnote" : "w:footnote";
}

bool is_separator(Element const& note)
{
    if (auto const* footnote = note.as<Footnote>())
        return footnote->is_separator();
    if (auto const* endnote = note.as<Endnote>())
        return endnote->is_separator();
    return false;
}

int64_t add_note(ElementList& notes, Kind note_kind, int64_t position)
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
    if (auto const* footnote = note.as<Footnote>())
        return footnote->id();
    if (auto const* endnote = note.as<Endnote>())
        return endnote->id();
    return std::nullopt;
}

Element separator_note(Kind note_kind)
{
    std::string name(note_name(note_kind));
    return parse_fixed_element("<" + name + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></" + name + ">");
}

Element continuation_separator_note(Kind note_kind)
{
    std::string name(note_name(note_kind));
    return parse_fixed_element("<" + name + " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></" + name + ">");
}

Element new_note(Kind note_kind, int64_t id)
{
    std::string name(note_name(note_kind));
    std::string mark = note_kind == Kind::Endnote ? "w:endnoteRef" : "w:footnoteRef";
    return parse_fixed_element("<" + name + " w:id=\"" + std::to_string(id) + "\"><w:p><w:r><" + mark + "/></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p></" + name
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

int64_t add_comment(Comments& comments, std::string_view author, std::string_view initials, std::string_view date, std::string_view text)
{
    std::optional<int64_t> largest;
    for (auto const& child : comments.children) {
        auto const* comment = child.as<Comment>();
        auto id = comment ? comment->id() : std::nullopt;
        if (id)
            largest = std::max(largest.value_or(*id), *id);
    }
    int64_t id = largest ? std::max<int64_t>(*largest + 1, 0) : 0;

    std::string xml;
    xml.append("<w:comment><w:p><w:r><w:annotationRef/></w:r><w:r><w:t xml:space=\"preserve\">");
    xml::append_escaped_text(xml, text);
    xml.append("</w:t></w:r></w:p></w:comment>");
    Element element = parse_fixed_element(xml);
    auto* comment = element.as<Comment>();
    assert(comment);
    comment->attributes.set("w:id", std::to_string(id));
    comment->set_author(author);
    if (!date.empty())
        comment->attributes.set("w:date", escaped_attribute_value(date));
    comment->set_initials(initials);
    comments.children.push_back(std::move(element));
    return id;
}

}
