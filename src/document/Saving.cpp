#include "document/Backup.h"
#include "document/DocumentKind.h"
#include "document/DocumentManager.h"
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

// `unchanged`, when given, is asked once the bytes are written and before they replace the
// file: false leaves the file as it is.
stdx::ErrorOr<void> write_package(std::string const& target, std::string_view bytes, SaveOptions const& options, std::function<bool()> const& unchanged = {})
{
    return stdx::AtomicFile::write(target, [&](int fd) -> stdx::ErrorOr<void> {
        TRY(options.write ? options.write(fd, bytes) : stdx::AtomicFile::write_all(fd, bytes));
        if (unchanged && !unchanged())
            return stdx::Report("the file changed on disk while it was being saved");
        return {};
    });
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
    auto bytes = TRY(docx.save_to_bytes(mode));
    // Another program that writes the file while this save runs is not written over unasked.
    bool changed_meanwhile = false;
    auto unchanged = [&] {
        changed_meanwhile = options.overwrite == SaveOptions::Overwrite::IfUnchanged && FileStamp::of_path(*path) != file_stamp;
        return !changed_meanwhile;
    };
    auto written = write_package(*path, bytes, options, unchanged);
    if (changed_meanwhile)
        return SaveOutcome::ChangedOnDisk;
    TRY(std::move(written));
    file_stamp = FileStamp::of_path(*path);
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
    auto bytes = TRY(docx.save_to_bytes(docx::Docx::SaveMode::SaveAs));
    TRY(write_package(target, bytes, options));
    file_name = display_file_name(target);
    path = std::move(target);
    file_stamp = FileStamp::of_path(*path);
    saved_as_docx = true;
    backed_up = true;
    read_only = false;
    only_in_memory = false;
    if (history)
        history->mark_saved();
    return {};
}

stdx::ErrorOr<std::optional<SaveOutcome>> DocumentManager::save_focused(SaveOptions const& options)
{
    auto handle = focused();
    if (!handle)
        return std::optional<SaveOutcome>();
    auto outcome = TRY(handle->write()->save(options));
    return std::optional<SaveOutcome>(outcome);
}

}
