/*
 * Turns an opened archive into a Docx: it finds the main document through the package
 * relationships, then follows the document's own relationships to the well-known parts and last to
 * headers and footers. Every part goes through read_entry, which parses an entry at most once,
 * adds up the estimated memory and records problems in shared state. A refusal there stops all
 * further reading, while damage is noted and fails the opening at the end. Lesser problems travel
 * with the finished package as diagnostics, errors or reasons for being read-only.
 */
#include "docx/parts/DocxReader.h"

#include "docx/core/GenericElement.h"
#include "docx/core/PartReader.h"
#include "docx/core/ElementReader.h"
#include "docx/parts/ModelSize.h"
#include "docx/parts/PartPath.h"
#include "docx/parts/RelatedParts.h"

namespace quarvel::docx {

namespace {

std::string megabytes(std::uint64_t bytes)
{
    // Rounds up to whole units of 2^20 bytes: 1 byte gives 1 MB, 2097152 bytes give 2 MB and one
    // byte more gives 3 MB.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}

DocxReader::DocxReader(Archive archive, Docx::OpenLimits const& limits)
    : m_limits(limits)
{
    m_docx.archive = std::move(archive);
}

// An empty result has several causes: the entry is absent, was read before, could not be read,
// holds no element, or the package is refused. Only absence sets `missing`, so callers that must
// tell the others apart look at m_refusal and the errors.
std::optional<Element> DocxReader::read_entry(std::string const& path, bool& missing)
{
    // Set before any early return, so the caller's flag is valid even after a refusal.
    missing = !m_docx.archive->contains(path);
    if (missing || m_refusal)
        return std::nullopt;
    // An entry is parsed once, whatever number of relationships name it.
    if (!m_read_paths.insert(path).second)
        return std::nullopt;
    auto bytes = m_docx.archive->read(path);
    if (bytes.is_error()) {
        auto report = stdx::Report("could not read " + path, bytes.release_error());
        // Only the first failure is kept as the cause that read() reports; all of them go into the
        // errors.
        if (!m_damage)
            m_damage = report;
        m_context.errors.push_back(std::move(report));
        return std::nullopt;
    }
    m_model_size += estimated_model_size(*bytes);
    // The total runs over all parts and is tested before this one is parsed. Under a limit of 2048
    // MB, parts estimated at 1500 MB and 600 MB make 2100 MB, so the second is never parsed.
    if (m_model_size > m_limits.max_model_size) {
        m_refusal = stdx::Report("the document is too large to open: its parts would take about " + megabytes(m_model_size)
            + " of memory once read (up to " + path + "), over the limit of " + megabytes(m_limits.max_model_size));
        return std::nullopt;
    }
    // The context is shared by all parts, so the count from before the parse marks where this
    // part's diagnostics begin; without it, earlier ones would get this path added too.
    size_t first = m_context.diagnostics.size();
    auto const skipped = m_context.skipped_deep_elements;
    auto root = read_part_element(*bytes, m_context);
    // Name the part in what its reading noted.
    for (size_t i = first; i < m_context.diagnostics.size(); ++i)
        m_context.diagnostics[i].error = std::move(m_context.diagnostics[i].error).context(path);
    // The counter also runs across parts: 3 before and 5 after means 2 elements were passed over
    // in this one.
    if (auto deep = m_context.skipped_deep_elements - skipped) {
        m_docx.read_only_reasons.push_back(stdx::Report("content of " + path + " nested deeper than " + std::to_string(ElementReader::max_depth)
            + " levels cannot be read (" + std::to_string(deep) + " elements passed over); a save would leave it out"));
    }
    return root;
}

// An empty path stands for the package itself. A part without relationships is normal, so absence
// is not reported, but an entry that is there and cannot be read still counts as damage through
// read_entry.
std::optional<Relationships> DocxReader::read_relationships_of(std::string const& part_path)
{
    bool missing = false;
    auto root = read_entry(relationships_path_of(part_path), missing);
    if (!root || !root->is(Kind::Relationships))
        return std::nullopt;
    return std::move(*root->as<Relationships>());
}

// The root's actual kind picks the field, not the expected one, which serves only the error
// message. A styles root found where settings were looked for lands in `styles`, with this path
// recorded for it.
void DocxReader::place_root(Element root, PartKind expected, std::string const& path)
{
    auto take = [&]<typename Record>(Record& field, PartKind kind) {
        // The switch has already matched the kind that belongs to Record, so as() finds the
        // record. The path and presence flag are set with it to keep the three in step.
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
        // The part is not marked present and its record stays as it was.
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
                // The conventional path stays in force unless the target resolves to an entry the
                // archive holds. Only the first internal officeDocument relationship is
                // considered, whether or not it resolves.
                if (auto resolved = resolve_part_target("", relationship.target); resolved && archive.contains(*resolved))
                    document_path = *resolved;
                break;
            }
        }
    }

    bool missing = false;
    auto document = read_entry(document_path, missing);
    // Tested before `missing` and the empty result, since a refusal also comes back as no element
    // and would otherwise be reported as another problem.
    if (m_refusal)
        return std::move(*m_refusal);
    if (missing)
        return stdx::Report("the package has no main document part (" + document_path + ")");
    if (!document) {
        // The entry is there but gave no root: either a recorded error explains it, or the part
        // has no element.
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
        // The Docx constructor marks the document as present, so the flag has to be cleared here.
        m_docx.m_present[static_cast<size_t>(PartKind::Document)] = false;
    }
    // Has to follow the assignment of the document above, which would overwrite relationships
    // stored earlier. The loops below depend on them.
    if (auto relationships = read_relationships_of(document_path))
        m_docx.document.relationships = std::move(*relationships);

    if (auto types = read_entry(std::string(part_kind_path(PartKind::ContentTypes)), missing); types && types->is(Kind::Types))
        place_root(std::move(*types), PartKind::ContentTypes, std::string(part_kind_path(PartKind::ContentTypes)));

    // The other well-known parts, where the document's relationships say they are.
    for (auto const& related : related_parts) {
        std::string path(part_kind_path(related.kind));
        // The first internal relationship of the type decides; without one, or if its target does
        // not resolve, the conventional path is tried.
        for (auto const& relationship : m_docx.document.relationships.relationships) {
            if (relationship.type == related.type && !relationship.is_external()) {
                if (auto resolved = resolve_part_target(document_path, relationship.target))
                    path = *resolved;
                break;
            }
        }
        // read_entry would return nothing for a path already read, without a word. Testing here
        // gets it reported, for example when the footnotes and endnotes relationships name one
        // entry.
        if (m_read_paths.contains(path)) {
            m_context.errors.push_back(stdx::Report("the " + std::string(part_kind_path(related.kind)) + " relationship names " + path + ", which is read as another part"));
            continue;
        }
        auto root = read_entry(path, missing);
        if (!root)
            continue;
        if (auto* part = as_part_root(*root)) {
            // Attached while the root is still here, since place_root moves it into the model.
            if (auto relationships = read_relationships_of(path))
                part->relationships = std::move(*relationships);
        }
        place_root(std::move(*root), related.kind, path);
    }

    // Comes after the well-known parts, so that a header relationship naming one of their entries
    // is recognised as a conflict.
    read_headers_and_footers(document_path);
    check_entries();
    // One test is enough for all the parts since the main document: after a refusal read_entry
    // parses nothing more, so the steps in between do little work.
    if (m_refusal)
        return std::move(*m_refusal);

    // A part that is there but cannot be read would be lost or fail the next save.
    if (m_damage)
        return stdx::Report("the document is damaged", std::move(*m_damage));
    m_docx.diagnostics = std::move(m_context.diagnostics);
    m_docx.errors = std::move(m_context.errors);
    return std::move(m_docx);
}

void DocxReader::read_headers_and_footers(std::string const& document_path)
{
    // The relationship that first named each entry: the part is stored under its id.
    std::map<std::string, std::string, std::less<>> owners;
    size_t followed = 0;
    for (auto const& relationship : m_docx.document.relationships.relationships) {
        if (!(relationship.type == RelationshipType::Known::Header || relationship.type == RelationshipType::Known::Footer) || relationship.is_external())
            continue;
        // The increment makes this true exactly once, so the message appears a single time. With a
        // limit of 4096, the 4097th relationship triggers it and is skipped, and later ones are
        // skipped silently.
        if (followed++ == m_limits.max_header_footer_relationships) {
            m_context.errors.push_back(stdx::Report("the document has more than " + std::to_string(m_limits.max_header_footer_relationships)
                + " header and footer relationships; the parts of the others are not read and are saved as they are"));
        }
        if (followed > m_limits.max_header_footer_relationships)
            continue;
        auto path = resolve_part_target(document_path, relationship.target);
        if (!path) {
            m_context.errors.push_back(stdx::Report("header or footer target leaves the package: " + relationship.target));
            continue;
        }
        // Tested before m_read_paths, which also holds the entries of earlier headers and footers;
        // the other way round, a legitimately shared part would be reported as a conflict.
        if (auto owner = owners.find(*path); owner != owners.end()) {
            m_docx.m_header_footer_paths[relationship.id] = *path;
            // A relationship repeated with the same id and target needs no alias, as the part is
            // already stored under that id.
            if (owner->second != relationship.id)
                m_docx.m_shared_header_footers[relationship.id] = owner->second;
            continue;
        }
        if (m_read_paths.contains(*path)) {
            m_context.errors.push_back(stdx::Report("header or footer relationship " + relationship.id + " names " + *path + ", which is read as another part"));
            continue;
        }
        bool missing = false;
        auto root = read_entry(*path, missing);
        if (!root) {
            // Only absence is reported here; read_entry has already recorded an entry that could
            // not be read.
            if (missing)
                m_context.errors.push_back(stdx::Report("missing header or footer part: " + *path));
            continue;
        }
        if (auto* part = as_part_root(*root)) {
            if (auto relationships = read_relationships_of(*path))
                part->relationships = std::move(*relationships);
        }
        // A second relationship of the same id replaces the part the first one read.
        std::erase_if(owners, [&](auto const& owner) { return owner.second == relationship.id; });
        // Suppose one id names header1.xml and then header2.xml. The erase above drops
        // header1.xml's owner, as that id now leads to the part of header2.xml and a later
        // relationship to header1.xml must not be sent there.
        owners.emplace(*path, relationship.id);
        m_docx.m_header_footer_paths[relationship.id] = *path;
        m_docx.document.relationships.parts.insert_or_assign(relationship.id, std::move(*root));
    }
}

void DocxReader::check_entries()
{
    // A name held twice never comes here: the package is refused when it opens.
    Archive const& archive = *m_docx.archive;
    // Goes through all entries, including those the model never reads, because a save copies them
    // from the archive. One that cannot be inflated does not fail the opening; it makes the
    // package read-only.
    for (auto const& entry : archive.entries()) {
        if (auto usable = archive.check_inflatable(entry); usable.is_error())
            m_docx.read_only_reasons.push_back(stdx::Report("a save would leave out an entry it cannot copy", usable.release_error()));
    }
}

}
