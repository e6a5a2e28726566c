/*
 * Creates header and footer parts and divides the body into sections. A new part is tied together
 * by one relationship id, which the section's properties, the document's relationships and the
 * part table share. Filling in the missing parts checks the references in force for the caret's
 * section and creates a part for each gap, whereas a section break splits the caret's paragraph
 * and hangs a copy of the section properties on its first half.
 */
#include "cursor/ops/Sections.h"

#include "cursor/ModelValues.h"
#include "cursor/ops/Text.h"
#include "docx/core/Namespaces.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/PartPath.h"
#include "docx/parts/Sections.h"

namespace quarvel::cursor {

namespace {

// The root declares the namespace prefixes itself, since each part is an XML document of its own,
// and holds one empty paragraph because a header or footer needs block content.
docx::Element new_part_root(HeaderFooterKind kind)
{
    auto root = kind == HeaderFooterKind::Header ? docx::Element::make<docx::Hdr>() : docx::Element::make<docx::Ftr>();
    auto* part = docx::as_part_root(root);
    part->attributes.append("xmlns:w", docx::namespaces::wordprocessingml);
    part->attributes.append("xmlns:r", docx::namespaces::relationships);
    part->children.push_back(docx::Element::make<docx::P>());
    return root;
}

}

void create_header_footer_part(docx::Docx& document, HeaderFooterKind kind, docx::ST_HdrFtr type, uint64_t section)
{
    // Checked before a path or an id is taken, so a bad index leaves the document untouched.
    if (section >= docx::document_sections(document).size())
        return;
    bool const header = kind == HeaderFooterKind::Header;
    std::string const path = document.new_header_footer_path(header ? docx::Kind::Hdr : docx::Kind::Ftr);
    auto& relationships = document.document.relationships;
    std::string const id = relationships.next_id();
    auto& properties = docx::section_properties_at(document, section);
    if (header)
        properties.add_header_reference(type, id);
    else
        properties.add_footer_reference(type, id);
    // The relationship names the part relative to the document part, while the content type
    // override below takes its full name with a leading slash.
    std::string const target = docx::relative_target(document.part_path(docx::PartKind::Document), path);
    relationships.relationships.push_back(
        docx::Relationship::make(id, target, header ? docx::RelationshipType::Known::Header : docx::RelationshipType::Known::Footer));
    relationships.parts.insert_or_assign(id, new_part_root(kind));
    document.content_types.add_override(
        docx::Override::make("/" + path, header ? docx::content_types::header : docx::content_types::footer));
}

void create_header_footer_parts(docx::Docx& document, Cursor const& caret)
{
    if (caret.container.kind != StoryKind::Body)
        return;
    // A copy taken once: parts created in the loop don't alter it, which does no harm as each pair
    // of side and type comes up a single time.
    auto const in_force = docx::references_in_force(document);
    if (caret.section_i >= in_force.size())
        return;
    auto const& references = in_force[caret.section_i];
    using docx::HeaderFooterSide;
    using docx::ST_HdrFtr;
    struct Wanted {
        HeaderFooterKind kind;
        HeaderFooterSide side;
        ST_HdrFtr type;
    };
    // This order decides which part gets the earlier relationship id and path.
    static constexpr Wanted order[] = {
        { HeaderFooterKind::Header, HeaderFooterSide::Header, ST_HdrFtr::Even },
        { HeaderFooterKind::Header, HeaderFooterSide::Header, ST_HdrFtr::Default },
        { HeaderFooterKind::Footer, HeaderFooterSide::Footer, ST_HdrFtr::Even },
        { HeaderFooterKind::Footer, HeaderFooterSide::Footer, ST_HdrFtr::Default },
        { HeaderFooterKind::Header, HeaderFooterSide::Header, ST_HdrFtr::First },
        { HeaderFooterKind::Footer, HeaderFooterSide::Footer, ST_HdrFtr::First },
    };
    for (auto const& wanted : order) {
        if (references.id(wanted.side, wanted.type).empty())
            create_header_footer_part(document, wanted.kind, wanted.type, caret.section_i);
    }
}

Cursor insert_section_break(docx::Docx& document, Cursor const& caret)
{
    if (caret.container.kind != StoryKind::Body || caret.path.depth != 0 || !paragraph_at(caret, document))
        return caret;
    // Copied before the split, which takes any section properties off the first half and leaves
    // them with the second.
    docx::SectPr copied = values::clone(section_properties_at(caret.section_i, document));
    Cursor second = split_paragraph(document, caret);
    // Looked up again because the split inserts into the list; the caret's path still names the
    // first half.
    auto* first = paragraph_at(caret, document);
    if (!first)
        return caret;
    first->ensure_ppr().set(std::move(copied));
    // The split keeps the caret's section index, but the first half now closes that section: a
    // caret in section 1 continues in section 2.
    ++second.section_i;
    return second;
}

}
