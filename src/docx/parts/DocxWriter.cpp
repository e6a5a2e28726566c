/*
 * Turns a parsed package into a ZIP archive in two steps: collect() decides what to write and
 * write_archive() writes it. The first queues one entry per part, most holding a callback that
 * refers to the model, and meanwhile fills private copies of the content types and document
 * relationships with what new parts need. The second walks the source archive, or a blank template
 * when there is none, putting queued entries in the places of their namesakes and copying the
 * rest. Since serialising happens only in the second step, the model must stay alive and unchanged
 * until the save returns.
 */
#include "docx/parts/DocxWriter.h"

#include "docx/core/TextSink.h"
#include "docx/parts/BlankTemplate.h"
#include "docx/core/Namespaces.h"
#include "docx/parts/PartPath.h"
#include "docx/parts/RelatedParts.h"
#include "stdx/AtomicFile.h"

#include <map>
#include <set>

namespace quarvel::docx {

namespace {

constexpr std::string_view xml_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// A part root holding only its namespace declarations holds nothing worth a new part.
template<typename Record>
bool holds_anything(Record const& record)
{
    return !record.children.empty();
}

// As a non-template overload this wins over the template above, so the theme answers for itself
// instead of being judged by a `children` list.
bool holds_anything(ATheme const& record)
{
    return record.holds_anything();
}

bool holds_anything(Settings const& record)
{
    return record.holds_anything();
}

}

// Keeps a reference to `docx` and the bare `body` pointer, so both must outlive the writer.
DocxWriter::DocxWriter(Docx const& docx, Docx::SaveMode mode, BodySlices* body)
    : m_docx(docx)
    , m_mode(mode)
    , m_body(body)
{
}

template<typename Record>
stdx::ErrorOr<void> DocxWriter::add_record(std::string path, Record const& record)
{
    // The callback captures the record by reference and runs only in write_entry(), after
    // collect() has returned. Pass a model record or a member of this writer; a local or a
    // temporary would dangle by then.
    m_entries.push_back(ModelEntry { std::move(path), [&record](TextSink& sink) -> stdx::ErrorOr<void> {
                                        sink.append(xml_declaration);
                                        return record.write(sink);
                                    },
        {} });
    return {};
}

// Queues the relationships entry belonging to `part_path`. An empty list is skipped only if the
// source has no such entry: if it has one, the empty list must still be queued, or write_archive()
// would copy the old entry with its removed relationships.
stdx::ErrorOr<void> DocxWriter::add_relationships(std::string const& part_path, Relationships const& relationships)
{
    std::string path = relationships_path_of(part_path);
    bool in_source = m_docx.archive && m_docx.archive->contains(path);
    if (relationships.relationships.empty() && !in_source)
        return {};
    if (relationships.attributes.empty()) {
        // The copy takes its declarations from new_empty(). It lives in a deque because
        // add_record() keeps a reference to it, and emplace_back on a deque leaves references to
        // earlier elements valid, where a growing vector would not.
        Relationships& declared = m_declared.emplace_back(Relationships::new_empty());
        declared.relationships = relationships.relationships;
        return add_record(std::move(path), declared);
    }
    return add_record(std::move(path), relationships);
}

// Fills m_entries and writes nothing yet. The order matters at the end: the document's
// relationships are queued after the parts that may add to them.
stdx::ErrorOr<void> DocxWriter::collect()
{
    m_types = Types(m_docx.content_types);
    // Without a content types part of its own, the package gets the namespace declaration and
    // defaults for the two extensions `rels` and `xml`.
    if (!m_docx.has_part(PartKind::ContentTypes)) {
        if (m_types.attributes.empty())
            m_types.attributes.append("xmlns", std::string(namespaces::content_types));
        m_types.add_default(Default { "rels", std::string(content_types::relationships), {} });
        m_types.add_default(Default { "xml", "application/xml", {} });
    }
    m_document_relationships.relationships = m_docx.document.relationships.relationships;
    m_document_relationships.attributes = m_docx.document.relationships.attributes;

    std::string const& document_path = m_docx.part_path(PartKind::Document);
    // A part new to the package gets a content type and, where it belongs, a relationship.
    auto is_new = [&](std::string const& path) { return !m_docx.archive || !m_docx.archive->contains(path); };
    // Declares the type of a new part, leaving source entries with the declaration they have. A
    // default for the extension is enough if it names the same type; with `xml` mapped to
    // application/xml, a new word/styles.xml does not match and gets an override for
    // /word/styles.xml.
    auto ensure_content_type = [&](std::string const& path, std::string_view content_type) {
        if (!is_new(path))
            return;
        auto dot = path.rfind('.');
        if (dot != std::string::npos) {
            if (auto const* entry = m_types.find_default(std::string_view(path).substr(dot + 1)); entry && entry->content_type == content_type)
                return;
        }
        m_types.add_override(Override::make("/" + path, content_type));
    };
    if (m_docx.has_part(PartKind::Document)) {
        ensure_content_type(document_path, content_types::document);
        // Here the body slices are passed along with the document, which add_record() has no way
        // to do.
        if (m_body) {
            m_entries.push_back(ModelEntry { document_path, [this](TextSink& sink) -> stdx::ErrorOr<void> {
                                                sink.append(xml_declaration);
                                                return m_docx.document.write(sink, m_body);
                                            },
                {} });
        } else {
            TRY(add_record(document_path, m_docx.document));
        }
    }

    // Queues one well-known part. A part the package already had is written even when empty; one
    // it lacked is written only when it holds something.
    auto write_part = [&](RelatedPart const& info, auto const& record) -> stdx::ErrorOr<void> {
        if (!m_docx.has_part(info.kind) && !holds_anything(record))
            return {};
        std::string const& path = m_docx.part_path(info.kind);
        // A part found in the source counts as related already, and so does one whose relationship
        // type is in the list, as for the styles of a new_package(). Otherwise a relationship is
        // added, with its target relative to the document part.
        bool related = !is_new(path);
        for (auto const& relationship : m_document_relationships.relationships)
            related = related || relationship.type == info.type;
        if (!related)
            m_document_relationships.relationships.push_back(Relationship::make(m_document_relationships.next_id(), relative_target(document_path, path), info.type));
        ensure_content_type(path, info.content_type);
        TRY(add_record(path, record));
        // Only records derived from PartRoot have relationships of their own; for the others this
        // call must not even be compiled.
        if constexpr (std::is_base_of_v<PartRoot, std::decay_t<decltype(record)>>)
            TRY(add_relationships(path, record.relationships));
        return {};
    };
    for (auto const& info : related_parts) {
        switch (info.kind) {
        case PartKind::Styles:
            TRY(write_part(info, m_docx.styles));
            break;
        case PartKind::Settings:
            TRY(write_part(info, m_docx.settings));
            break;
        case PartKind::Footnotes:
            TRY(write_part(info, m_docx.footnotes));
            break;
        case PartKind::Endnotes:
            TRY(write_part(info, m_docx.endnotes));
            break;
        case PartKind::Numbering:
            TRY(write_part(info, m_docx.numbering));
            break;
        case PartKind::FontTable:
            TRY(write_part(info, m_docx.font_table));
            break;
        case PartKind::Theme:
            TRY(write_part(info, m_docx.theme));
            break;
        case PartKind::Comments:
            TRY(write_part(info, m_docx.comments));
            break;
        default:
            break;
        }
    }

    // Headers and footers, in the order of the relationships that name them; a part that
    // several relationships share is written once.
    std::map<std::string, Element const*> header_footer_paths;
    for (auto const& relationship : m_document_relationships.relationships) {
        Element const* part = m_docx.header_footer(relationship.id);
        if (!part)
            continue;
        std::optional<std::string> path = m_docx.header_footer_path(relationship.id);
        if (!path)
            return stdx::Report("header or footer target leaves the package: " + relationship.target);
        // emplace keeps the first part seen for a path. If rId7 and rId8 both lead to header1.xml,
        // the second is skipped when it is the same element, but two different elements stop the
        // save, since one would be lost.
        auto [written, added] = header_footer_paths.emplace(*path, part);
        if (!added && written->second == part)
            continue;
        if (!added)
            return stdx::Report("two header or footer parts would be written to " + *path);
        ensure_content_type(*path, part->is(Kind::Ftr) ? content_types::footer : content_types::header);
        TRY(add_record(*path, *part));
        if (auto const* root = as_part_root(*part))
            TRY(add_relationships(*path, root->relationships));
    }

    for (auto const& [path, added] : m_docx.added_entries) {
        if (!added.bytes)
            continue;
        ensure_content_type(path, added.content_type);
        // The bytes are shared, not copied, and the empty callback is never called because
        // write_entry() looks at `bytes` first.
        m_entries.push_back(ModelEntry { path, {}, added.bytes });
    }

    // Must follow the loops above: when the list has no attributes, add_relationships() takes a
    // copy, and relationships added afterwards would be missing from it.
    TRY(add_relationships(document_path, m_document_relationships));
    TRY(add_record(std::string(part_kind_path(PartKind::ContentTypes)), m_types));
    return {};
}

stdx::ErrorOr<void> DocxWriter::write_entry(ZipStream& writer, ModelEntry const& entry)
{
    if (entry.bytes)
        return writer.add(entry.path, *entry.bytes);
    TRY(writer.begin_entry(entry.path));
    TextSink sink(writer);
    auto written = entry.write(sink);
    // The sink is finished before the entry is ended, even if the record failed to write. An error
    // from finishing is returned ahead of the record's own.
    TRY(sink.finish());
    TRY(std::move(written));
    return writer.end_entry();
}

stdx::ErrorOr<void> DocxWriter::write_archive(ZipStream& writer)
{
    // The keys view the paths inside m_entries, so nothing may be added to that vector from here
    // on. For a repeated path the first entry wins.
    std::map<std::string_view, size_t> model;
    for (size_t i = 0; i < m_entries.size(); ++i)
        model.emplace(m_entries[i].path, i);
    std::vector<bool> written(m_entries.size());

    auto add_model = [&](size_t index) -> stdx::ErrorOr<void> {
        written[index] = true;
        return write_entry(writer, m_entries[index]);
    };

    Archive const* source = m_docx.archive ? &*m_docx.archive : nullptr;
    // Declared outside the branch because `source` points into it for the rest of the method.
    std::optional<Archive> blank;
    if (!source) {
        auto opened = blank_template_archive();
        if (opened.is_error())
            return opened.release_error();
        blank = opened.release_value();
        source = &*blank;
        // A new package starts with its content types.
        if (auto it = model.find(part_kind_path(PartKind::ContentTypes)); it != model.end())
            TRY(add_model(it->second));
    }

    // Following the source's order keeps replaced parts in their old positions. Names already in
    // the output are skipped, which covers the content types written early and names the source
    // repeats.
    for (auto const& entry : source->entries()) {
        if (writer.contains(entry.name))
            continue;
        if (auto it = model.find(entry.name); it != model.end()) {
            TRY(add_model(it->second));
            continue;
        }
        // What cannot be copied (a name outside the package, an entry too large) makes the
        // package read-only; saving it under a new name leaves it out.
        if (source->check_inflatable(entry).is_error() && (blank || m_mode == Docx::SaveMode::SaveAs))
            continue;
        // The template's own document parts are the model's to write.
        if (blank && part_kind_from_path(entry.name))
            continue;
        if (blank && entry.name == "word/_rels/document.xml.rels")
            continue;
        TRY(writer.copy_from(*source, entry.name));
    }
    // What is left has no namesake in the source, so new parts go at the end in the order they
    // were queued. The contains() test passes over a repeated path, whose first entry is already
    // written.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!written[i] && !writer.contains(m_entries[i].path))
            TRY(add_model(i));
    }
    return {};
}

// Only a plain save of a read-only package is refused. Taking the front reason relies on a
// read-only package having at least one.
stdx::ErrorOr<void> DocxWriter::check_mode() const
{
    if (m_mode == Docx::SaveMode::Save && m_docx.is_read_only())
        return stdx::Report("the document opened read-only and can only be saved under a new name", m_docx.read_only_reasons.front());
    return {};
}

// Checks the mode again because to_bytes() and write_into() come here without going through
// save(). Errors from collect() surface before any entry is written.
stdx::ErrorOr<void> DocxWriter::build(ZipOutput& output)
{
    TRY(check_mode());
    TRY(collect());
    ZipStream writer(output);
    TRY(write_archive(writer));
    return writer.finish();
}

stdx::ErrorOr<std::string> DocxWriter::to_bytes()
{
    StringZipOutput output;
    TRY(build(output));
    return output.take();
}

// Writes straight to the descriptor, so a failure midway may leave part of an archive there;
// save() goes through AtomicFile instead.
stdx::ErrorOr<void> DocxWriter::write_into(int fd)
{
    FileZipOutput output(fd);
    return build(output);
}

stdx::ErrorOr<void> DocxWriter::save(std::filesystem::path const& target)
{
    // Checked before the target is, so a read-only package costs no temporary file.
    TRY(check_mode());
    return stdx::AtomicFile::write(target, [&](int fd) { return write_into(fd); });
}

}
