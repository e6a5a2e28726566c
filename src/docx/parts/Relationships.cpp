/*
 * Reads, looks up, extends and writes the relationships list of a package part. Reading goes in
 * two steps, for the list and for each record: `read_attributes` builds the value from the start
 * tag, then `read` takes in the content. Attributes not modelled as a field stay in `attributes`
 * and go out again after the modelled ones. The target is held both as text and as read, and
 * `write` chooses between the two.
 */
#include "docx/parts/Relationships.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/Namespaces.h"
#include "xml/Escape.h"

#include <array>

namespace quarvel::docx {

namespace {

// Indexed by `Known`: the enumerators and these URIs expand from the same .def list, so entry i
// belongs to enumerator i. `Other` has to stay the last enumerator, since its value is the array's
// length.
constexpr std::array<std::string_view, static_cast<size_t>(RelationshipType::Known::Other)> type_uris = {
#define QUARVEL_RELATIONSHIP_TYPE(Variant, uri) uri,
#include "docx/parts/RelationshipTypes.def"
#undef QUARVEL_RELATIONSHIP_TYPE
};

}

RelationshipType RelationshipType::from_uri(std::string_view uri)
{
    for (size_t i = 0; i < type_uris.size(); ++i) {
        if (type_uris[i] == uri)
            return RelationshipType(static_cast<Known>(i));
    }
    RelationshipType other(Known::Other);
    other.m_other = std::string(uri);
    return other;
}

// The view points into the static table or, for `Other`, into this object's own string, so it must
// not outlive the object.
std::string_view RelationshipType::uri() const
{
    if (m_known == Known::Other)
        return m_other;
    return type_uris[static_cast<size_t>(m_known)];
}

Relationship Relationship::make(std::string_view id, std::string_view target, RelationshipType type)
{
    // `target_as_read` stays empty, so for a target such as "a&b" `write` finds the two unlike and
    // escapes the target.
    return Relationship { std::string(id), std::move(type), std::string(target), std::nullopt, {}, {} };
}

Relationship Relationship::external_hyperlink(std::string_view id, std::string_view address)
{
    Relationship relationship = make(id, address, RelationshipType::Known::Hyperlink);
    relationship.target_mode = "External";
    return relationship;
}

Relationship Relationship::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Relationship relationship;
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (attribute.name == "Id")
            relationship.id = std::string(attribute.value);
        else if (attribute.name == "Type")
            relationship.type = RelationshipType::from_uri(attribute.value);
        else if (attribute.name == "Target") {
            relationship.target = xml::unescape(attribute.value);
            relationship.target_as_read = std::string(attribute.value);
        } else if (attribute.name == "TargetMode")
            relationship.target_mode = std::string(attribute.value);
        else
            relationship.attributes.append(std::string(attribute.name), std::string(attribute.value));
    });
    return relationship;
}

void Relationship::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "Relationship");
}

stdx::ErrorOr<void> Relationship::write(TextSink& sink) const
{
    write_start(sink, "Relationship");
    write_attribute(sink, "Id", id);
    write_attribute(sink, "Type", type.uri());
    // Comparing the expanded forms notices an edit without a separate flag: changing `target`
    // alone is enough to have it escaped and written anew.
    if (xml::unescape(target_as_read) == target)
        write_attribute(sink, "Target", target_as_read);
    else
        write_attribute(sink, "Target", escaped_attribute_value(target));
    if (target_mode)
        write_attribute(sink, "TargetMode", *target_mode);
    attributes.write(sink);
    write_empty_close(sink);
    return sink.status();
}

Relationships Relationships::new_empty()
{
    Relationships result;
    result.attributes.append("xmlns", std::string(namespaces::package_relationships));
    return result;
}

// On a repeated target the new record is dropped with its id and type, so a caller that needs the
// id has to look at the list afterwards.
void Relationships::add(Relationship relationship)
{
    for (auto const& existing : relationships) {
        if (existing.target == relationship.target)
            return;
    }
    relationships.push_back(std::move(relationship));
}

Relationship const* Relationships::find(std::string_view id) const
{
    for (auto const& relationship : relationships) {
        if (relationship.id == id)
            return &relationship;
    }
    return nullptr;
}

Relationship* Relationships::find(std::string_view id)
{
    for (auto& relationship : relationships) {
        if (relationship.id == id)
            return &relationship;
    }
    return nullptr;
}

// With rId1, rId2 and rId4 in the list the search starts at 4, finds it taken and gives rId5. Gaps
// below the start, here rId3, are not reused.
std::string Relationships::next_id() const
{
    // Among the length + 1 numbers from length + 1 on, one is always free.
    for (size_t number = relationships.size() + 1;; ++number) {
        std::string candidate = "rId" + std::to_string(number);
        if (!find(candidate))
            return candidate;
    }
}

Relationships Relationships::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Relationships result;
    result.attributes = KeptAttributes::read_all(tag, reader);
    return result;
}

void Relationships::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_content(
        tag, "Relationships",
        [&](StartTag const& child) {
            if (child.name != "Relationship") {
                reader.skip(child);
                return;
            }
            Relationship relationship = Relationship::read_attributes(child, reader);
            relationship.read(child, reader);
            relationships.push_back(std::move(relationship));
        },
        [](xml::Event const&) {});
}

stdx::ErrorOr<void> Relationships::write(TextSink& sink) const
{
    write_start(sink, "Relationships");
    attributes.write(sink);
    if (relationships.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    // `write_start` leaves the tag open for the attributes, so it is closed by hand here once
    // there are children.
    sink.append('>');
    for (auto const& relationship : relationships)
        TRY(relationship.write(sink));
    write_end(sink, "Relationships");
    return sink.status();
}

}
