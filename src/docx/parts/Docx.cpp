/*
 * Holds the package model and the ways in and out of it: opening checks the raw bytes, opens the
 * archive and hands it to DocxReader, while each save hands the model to DocxWriter. Header and
 * footer parts are found by relationship id, either directly or through the id of the relationship
 * that first named the same entry. Entries outside the model are read on demand from the added
 * entries or the archive. A copy without the body's blocks can be made for a save that gets them
 * from BodySlices.
 */
#include "docx/parts/Docx.h"

#include "docx/parts/DocxReader.h"
#include "docx/parts/DocxWriter.h"
#include "docx/parts/PartPath.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"

#include <utility>

namespace quarvel::docx {

Docx::Docx()
{
    for (size_t i = 0; i < part_kind_count; ++i)
        m_paths[i] = std::string(part_kind_path(static_cast<PartKind>(i)));
    settings = Settings::new_document();
    // Only the main document counts as present in a new package; the other parts have default
    // paths but are not marked until they are read or set.
    m_present[static_cast<size_t>(PartKind::Document)] = true;
}

stdx::ErrorOr<Docx> Docx::open(std::string bytes)
{
    return open(std::make_shared<std::string const>(std::move(bytes)));
}

stdx::ErrorOr<Docx> Docx::open(std::shared_ptr<std::string const> bytes)
{
    return open(std::move(bytes), OpenLimits {});
}

stdx::ErrorOr<Docx> Docx::open(std::shared_ptr<std::string const> bytes, OpenLimits const& limits)
{
    // Tested before the ZIP signature, since such a file would fail that test too and get the less
    // helpful message.
    if (Archive::is_ole_compound_file(*bytes))
        return stdx::Report("the document is encrypted or password-protected (it is an OLE compound file, not a Word 2007+ package)");
    // The length is checked first because a shorter file has no four bytes to compare. This is the
    // signature of a local file header, so a ZIP archive with no entries, which starts with its
    // end record, is refused here as well.
    if (bytes->size() < 4 || bytes->compare(0, 4, "PK\x03\x04", 4) != 0)
        return stdx::Report("not a Word document: doesn't start with ZIP magic bytes");
    auto archive = Archive::open(std::move(bytes), limits.archive);
    if (archive.is_error())
        return stdx::Report("failed to open zip archive", archive.release_error());
    // Another word processor would read another of the entries: the file would not read the
    // same there as here.
    if (auto duplicated = archive->duplicated_names(); !duplicated.empty()) {
        std::string message = stdx::concat({ "the package holds more than one entry named ", stdx::quoted(duplicated.front()) });
        // With three duplicated names the message quotes the first and adds "2 more names".
        if (duplicated.size() > 1)
            message += " (and " + std::to_string(duplicated.size() - 1) + " more names held twice)";
        message += ": other programs would read another of them, so it is not opened";
        return stdx::Report(std::move(message));
    }
    DocxReader reader(archive.release_value(), limits);
    return reader.read();
}

std::string Docx::read_archive_file(std::string_view path) const
{
    std::string name = normalise_entry_path(path);
    // An added entry wins over an archive entry of the same name. Each failure below gives an
    // empty string, which a caller cannot tell from an entry of no bytes.
    if (auto added = added_entries.find(name); added != added_entries.end())
        return added->second.bytes ? *added->second.bytes : std::string();
    if (!archive)
        return {};
    if (name.empty() || !archive->contains(name))
        return {};
    auto bytes = archive->read(name);
    if (bytes.is_error())
        return {};
    return bytes.release_value();
}

static uint32_t next_part_number(Docx const& docx, Kind kind)
{
    uint32_t count = 0;
    for (auto const& relationship : docx.document.relationships.relationships) {
        // Counts relationships, not distinct parts: if two ids share one header and a third has
        // its own, the count is 3 and the next number 4.
        if (auto const* part = docx.header_footer(relationship.id); part && part->is(kind))
            ++count;
    }
    return count + 1;
}

uint32_t Docx::next_header_number() const
{
    return next_part_number(*this, Kind::Hdr);
}

uint32_t Docx::next_footer_number() const
{
    return next_part_number(*this, Kind::Ftr);
}

std::string Docx::new_header_footer_path(Kind kind) const
{
    std::string_view stem = kind == Kind::Ftr ? "word/footer" : "word/header";
    // The count is only a starting point. With a single header stored at word/header2.xml the
    // search starts at 2, finds it taken and returns word/header3.xml.
    for (uint32_t number = next_part_number(*this, kind);; ++number) {
        std::string path = std::string(stem) + std::to_string(number) + ".xml";
        bool taken = archive && archive->contains(path);
        for (auto const& [id, known] : m_header_footer_paths)
            taken = taken || known == path;
        // Relationship targets are checked as well, because a relationship may name a part that
        // was not read and so has no recorded path.
        for (auto const& relationship : document.relationships.relationships)
            taken = taken || resolve_part_target(part_path(PartKind::Document), relationship.target) == path;
        if (!taken)
            return path;
    }
}

Element const* Docx::header_footer(std::string_view relationship_id) const
{
    auto const& parts = document.relationships.parts;
    auto it = parts.find(relationship_id);
    if (it == parts.end()) {
        auto shared = m_shared_header_footers.find(relationship_id);
        if (shared == m_shared_header_footers.end())
            return nullptr;
        // One step is enough: the reader maps a shared id straight to the id the part is stored
        // under, not to another shared id.
        it = parts.find(shared->second);
    }
    return it == parts.end() || !it->second ? nullptr : &*it->second;
}

Element* Docx::header_footer(std::string_view relationship_id)
{
    // The cast is sound because this overload is called on a non-const package, which owns the
    // part.
    return const_cast<Element*>(std::as_const(*this).header_footer(relationship_id));
}

std::optional<std::string> Docx::header_footer_path(std::string_view relationship_id) const
{
    // The path recorded on reading comes first, so a relationship whose target is changed later
    // still leads to the entry its part came from.
    if (auto known = m_header_footer_paths.find(relationship_id); known != m_header_footer_paths.end())
        return known->second;
    auto const* relationship = document.relationships.find(relationship_id);
    if (!relationship)
        return std::nullopt;
    return resolve_part_target(part_path(PartKind::Document), relationship->target);
}

stdx::ErrorOr<void> Docx::save(std::filesystem::path const& target, SaveMode mode) const
{
    return DocxWriter(*this, mode).save(target);
}

stdx::ErrorOr<std::string> Docx::save_to_bytes(SaveMode mode, BodySlices* body) const
{
    return DocxWriter(*this, mode, body).to_bytes();
}

stdx::ErrorOr<void> Docx::save_into(int fd, SaveMode mode, BodySlices* body) const
{
    return DocxWriter(*this, mode, body).write_into(fd);
}

namespace {

Document without_blocks(Document const& document)
{
    // Starts from a fresh Body and takes over only the section and attributes, so the blocks are
    // never copied, not even briefly.
    Body body;
    body.sect_pr = SectPr(document.body.sect_pr);
    body.attributes = document.body.attributes;
    return Document { std::move(body), document.background, document.attributes, document.relationships, document.other_children.clone() };
}

}

// Lists each member by hand, because the defaulted copy constructor would copy the whole body. A
// member added to the class must be added here too, or it is silently default-initialised in the
// copy.
Docx::Docx(Docx const& other, WithoutBody)
    : content_types(other.content_types)
    , document(without_blocks(other.document))
    , styles(other.styles)
    , settings(other.settings)
    , footnotes(other.footnotes)
    , endnotes(other.endnotes)
    , numbering(other.numbering)
    , font_table(other.font_table)
    , theme(other.theme)
    , comments(other.comments)
    , archive(other.archive)
    , added_entries(other.added_entries)
    , diagnostics(other.diagnostics)
    , errors(other.errors)
    , not_editable(other.not_editable)
    , read_only_reasons(other.read_only_reasons)
    , m_paths(other.m_paths)
    , m_present(other.m_present)
    , m_header_footer_paths(other.m_header_footer_paths)
    , m_shared_header_footers(other.m_shared_header_footers)
{
}

Docx Docx::clone_without_body() const
{
    return Docx(*this, WithoutBody {});
}

}
