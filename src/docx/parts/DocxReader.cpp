#include "docx/parts/DocxReader.h"

#include "docx/core/GenericElement.h"
#include "docx/core/PartReader.h"
#include "docx/parts/PartPath.h"
#include "docx/parts/RelatedParts.h"

namespace quarvel::docx {

DocxReader::DocxReader(Archive archive)
{
    m_docx.archive = std::move(archive);
}

std::optional<Element> DocxReader::read_entry(std::string const& path, bool& missing)
{
    missing = !m_docx.archive->contains(path);
    if (missing)
        return std::nullopt;
    auto bytes = m_docx.archive->read(path);
    if (bytes.is_error()) {
        auto report = stdx::Report("could not read " + path, bytes.release_error());
        if (!m_damage)
            m_damage = report;
        m_context.errors.push_back(std::move(report));
        return std::nullopt;
    }
    size_t first = m_context.diagnostics.size();
    auto root = read_part_element(*bytes, m_context);
    // Name the part in what its reading noted.
    for (size_t i = first; i < m_context.diagnostics.size(); ++i)
        m_context.diagnostics[i].error = std::move(m_context.diagnostics[i].error).context(path);
    return root;
}

std::optional<Relationships> DocxReader::read_relationships_of(std::string const& part_path)
{
    bool missing = false;
    auto root = read_entry(relationships_path_of(part_path), missing);
    if (!root || !root->is(Kind::Relationships))
        return std::nullopt;
    return std::move(*root->as<Relationships>());
}

void DocxReader::place_root(Element root, PartKind expected, std::string const& path)
{
    auto take = [&]<typename Record>(Record& field, PartKind kind) {
        field = std::move(*root.as<Record>());
        m_docx.m_paths[static_cast<size_t>(kind)] = path;
        m_docx.m_present[static_cast<size_t>(kind)] = true;
    };
    switch (root.kind()) {
    case Kind::Types:
        take(m_docx.content_types, PartKind::ContentTypes);
        break;
    case Kind::Styles:
        take(m_docx.styles, PartKind::Styles);
        break;
    case Kind::Settings:
        take(m_docx.settings, PartKind::Settings);
        break;
    case Kind::Footnotes:
        take(m_docx.footnotes, PartKind::Footnotes);
        break;
    case Kind::Endnotes:
        take(m_docx.endnotes, PartKind::Endnotes);
        break;
    case Kind::Numbering:
        take(m_docx.numbering, PartKind::Numbering);
        break;
    case Kind::Fonts:
        take(m_docx.font_table, PartKind::FontTable);
        break;
    case Kind::ATheme:
        take(m_docx.theme, PartKind::Theme);
        break;
    case Kind::Comments:
        take(m_docx.comments, PartKind::Comments);
        break;
    default:
        m_context.errors.push_back(stdx::Report(path + " holds " + std::string(kind_xml_name(root.kind())) + " where " + std::string(part_kind_path(expected)) + " belongs; the part is kept as it is"));
        break;
    }
}

stdx::ErrorOr<Docx> DocxReader::read()
{
    Archive const& archive = *m_docx.archive;

    // The main document is the target of the package's officeDocument relationship.
    std::string document_path(part_kind_path(PartKind::Document));
    if (auto package_relationships = read_relationships_of("")) {
        for (auto const& relationship : package_relationships->relationships) {
            if (relationship.type == RelationshipType::Known::OfficeDocument && !relationship.is_external()) {
                if (auto resolved = resolve_part_target("", relationship.target); resolved && archive.contains(*resolved))
                    document_path = *resolved;
                break;
            }
        }
    }

    bool missing = false;
    auto document = read_entry(document_path, missing);
    if (missing)
        return stdx::Report("the package has no main document part (" + document_path + ")");
    if (!document) {
        if (!m_context.errors.empty())
            return m_context.errors.front();
        return stdx::Report("the main document part (" + document_path + ") holds no element");
    }
    m_docx.m_paths[static_cast<size_t>(PartKind::Document)] = document_path;
    if (document->is(Kind::Document)) {
        m_docx.document = std::move(*document->as<Document>());
    } else {
        // A root under another prefix (ns0:document) is kept as it is and copied on save.
        std::string root_name(document->generic() ? document->generic()->name.view() : kind_xml_name(document->kind()));
        m_docx.not_editable = "the main document part (" + document_path + ") has the root element " + root_name + ", which this version cannot edit";
        m_docx.m_present[static_cast<size_t>(PartKind::Document)] = false;
    }
    if (auto relationships = read_relationships_of(document_path))
        m_docx.document.relationships = std::move(*relationships);

    if (auto types = read_entry(std::string(part_kind_path(PartKind::ContentTypes)), missing); types && types->is(Kind::Types))
        place_root(std::move(*types), PartKind::ContentTypes, std::string(part_kind_path(PartKind::ContentTypes)));

    // The other well-known parts, where the document's relationships say they are.
    for (auto const& related : related_parts) {
        std::string path(part_kind_path(related.kind));
        for (auto const& relationship : m_docx.document.relationships.relationships) {
            if (relationship.type == related.type && !relationship.is_external()) {
                if (auto resolved = resolve_part_target(document_path, relationship.target))
                    path = *resolved;
                break;
            }
        }
        auto root = read_entry(path, missing);
        if (!root)
            continue;
        if (auto* part = as_part_root(*root)) {
            if (auto relationships = read_relationships_of(path))
                part->relationships = std::move(*relationships);
        }
        place_root(std::move(*root), related.kind, path);
    }

    // Headers and footers, under the ids of the relationships that name them.
    for (auto const& relationship : m_docx.document.relationships.relationships) {
        if (!(relationship.type == RelationshipType::Known::Header || relationship.type == RelationshipType::Known::Footer) || relationship.is_external())
            continue;
        auto path = resolve_part_target(document_path, relationship.target);
        if (!path) {
            m_context.errors.push_back(stdx::Report("header or footer target leaves the package: " + relationship.target));
            continue;
        }
        auto root = read_entry(*path, missing);
        if (!root) {
            if (missing)
                m_context.errors.push_back(stdx::Report("missing header or footer part: " + *path));
            continue;
        }
        if (auto* part = as_part_root(*root)) {
            if (auto relationships = read_relationships_of(*path))
                part->relationships = std::move(*relationships);
        }
        m_docx.m_header_footer_paths[relationship.id] = *path;
        m_docx.document.relationships.parts.insert_or_assign(relationship.id, std::move(*root));
    }

    // A part that is there but cannot be read would be lost or fail the next save.
    if (m_damage)
        return stdx::Report("the document is damaged", std::move(*m_damage));
    m_docx.diagnostics = std::move(m_context.diagnostics);
    m_docx.errors = std::move(m_context.errors);
    return std::move(m_docx);
}

}
