/*
 * Adds, removes and renumbers the records of the notes and comments parts, and registers such a
 * part in its package. Two ways of adding exist. add_footnote, add_endnote and add_comment give
 * the new record an unused id and leave the other ids alone, while the insert and remove functions
 * shift the ids around the given one to keep the numbering closed. Both ways tell separators by
 * is_separator_note and build records by parsing small XML strings. register_part works on the
 * whole package instead: relationship, content type, root namespaces and presence mark.
 */
#include "docx/parts/NoteInsertion.h"

#include "docx/core/PartReader.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/parts/Docx.h"
#include "docx/core/Namespaces.h"
#include "docx/parts/PartPath.h"
#include "docx/parts/RelatedParts.h"
#include "xml/Escape.h"

#include <algorithm>
#include <cassert>

namespace quarvel::docx {

namespace {

std::string_view note_name(Kind note_kind)
{
    // Any kind other than Endnote gives the footnote name, so callers pass one of the two note
    // kinds.
    return note_kind == Kind::Endnote ? "w:endnote" : "w:footnote";
}

void ensure_separators(ElementList& notes, Kind note_kind)
{
    // Only a list with no children at all gets the separators. A part that already holds notes but
    // no separators stays without them.
    if (notes.empty()) {
        notes.push_back(separator_note(note_kind));
        notes.push_back(continuation_separator_note(note_kind));
    }
}

// Writes the id into whichever of the three record types the element holds; an element of another
// kind is left unchanged.
void set_record_id(Element& record, int64_t id)
{
    std::string text = std::to_string(id);
    if (auto* footnote = record.as<Footnote>())
        footnote->attributes.set("w:id", text);
    else if (auto* endnote = record.as<Endnote>())
        endnote->attributes.set("w:id", text);
    else if (auto* comment = record.as<Comment>())
        comment->attributes.set("w:id", text);
}

// Renumbers the records of a kind (separators aside) by `change` and gives the place of the
// first record whose new id is above `id`.
template<typename IdOf, typename Change>
ElementList::iterator renumber(ElementList& records, Kind kind, int64_t id, IdOf id_of, Change change)
{
    // The end of the list stands for "no greater id found", so an insertion at the returned place
    // then appends.
    auto place = records.end();
    for (auto it = records.begin(); it != records.end(); ++it) {
        // Comments pass this test too, since is_separator_note is false for whatever is neither a
        // footnote nor an endnote.
        if (!it->is(kind) || is_separator_note(*it))
            continue;
        auto current = id_of(*it);
        // A record without a readable id keeps its place and is never chosen as the insertion
        // point.
        if (!current)
            continue;
        if (auto changed = change(*current); changed != *current)
            set_record_id(*it, changed);
        // The id is read again after the change. Inserting 2 into ids 1, 2, 3 first gives 1, 3, 4,
        // and the place is then the record now numbered 3, leaving 2 free for the new one.
        if (place == records.end() && *id_of(*it) > id)
            place = it;
    }
    return place;
}

// The last record of a kind (no separator) with that id.
template<typename IdOf>
ElementList::iterator last_with_id(ElementList& records, Kind kind, int64_t id, IdOf id_of)
{
    auto found = records.end();
    for (auto it = records.begin(); it != records.end(); ++it) {
        // An unreadable id is an empty optional, which equals no number, so such records never
        // match.
        if (it->is(kind) && !is_separator_note(*it) && id_of(*it) == id)
            found = it;
    }
    return found;
}

// Shared by add_footnote and add_endnote. The id and the place are independent: with ids -1, 0, 1,
// 2 and position 2, the new note gets id 3 and stands before note 2, giving the order -1, 0, 1, 3,
// 2.
int64_t add_note(ElementList& notes, Kind note_kind, int64_t position)
{
    assert(position >= 1);
    // Where asserts are compiled out, a position below 1 counts as 1.
    position = std::max<int64_t>(position, 1);
    ensure_separators(notes, note_kind);

    // Separators count here as well, so the new id differs from theirs too. Starting from 0 makes
    // 1 the lowest id given.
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
        if (!it->is(note_kind) || is_separator_note(*it))
            continue;
        // Only ordinary notes of this kind are counted, so position 1 is the place after any
        // leading separators.
        if (++seen == position) {
            at = it;
            break;
        }
    }
    notes.insert(at, new_note(note_kind, id));
    return id;
}

}

bool is_separator_note(Element const& note)
{
    if (auto const* footnote = note.as<Footnote>())
        return footnote->is_separator();
    if (auto const* endnote = note.as<Endnote>())
        return endnote->is_separator();
    return false;
}

std::optional<int64_t> comment_id(Element const& comment)
{
    auto const* record = comment.as<Comment>();
    return record ? record->id() : std::nullopt;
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
    // The w:type attribute is what is_separator_note later goes by. The ids -1 and 0 lie below the
    // first id add_note gives.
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
    // xml:space="preserve" keeps the run's single space from being dropped as insignificant
    // whitespace.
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
    // Kept optional so that a part without comments differs from one whose largest id is 0: the
    // first gives id 0, the second id 1.
    std::optional<int64_t> largest;
    for (auto const& child : comments.children) {
        auto const* comment = child.as<Comment>();
        auto id = comment ? comment->id() : std::nullopt;
        if (id)
            largest = std::max(largest.value_or(*id), *id);
    }
    // Never below 0: a largest id of -5 gives 0, not -4.
    int64_t id = largest ? std::max<int64_t>(*largest + 1, 0) : 0;

    std::string xml;
    xml.append("<w:comment><w:p><w:r><w:annotationRef/></w:r><w:r><w:t xml:space=\"preserve\">");
    // The text becomes part of XML that is parsed next, so "<" and "&" in it must be escaped first
    // or they would be read as markup.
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

Element& insert_note_record(ElementList& notes, Kind note_kind, int64_t id)
{
    ensure_separators(notes, note_kind);
    // Renumbering comes before the insertion, as the new record would otherwise be raised as well.
    // The place is still valid because renumbering only changes attributes, not the list.
    auto place = renumber(notes, note_kind, id, note_id, [&](int64_t current) { return current >= id ? current + 1 : current; });
    return *notes.insert(place, new_note(note_kind, id));
}

bool has_note_record(ElementList const& notes, Kind note_kind, int64_t id)
{
    for (auto const& note : notes) {
        if (note.is(note_kind) && !is_separator_note(note) && note_id(note) == id)
            return true;
    }
    return false;
}

bool remove_note_record(ElementList& notes, Kind note_kind, int64_t id)
{
    auto found = last_with_id(notes, note_kind, id, note_id);
    if (found == notes.end())
        return false;
    notes.erase(found);
    // Done after the erase, so the list no longer changes while it is walked. Removing 2 from 1,
    // 2, 3 leaves 1, 2. The returned place is not needed here.
    renumber(notes, note_kind, id, note_id, [&](int64_t current) { return current > id ? current - 1 : current; });
    return true;
}

Element& insert_comment_record(Comments& comments, int64_t id, std::string_view author, std::string_view date)
{
    // Comment ids shift as note ids do, but no separators are created, as a comments part has
    // none.
    auto place = renumber(comments.children, Kind::Comment, id, comment_id, [&](int64_t current) { return current >= id ? current + 1 : current; });
    Element element = parse_fixed_element("<w:comment w:id=\"" + std::to_string(id) + "\"><w:p/></w:comment>");
    auto* comment = element.as<Comment>();
    assert(comment);
    comment->set_author(author);
    if (!date.empty())
        comment->attributes.set("w:date", escaped_attribute_value(date));
    return *comments.children.insert(place, std::move(element));
}

bool remove_comment_record(Comments& comments, int64_t id)
{
    auto found = last_with_id(comments.children, Kind::Comment, id, comment_id);
    bool removed = found != comments.children.end();
    if (removed)
        comments.children.erase(found);
    // Runs whether or not a record was found: removing 1 from ids 0 and 2 returns false, yet 2
    // becomes 1, in step with references the caller has lowered.
    renumber(comments.children, Kind::Comment, id, comment_id, [&](int64_t current) { return current > id ? current - 1 : current; });
    return removed;
}

// Makes an in-memory root part of the package. The presence mark is set last and tested first, so
// a second call for the same kind changes nothing.
void register_part(Docx& docx, PartKind kind)
{
    if (docx.has_part(kind))
        return;
    RelatedPart const* related = nullptr;
    for (auto const& part : related_parts) {
        if (part.kind == kind)
            related = &part;
    }
    PartRoot* root = nullptr;
    std::string_view fixed_id;
    switch (kind) {
    case PartKind::Comments:
        root = &docx.comments;
        fixed_id = "quarvelCommentsRId";
        break;
    case PartKind::Footnotes:
        root = &docx.footnotes;
        fixed_id = "quarvelFootnotesRId";
        break;
    case PartKind::Endnotes:
        root = &docx.endnotes;
        fixed_id = "quarvelEndnotesRId";
        break;
    default:
        break;
    }
    assert(related && root);
    // Kinds outside the three cases have no root here; where asserts are compiled out, they leave
    // the package untouched.
    if (!related || !root)
        return;

    auto& relationships = docx.document.relationships;
    bool related_already = false;
    // Compared by type, not by id, since an existing document may use another id for the same
    // part.
    for (auto const& relationship : relationships.relationships)
        related_already = related_already || relationship.type == related->type;
    std::string const& path = docx.part_path(kind);
    if (!related_already) {
        // Ids must be unique within the relationships, so a taken fixed id gives way to a
        // generated one.
        std::string id = relationships.find(fixed_id) ? relationships.next_id() : std::string(fixed_id);
        std::string target = relative_target(docx.part_path(PartKind::Document), path);
        relationships.relationships.push_back(Relationship::make(id, target, related->type));
    }
    // Part names in the content types start with "/", while archive paths do not.
    docx.content_types.add_override(Override::make("/" + path, related->content_type));
    // A root that already has attributes keeps them as they are, so prefixes it declares are not
    // declared twice.
    if (root->attributes.empty()) {
        root->attributes.append("xmlns:w", namespaces::wordprocessingml);
        root->attributes.append("xmlns:r", namespaces::relationships);
    }
    docx.set_part_present(kind);
}

}
