#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Element.h"
#include "docx/core/ElementSlot.h"
#include "docx/core/StartTag.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The type URI of a relationship: a known type, or any other URI kept as written.
class RelationshipType {
public:
    enum class Known : uint8_t {
#define QUARVEL_RELATIONSHIP_TYPE(Variant, uri) Variant,
#include "docx/parts/RelationshipTypes.def"
#undef QUARVEL_RELATIONSHIP_TYPE
        Other,
    };

    RelationshipType(Known known = Known::OfficeDocument)
        : m_known(known)
    {
    }

    static RelationshipType from_uri(std::string_view uri);

    Known known() const { return m_known; }
    std::string_view uri() const;
    bool operator==(RelationshipType const&) const = default;
    bool operator==(Known known) const { return m_known == known; }

private:
    Known m_known;
    std::string m_other;
};

struct Relationship {
    std::string id;
    RelationshipType type;
    // The target as text (a part's path, an address as typed): references expanded when read,
    // escaped when written.
    std::string target;
    std::optional<std::string> target_mode;
    // Attributes the record does not model, kept as read.
    KeptAttributes attributes;
    // The Target attribute as read (references unexpanded): written back while `target` is
    // still the text it reads as, so an unedited package keeps its bytes.
    std::string target_as_read;

    static Relationship make(std::string_view id, std::string_view target, RelationshipType type);
    // A hyperlink to an outside address typed by the user; the target mode is "External".
    static Relationship external_hyperlink(std::string_view id, std::string_view address);

    // The target lies outside the package (TargetMode="External").
    bool is_external() const { return target_mode && *target_mode == "External"; }

    static Relationship read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

// A relationships part. For the main document, `parts` holds the header and footer parts
// (elements of kind Hdr or Ftr) under the ids of the relationships that name them.
struct Relationships {
    std::vector<Relationship> relationships;
    KeptAttributes attributes;
    std::map<std::string, ElementSlot, std::less<>> parts;

    // An empty list declaring the package relationships namespace.
    static Relationships new_empty();

    // Appends unless a relationship with the same target is present.
    void add(Relationship);
    // The first relationship with that id (compared byte for byte), or null.
    Relationship const* find(std::string_view id) const;
    Relationship* find(std::string_view id);
    // An id no relationship of the list has: "rId" and the first free number from the list's
    // length plus one on.
    std::string next_id() const;

    static Relationships read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
