/*
 * Ties each part kind to the relationship type and content type it is registered with, so that
 * code such as register_part can look both up by kind.
 */
#pragma once

#include "docx/core/Namespaces.h"
#include "docx/parts/PartKind.h"
#include "docx/parts/Relationships.h"

#include <string_view>

namespace quarvel::docx {

// A well-known part the main document reaches through a relationship: the relationship's
// type and the part's content type.
struct RelatedPart {
    PartKind kind;
    RelationshipType::Known type;
    std::string_view content_type;
};

// Each kind has one row at most. ContentTypes and Document have none: the document is the source
// of these relationships, so a search for either finds nothing.
inline constexpr RelatedPart related_parts[] = {
    { PartKind::Styles, RelationshipType::Known::Styles, content_types::styles },
    { PartKind::Settings, RelationshipType::Known::Settings, content_types::settings },
    { PartKind::Footnotes, RelationshipType::Known::Footnotes, content_types::footnotes },
    { PartKind::Endnotes, RelationshipType::Known::Endnotes, content_types::endnotes },
    { PartKind::Numbering, RelationshipType::Known::Numbering, content_types::numbering },
    { PartKind::FontTable, RelationshipType::Known::FontTable, content_types::font_table },
    { PartKind::Theme, RelationshipType::Known::Theme, content_types::theme },
    { PartKind::Comments, RelationshipType::Known::Comments, content_types::comments },
};

}
