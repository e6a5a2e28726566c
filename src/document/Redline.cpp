#include "document/Redline.h"

#include "comparison/Redliner.h"
#include "docx/parts/NewDocument.h"
#include "stdx/Guard.h"

namespace quarvel::document {

OpenDocument build_redline(OpenDocument const& modified, docx::Docx const& original, comparison::BlacklineMode blackline)
{
    OpenDocument redline = OpenDocument::blank();
    redline.docx = comparison::redline_package(original, modified.docx, blackline);
    redline.cursor = modified.cursor;
    redline.selection = modified.selection;
    redline.zoom = modified.zoom;
    redline.drawn_zoom = modified.drawn_zoom;
    redline.file_name = "redline." + modified.file_name;
    // A copy of the path would make the library, the watcher and every lookup by path take
    // one document for the other.
    redline.path.reset();
    redline.read_only = true;
    redline.generated = true;
    redline.reset_layout();
    return redline;
}

docx::Docx const& original_model(OpenDocument const& document)
{
    return document.history ? document.history->base() : document.docx;
}

OpenDocument redline_documents(std::optional<DocumentHandle> const& original, std::optional<DocumentHandle> const& modified, comparison::BlacklineMode blackline)
{
    if (!original || !modified || original->is_null() || modified->is_null())
        return OpenDocument::blank();
    auto original_access = original->read();
    // A second read lock of one document would wait behind a writer that waits for the first.
    if (*original == *modified)
        return build_redline(*original_access, original_access->docx, blackline);
    auto modified_access = modified->read();
    return build_redline(*modified_access, original_access->docx, blackline);
}

std::function<OpenDocument()> redline_job(std::optional<DocumentHandle> const& original, std::optional<DocumentHandle> const& modified, comparison::BlacklineMode blackline)
{
    if (!original || !modified || original->is_null() || modified->is_null())
        return [] { return OpenDocument::blank(); };
    // What build_redline reads of the modified side, and the original model (one copy when
    // both sides are one document).
    struct Sides {
        OpenDocument modified { OpenDocument::blank() };
        std::optional<docx::Docx> original;
    };
    auto sides = std::make_shared<Sides>();
    auto copy_modified = [&](OpenDocument const& from) {
        sides->modified.docx = from.docx.clone();
        sides->modified.cursor = from.cursor;
        sides->modified.selection = from.selection;
        sides->modified.zoom = from.zoom;
        sides->modified.drawn_zoom = from.drawn_zoom;
        sides->modified.file_name = from.file_name;
    };
    {
        auto original_access = original->read();
        if (*original == *modified) {
            copy_modified(*original_access);
        } else {
            sides->original.emplace(original_access->docx.clone());
            auto modified_access = modified->read();
            copy_modified(*modified_access);
        }
    }
    return [sides, blackline] { return build_redline(sides->modified, sides->original ? *sides->original : sides->modified.docx, blackline); };
}

OpenDocument new_redline_document(std::string text)
{
    OpenDocument document = OpenDocument::blank();
    document.docx = docx::new_redline_package(text);
    document.file_name = "generated-redline.docx";
    document.read_only = true;
    document.generated = true;
    return document;
}

OpenDocument redline_texts(std::string original, std::string modified, comparison::BlacklineMode blackline)
{
    OpenDocument before = new_redline_document(std::move(original));
    OpenDocument after = new_redline_document(std::move(modified));
    return build_redline(after, before.docx, blackline);
}

std::optional<OpenDocument> guarded_redline(std::string_view name, std::function<OpenDocument()> const& make, std::vector<std::string>& failures)
{
    std::optional<OpenDocument> redline;
    auto built = stdx::guarded(stdx::GuardedWork::Redline, name, [&] { redline.emplace(make()); });
    if (!built.is_error())
        return redline;
    failures.push_back(built.error().chain());
    return std::nullopt;
}

}
