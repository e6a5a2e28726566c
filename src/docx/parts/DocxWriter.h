#pragma once

#include "docx/parts/ArchiveWriter.h"
#include "docx/parts/Docx.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quarvel::docx {

// Writes a package: every part the model holds at its entry, every other entry of the
// source archive copied unchanged in its place.
class DocxWriter {
public:
    DocxWriter(Docx const&, Docx::SaveMode);

    stdx::ErrorOr<std::string> to_bytes();
    stdx::ErrorOr<void> save(std::filesystem::path const& target);

private:
    struct ModelEntry {
        std::string path;
        std::string bytes;
    };

    stdx::ErrorOr<void> check_mode() const;
    // The whole archive, ready to be finished.
    stdx::ErrorOr<ArchiveWriter> build();
    stdx::ErrorOr<void> collect();
    template<typename Record>
    stdx::ErrorOr<void> add_record(std::string path, Record const& record);
    stdx::ErrorOr<void> add_relationships(std::string const& part_path, Relationships const& relationships);
    stdx::ErrorOr<void> write_archive(ArchiveWriter&);

    Docx const& m_docx;
    Docx::SaveMode m_mode;
    std::vector<ModelEntry> m_entries;
    // Content types and document relationships as written: the model's, with entries
    // added for parts that are new.
    Types m_types;
    Relationships m_document_relationships;
};

}
