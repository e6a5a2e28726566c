#pragma once

#include "docx/core/Diagnostic.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/settings/Settings.h"
#include "docx/elements/styles/Styles.h"
#include "docx/elements/theme/Theme.h"
#include "docx/parts/Archive.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Document.h"
#include "docx/parts/FontTable.h"
#include "docx/parts/PartKind.h"
#include "docx/parts/PartRoot.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quarvel::docx {

// One package: a record per well-known part, the header and footer parts (in the document's
// relationships), and the archive it was opened from, from which every other entry is read
// on demand and copied on save.
class Docx {
public:
    Types content_types;
    Document document;
    Styles styles;
    Settings settings;
    Footnotes footnotes;
    Endnotes endnotes;
    Numbering numbering;
    Fonts font_table;
    ATheme theme;
    Comments comments;

    std::optional<Archive> archive;

    // Entries an edit added that the source archive lacks (a picture taken over from another
    // package), by entry name: read like the archive's entries, written on save with their
    // content types.
    struct AddedEntry {
        std::shared_ptr<std::string const> bytes;
        std::string content_type;
    };
    std::map<std::string, AddedEntry, std::less<>> added_entries;

    // Structural problems met while reading; empty for a well-formed package.
    Diagnostics diagnostics;
    // Problems with entries that could not be read (a damaged optional part).
    std::vector<stdx::Report> errors;
    // Set when the package opened but its content cannot be edited safely; such a package
    // is only saved as it was read.
    std::optional<std::string> not_editable;
    // What a save could not write back, found when the package opened: an entry that cannot
    // be copied (too large, encrypted, of an unknown method, a name outside the package), a
    // second entry of one name, content nested too deep to be read. Such a package is read-only:
    // it is saved only under a new name (SaveMode::SaveAs), and these say what is left out.
    std::vector<stdx::Report> read_only_reasons;
    bool is_read_only() const { return !read_only_reasons.empty(); }

    struct OpenLimits {
        Archive::Limits archive {};
        // Memory the parsed parts may take, charged part by part before each is parsed
        // (estimated_model_size): past it the package is refused.
        std::uint64_t max_model_size { 2ull << 30 };
        // Header and footer relationships followed; the parts of any further ones stay in the
        // archive and are saved as they are.
        std::size_t max_header_footer_relationships { 4096 };
    };

    enum class SaveMode : std::uint8_t {
        // Over the document's own file: refused for a read-only package.
        Save,
        // Under a new name: what `read_only_reasons` lists is left out.
        SaveAs,
    };

    // An empty package: every part empty, no archive.
    Docx();
    Docx(Docx&&) noexcept = default;
    Docx& operator=(Docx&&) noexcept = default;
    Docx& operator=(Docx const&) = delete;
    // A deep copy of every part, sharing the source archive, asked for by name and never made
    // in passing; blocks in the copy draw fresh ids.
    Docx clone() const { return Docx(*this); }
    // The same without the body's blocks (its attributes and last section kept): a package
    // written with BodySlices that give them.
    Docx clone_without_body() const;

    // Opens a package from the bytes of a file.
    static stdx::ErrorOr<Docx> open(std::shared_ptr<std::string const> bytes);
    static stdx::ErrorOr<Docx> open(std::shared_ptr<std::string const> bytes, OpenLimits const& limits);
    static stdx::ErrorOr<Docx> open(std::string bytes);

    // Writes the package to `target` atomically (stdx::AtomicFile: a symlink is followed to the
    // real file, a read-only file is refused). The package is not changed.
    stdx::ErrorOr<void> save(std::filesystem::path const& target, SaveMode mode = SaveMode::Save) const;
    // The bytes of the saved package.
    stdx::ErrorOr<std::string> save_to_bytes(SaveMode mode = SaveMode::Save, BodySlices* body = nullptr) const;
    // Writes the saved package to `fd` from its current offset, as it is made; with `body`,
    // the body's blocks are those it gives.
    stdx::ErrorOr<void> save_into(int fd, SaveMode mode = SaveMode::Save, BodySlices* body = nullptr) const;

    // The archive entry of a well-known part ("word/styles.xml" unless the package names
    // another), and whether the package holds that part.
    std::string const& part_path(PartKind kind) const { return m_paths[static_cast<size_t>(kind)]; }
    bool has_part(PartKind kind) const { return m_present[static_cast<size_t>(kind)]; }
    void set_part_present(PartKind kind, bool present = true) { m_present[static_cast<size_t>(kind)] = present; }

    // The bytes of an entry of the source archive or an added one (a picture, say): the path is normalised
    // ("word/../media/a.png" → "media/a.png"; it cannot climb above the package root). Empty
    // when there is no such entry or it cannot be read.
    std::string read_archive_file(std::string_view path) const;

    // The number that names a new header (footer) part: one more than the headers (footers)
    // the document's relationships reach.
    uint32_t next_header_number() const;
    uint32_t next_footer_number() const;
    // "word/header{n}.xml" for the first n from next_header_number() on whose entry neither
    // the model nor the source archive has.
    std::string new_header_footer_path(Kind kind) const;

    // The header or footer part under a relationship id. Relationships that name one entry
    // share its part: it is read once and written once.
    Element const* header_footer(std::string_view relationship_id) const;
    Element* header_footer(std::string_view relationship_id);
    // Its archive entry: where it was read from, else where its relationship's target points;
    // nothing when there is no such relationship or the target leaves the package.
    std::optional<std::string> header_footer_path(std::string_view relationship_id) const;

private:
    Docx(Docx const&) = default;
    struct WithoutBody { };
    Docx(Docx const&, WithoutBody);

    friend class DocxReader;
    friend class DocxWriter;

    std::array<std::string, part_kind_count> m_paths;
    std::array<bool, part_kind_count> m_present {};
    // Entries of headers and footers by relationship id, as resolved when they were read.
    std::map<std::string, std::string, std::less<>> m_header_footer_paths;
    // Relationship ids whose entry was read for an earlier relationship: the id its part is
    // stored under.
    std::map<std::string, std::string, std::less<>> m_shared_header_footers;
};

}
