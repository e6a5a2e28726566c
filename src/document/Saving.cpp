#include "document/Backup.h"
#include "document/DocumentKind.h"
#include "document/DocumentServer.h"
#include "document/OpenDocument.h"
#include "stdx/AtomicFile.h"

namespace quarvel::document {

namespace {

bool is_docx_name(std::string_view path)
{
    return document_kind(path) == DocumentKind::Docx;
}

// PDFs and locked documents hold no model to write.
std::optional<stdx::Report> unsaveable(OpenDocument const& record)
{
    if (record.is_pdf)
        return stdx::Report("a PDF is not saved as a document");
    if (record.locked)
        return stdx::Report("the document is locked: unlock it before saving");
    return std::nullopt;
}

// What a save wrote, and whether it found another file in the target's place.
struct PackageWrite {
    std::optional<FileStamp> stamp;
    bool changed_on_disk { false };
};

// Writes the package over the target. The stamp is taken from the file that was written, not
// from whatever the path names afterwards. `expected`, when given, is what the target must
// still be as it is replaced (its stamp as read; nothing for no file): anything else there
// ends the save with the target as it is and `changed_on_disk` set.
stdx::ErrorOr<void> write_package(std::string const& target, stdx::AtomicFile::Writer const& package, SaveOptions const& options, std::optional<std::optional<FileStamp>> const& expected, bool follow_links, PackageWrite& outcome)
{
    stdx::AtomicFile::Options atomic;
    atomic.follow_links = follow_links;
    atomic.before_replace = [&](int written, int replaced) -> stdx::ErrorOr<void> {
        outcome.stamp = FileStamp::of_descriptor(written);
        if (!expected)
            return {};
        auto const there = replaced < 0 ? std::nullopt : FileStamp::of_descriptor(replaced);
        if (there != *expected) {
            outcome.changed_on_disk = true;
            return stdx::Report("the file changed on disk while it was being saved");
        }
        return {};
    };
    if (options.at_step) {
        atomic.stop_at = [&](stdx::AtomicFile::Step step) {
            options.at_step(step);
            return false;
        };
    }
    auto written = stdx::AtomicFile::write(target, [&](int fd) { return options.write ? options.write(fd, package) : package(fd); }, atomic);
    if (outcome.changed_on_disk)
        return {};
    TRY(std::move(written));
    // Replaced again once written: what the path names is not what this save wrote.
    if (!outcome.stamp || FileStamp::of_path(target) != outcome.stamp)
        outcome.changed_on_disk = true;
    return {};
}

}

std::optional<std::string> OpenDocument::save_refusal() const
{
    if (!path)
        return "the document has no file yet";
    if (read_only)
        return "the document is read-only";
    if (is_read_only_file(*path))
        return "the file is read-only";
    if (!is_docx_name(*path))
        return "the document was converted and is saved only as a new .docx";
    if (docx.is_read_only() && !saved_as_docx)
        return "parts of the package cannot be written back over it";
    if (!file_stamp)
        return "the document was not read from this file";
    return std::nullopt;
}

stdx::ErrorOr<SaveOutcome> OpenDocument::save(SaveOptions const& options)
{
    if (auto error = unsaveable(*this))
        return std::move(*error);
    if (save_refusal())
        return SaveOutcome::NeedsSaveAs;
    if (options.overwrite == SaveOptions::Overwrite::IfUnchanged && FileStamp::of_path(*path) != file_stamp)
        return SaveOutcome::ChangedOnDisk;

    // A file read with repaired XML is kept as it was before it is first written over.
    if (!docx.diagnostics.empty() && !backed_up) {
        auto backed = options.backup ? options.backup(*path) : backup_document(*path);
        if (backed.is_error())
            return stdx::Report("the file could not be backed up, so it was not saved", backed.release_error());
        backed_up = true;
    }

    auto mode = saved_as_docx ? docx::Docx::SaveMode::SaveAs : docx::Docx::SaveMode::Save;
    // The package goes into the file as it is serialised.
    auto package = [&](int fd) { return docx.save_into(fd, mode); };
    // Another program that writes the file while this save runs is not written over unasked,
    // and a file it put there after this save is not taken for this save's.
    std::optional<std::optional<FileStamp>> expected;
    if (options.overwrite == SaveOptions::Overwrite::IfUnchanged)
        expected = file_stamp;
    PackageWrite written;
    // A link planted in the file's place is replaced, not written through, unless asked.
    bool const follow_links = options.through_retargeted_link || !retargeted_link(*path, file_stamp);
    TRY(write_package(*path, package, options, expected, follow_links, written));
    if (written.changed_on_disk)
        return SaveOutcome::ChangedOnDisk;
    file_stamp = written.stamp;
    only_in_memory = false;
    if (history)
        history->mark_saved();
    return SaveOutcome::Saved;
}

stdx::ErrorOr<void> OpenDocument::save_as(std::string target, SaveOptions const& options)
{
    if (auto error = unsaveable(*this))
        return std::move(*error);
    // A .doc or .pdf name never receives the bytes of a package.
    if (!is_docx_name(target))
        target += ".docx";
    auto package = [&](int fd) { return docx.save_into(fd, docx::Docx::SaveMode::SaveAs); };
    PackageWrite written;
    TRY(write_package(target, package, options, std::nullopt, true, written));
    if (written.changed_on_disk)
        return stdx::Report("another program replaced the file as it was being saved");
    file_name = display_file_name(target);
    path = std::move(target);
    file_stamp = written.stamp;
    saved_as_docx = true;
    backed_up = true;
    read_only = false;
    only_in_memory = false;
    if (history)
        history->mark_saved();
    return {};
}

}
