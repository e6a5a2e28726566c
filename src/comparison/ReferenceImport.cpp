/*
 * Makes content copied from the original work inside the redline by rewriting the ids of its
 * notes, comments, drawings and relationships and bringing along what they refer to. take_over
 * declares missing namespaces on the target part and then walks the content; a note or comment met
 * there is copied and goes through take_over itself, against its own pair of parts. Maps from
 * original to redline ids and entry names last as long as the object, so repeated references share
 * one copy.
 */
#include "comparison/ReferenceImport.h"

#include "comparison/RedlineMarks.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "docx/core/KeptAttributes.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/PartPath.h"

#include <algorithm>
#include <set>

namespace quarvel::comparison {

// Gives the entry name, root attributes and relationships of the part holding a story. Notes and
// comments of a kind share one part, so their id is not read. An unknown header or footer gives an
// empty result, at which relationship and declare_namespaces stop.
template<typename Document>
PartOf<Document> PartOf<Document>::of(Document& document, cursor::Story const& story)
{
    auto root_part = [&](auto& root, docx::PartKind kind) {
        return PartOf { document.part_path(kind), &root.attributes, &root.relationships };
    };
    switch (story.kind) {
    case cursor::StoryKind::Body:
        return PartOf { document.part_path(docx::PartKind::Document), &document.document.attributes, &document.document.relationships };
    case cursor::StoryKind::Header:
    case cursor::StoryKind::Footer: {
        auto* part = document.header_footer(story.header_footer.id);
        auto* root = part ? docx::as_part_root(*part) : nullptr;
        if (!root)
            return {};
        return PartOf { document.header_footer_path(story.header_footer.id).value_or(std::string()), &root->attributes, &root->relationships };
    }
    case cursor::StoryKind::Footnote:
        return root_part(document.footnotes, docx::PartKind::Footnotes);
    case cursor::StoryKind::Endnote:
        return root_part(document.endnotes, docx::PartKind::Endnotes);
    case cursor::StoryKind::Comment:
        return root_part(document.comments, docx::PartKind::Comments);
    }
    return {};
}

// The member is defined in this source file, so both forms, const for reading and non-const for
// changing, are instantiated here for others to link.
template struct PartOf<docx::Docx const>;
template struct PartOf<docx::Docx>;

namespace {

// The greatest id of the records of a kind, separators aside.
int64_t greatest_id(docx::ElementList const& records, docx::Kind kind)
{
    // Starting at 0 leaves negative ids and records without an id out of account: ids 1, 2 and 5
    // give 5.
    int64_t greatest = 0;
    for (auto const& record : records) {
        if (!record.is(kind) || docx::is_separator_note(record))
            continue;
        auto id = record.is(docx::Kind::Comment) ? docx::comment_id(record) : docx::note_id(record);
        greatest = std::max(greatest, id.value_or(0));
    }
    return greatest;
}

// The pointer leads into the list and holds only until the list changes. A record without an id
// matches nothing.
docx::Element const* record_of(docx::ElementList const& records, docx::Kind kind, int64_t id)
{
    for (auto const& record : records) {
        if (!record.is(kind) || docx::is_separator_note(record))
            continue;
        auto own = record.is(docx::Kind::Comment) ? docx::comment_id(record) : docx::note_id(record);
        if (own == id)
            return &record;
    }
    return nullptr;
}

// "word/media/image1.png" → "word/media/image1-original.png", then "...-original2.png".
std::string entry_name_beside(std::string_view entry, int attempt)
{
    size_t slash = entry.rfind('/');
    size_t dot = entry.rfind('.');
    // A dot before the last slash belongs to a folder name: word/a.b/image has no extension and
    // becomes word/a.b/image-original.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        dot = entry.size();
    std::string name(entry.substr(0, dot));
    name += "-original";
    if (attempt > 1)
        name += std::to_string(attempt);
    name += entry.substr(dot);
    return name;
}

}

ReferenceImport::ReferenceImport(docx::Docx const& original, docx::Docx& redline, BlacklineMode blackline)
    : m_original(original)
    , m_redline(redline)
    , m_blackline(blackline)
{
}

// Copies a note into the redline as deleted and returns its id there. A further reference to the
// same note gets the same id; a note the original lacks gives nothing, and the caller drops the
// reference.
std::optional<int64_t> ReferenceImport::note(docx::Kind reference_kind, int64_t id)
{
    bool const footnote = reference_kind == docx::Kind::FootnoteReference;
    auto& taken_over = footnote ? m_footnotes : m_endnotes;
    if (auto found = taken_over.find(id); found != taken_over.end())
        return found->second;
    docx::Kind const note_kind = footnote ? docx::Kind::Footnote : docx::Kind::Endnote;
    docx::PartRoot const& source = footnote ? static_cast<docx::PartRoot const&>(m_original.footnotes) : m_original.endnotes;
    docx::PartRoot& target = footnote ? static_cast<docx::PartRoot&>(m_redline.footnotes) : m_redline.endnotes;
    auto const* note = record_of(source.children, note_kind, id);
    if (!note)
        return std::nullopt;
    // A free id is kept. With 3 taken and 7 the greatest, note 3 becomes 8.
    int64_t const new_id = docx::has_note_record(target.children, note_kind, id) ? greatest_id(target.children, note_kind) + 1 : id;
    // Recorded before the content is taken over, so that a reference back to this note from its
    // own text finds the id instead of copying the note without end.
    taken_over.emplace(id, new_id);

    docx::register_part(m_redline, footnote ? docx::PartKind::Footnotes : docx::PartKind::Endnotes);
    if (target.children.empty()) {
        target.children.push_back(docx::separator_note(note_kind));
        target.children.push_back(docx::continuation_separator_note(note_kind));
    }
    docx::Element copy = note->clone();
    copy.kept_attributes()->set("w:id", std::to_string(new_id));
    auto story = footnote ? cursor::Story::footnote(id) : cursor::Story::endnote(id);
    mark_deleted(*copy.children_mut(), m_blackline);
    take_over(*copy.children_mut(), SourcePart::of(m_original, story), TargetPart::of(m_redline, story));
    target.children.push_back(std::move(copy));
    return new_id;
}

int64_t ReferenceImport::next_drawing_id()
{
    // The redline is searched once, at the first drawing, and counting goes on from there: with 7
    // as the greatest id, drawings get 8, 9 and so on.
    if (!m_greatest_drawing_id) {
        int64_t greatest = 0;
        cursor::for_each_element(m_redline, [&](docx::Element& element) {
            if (element.is(docx::Kind::WpDocPr))
                greatest = std::max(greatest, element.kept_attributes()->find_decimal("id").value_or(0));
        });
        m_greatest_drawing_id = greatest;
    }
    return ++*m_greatest_drawing_id;
}

std::optional<int64_t> ReferenceImport::comment(int64_t id)
{
    if (auto found = m_comments.find(id); found != m_comments.end())
        return found->second;
    auto const* comment = record_of(m_original.comments.children, docx::Kind::Comment, id);
    if (!comment)
        return std::nullopt;
    auto& target = m_redline.comments.children;
    int64_t const new_id = record_of(target, docx::Kind::Comment, id) ? greatest_id(target, docx::Kind::Comment) + 1 : id;
    m_comments.emplace(id, new_id);

    docx::register_part(m_redline, docx::PartKind::Comments);
    // Unlike a note, a comment is copied without the deleted marks.
    docx::Element copy = comment->clone();
    copy.kept_attributes()->set("w:id", std::to_string(new_id));
    auto story = cursor::Story::comment(id);
    take_over(*copy.children_mut(), SourcePart::of(m_original, story), TargetPart::of(m_redline, story));
    target.push_back(std::move(copy));
    return new_id;
}

std::optional<std::string> ReferenceImport::entry_in_redline(std::string const& original_entry)
{
    if (auto found = m_entries.find(original_entry); found != m_entries.end())
        return found->second;
    // Empty bytes count as an entry the original lacks: its name is kept and nothing is added.
    std::string bytes = m_original.read_archive_file(original_entry);
    auto holds = [&](std::string const& name) { return m_redline.added_entries.contains(name) || (m_redline.archive && m_redline.archive->contains(name)); };
    // What the original lacks itself stays a reference to the same name; a picture the redline
    // has under the same name with other bytes goes beside it.
    std::string entry = original_entry;
    // An entry with the same name and bytes is shared. Otherwise the loop stops at the first name
    // that is free or already holds these bytes, so an earlier copy is used again.
    if (!bytes.empty() && holds(entry) && m_redline.read_archive_file(entry) != bytes) {
        for (int attempt = 1; holds(entry = entry_name_beside(original_entry, attempt)); ++attempt) {
            if (m_redline.read_archive_file(entry) == bytes)
                break;
        }
    }
    if (!bytes.empty() && !holds(entry)) {
        // An override for this very entry goes before the default for its extension; the generic
        // type is left when there is neither.
        std::string content_type = "application/octet-stream";
        if (auto const* override = m_original.content_types.find_override("/" + original_entry)) {
            content_type = override->content_type;
        } else if (size_t dot = original_entry.rfind('.'); dot != std::string::npos) {
            if (auto const* by_extension = m_original.content_types.find_default(std::string_view(original_entry).substr(dot + 1)))
                content_type = by_extension->content_type;
        }
        m_redline.added_entries.emplace(entry, docx::Docx::AddedEntry { std::make_shared<std::string const>(std::move(bytes)), std::move(content_type) });
    }
    m_entries.emplace(original_entry, entry);
    return entry;
}

// Returns the id of an equal relationship in the target part, adding one if needed. The source's
// id cannot be copied, as it may mean something else in another part. Nothing comes back when a
// part or the relationship is missing.
std::optional<std::string> ReferenceImport::relationship(std::string_view id, SourcePart const& from, TargetPart const& to)
{
    if (!from.relationships || !to.relationships)
        return std::nullopt;
    auto const* source = from.relationships->find(id);
    if (!source)
        return std::nullopt;
    docx::Relationship wanted = *source;
    // An external target stays as written. An internal one is relative to its part, so it is
    // resolved to an entry name and then written anew relative to the target part.
    if (!source->is_external()) {
        auto entry = docx::resolve_part_target(from.entry, source->target);
        if (!entry)
            return std::nullopt;
        auto in_redline = entry_in_redline(*entry);
        if (!in_redline)
            return std::nullopt;
        wanted.target = docx::relative_target(to.entry, *in_redline);
    }
    for (auto const& present : to.relationships->relationships) {
        if (present.type == wanted.type && present.target == wanted.target && present.target_mode == wanted.target_mode)
            return present.id;
    }
    wanted.id = to.relationships->next_id();
    to.relationships->relationships.push_back(wanted);
    return wanted.id;
}

void ReferenceImport::declare_namespaces(SourcePart const& from, TargetPart const& to)
{
    // Each pair of parts is handled once, known by the addresses of their root attributes.
    if (!from.root_attributes || !to.root_attributes || !m_declared.emplace(from.root_attributes, to.root_attributes).second)
        return;
    for (auto const& attribute : from.root_attributes->list()) {
        if (std::string_view(attribute.name).starts_with("xmlns:") && !to.root_attributes->find(attribute.name))
            to.root_attributes->append(attribute.name, attribute.value);
    }
    // Merged after the declarations above, since a prefix listed in mc:Ignorable must be declared.
    auto ignorable = from.root_attributes->find("mc:Ignorable");
    if (!ignorable)
        return;
    std::string merged(to.root_attributes->find("mc:Ignorable").value_or(""));
    // These are views into merged, which must not change until the source's prefixes have been
    // checked against them.
    std::set<std::string_view> present;
    for (size_t start = 0; start < merged.size();) {
        size_t end = std::min(merged.find(' ', start), merged.size());
        present.insert(std::string_view(merged).substr(start, end - start));
        start = end + 1;
    }
    std::string added;
    for (size_t start = 0; start < ignorable->size();) {
        size_t end = std::min(ignorable->find(' ', start), ignorable->size());
        std::string_view prefix = ignorable->substr(start, end - start);
        if (!prefix.empty() && !present.contains(prefix)) {
            added += ' ';
            added += prefix;
        }
        start = end + 1;
    }
    if (added.empty())
        return;
    // Each added prefix brings a space before it: w14 with w15 added gives "w14 w15", while an
    // empty list drops the first space.
    if (merged.empty())
        added.erase(0, 1);
    merged += added;
    to.root_attributes->set("mc:Ignorable", merged);
}

// Namespaces belong to the part's root, so they are handled here and not at each level of the
// recursion.
void ReferenceImport::take_over(docx::ElementList& list, SourcePart const& from, TargetPart const& to)
{
    declare_namespaces(from, to);
    take_over_references(list, from, to);
}

// Works down through the children and moves what stays into a new list. A note or comment
// reference that has no id, or whose record the original lacks, is left out.
void ReferenceImport::take_over_references(docx::ElementList& list, SourcePart const& from, TargetPart const& to)
{
    docx::ElementList kept;
    kept.reserve(list.size());
    for (auto& element : list) {
        switch (element.kind()) {
        case docx::Kind::FootnoteReference:
        case docx::Kind::EndnoteReference:
        case docx::Kind::CommentReference: {
            auto id = cursor::values::mark_id(element);
            auto taken = !id ? std::nullopt : element.is(docx::Kind::CommentReference) ? comment(*id) : note(element.kind(), *id);
            if (!taken)
                continue;
            cursor::values::set_mark_id(element, *taken);
            break;
        }
        default:
            break;
        }
        // A drawing's id is unique in a document.
        if (element.is(docx::Kind::WpDocPr))
            element.kept_attributes()->set("id", std::to_string(next_drawing_id()));
        if (auto* attributes = element.kept_attributes(); attributes && attributes->text().find(" r:") != std::string_view::npos) {
            for (auto const& attribute : attributes->list()) {
                if (!std::string_view(attribute.name).starts_with("r:"))
                    continue;
                // An id without its relationship would point at nothing or at some other target in
                // the new part, so the attribute goes while the element stays.
                if (auto taken = relationship(attribute.value, from, to))
                    attributes->set(attribute.name, *taken);
                else
                    attributes->remove(attribute.name);
            }
        }
        if (auto* children = element.children_mut())
            take_over_references(*children, from, to);
        kept.push_back(std::move(element));
    }
    list = std::move(kept);
}

}
