#pragma once

#include "docx/parts/Docx.h"
#include "docx/parts/ZipStream.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarvel::docx {

// Writes a package: every part the model holds at its entry, every other entry of the
// source archive copied unchanged in its place. Parts are written straight into the archive
// as they are serialised, so a save holds a buffer's worth of each, not the part.
class DocxWriter {
public:
    // With `body`, the document part's blocks are those it gives.
    DocxWriter(Docx const&, Docx::SaveMode, BodySlices* body = nullptr);

    stdx::ErrorOr<std::string> to_bytes();
    stdx::ErrorOr<void> save(std::filesystem::path const& target);
    stdx::ErrorOr<void> write_into(int fd);

private:
    struct ModelEntry {
        std::string path;
        // Writes the part's XML; for an entry an edit added, its bytes instead.
        std::function<stdx::ErrorOr<void>(TextSink&)> write;
        std::shared_ptr<std::string const> bytes;
    };

    stdx::ErrorOr<void> check_mode() const;
    // The whole archive, into `output`.
    stdx::ErrorOr<void> build(ZipOutput& output);
    stdx::ErrorOr<void> collect();
    template<typename Record>
    stdx::ErrorOr<void> add_record(std::string path, Record const& record);
    stdx::ErrorOr<void> add_relationships(std::string const& part_path, Relationships const& relationships);
    stdx::ErrorOr<void> write_archive(ZipStream&);
    stdx::ErrorOr<void> write_entry(ZipStream&, ModelEntry const&);

    Docx const& m_docx;
    Docx::SaveMode m_mode;
    BodySlices* m_body;
    std::vector<ModelEntry> m_entries;
    // Content types and document relationships as written: the model's, with entries
    // added for parts that are new.
    Types m_types;
    Relationships m_document_relationships;
    // Relationships written with declarations their record lacks.
    std::deque<Relationships> m_declared;
};

}
