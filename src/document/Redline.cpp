#include "document/Redline.h"

#include "comparison/Redliner.h"
#include "docx/parts/NewDocument.h"
#include "document/Guard.h"

#include <algorithm>
#include <memory>

namespace quarvel::document {

namespace {

// What a redline takes of the modified document besides its model.
struct RedlineView {
    cursor::Cursor cursor;
    cursor::Selection selection;
    float zoom { 1 };
    float drawn_zoom { 1 };
    std::string file_name;

    static RedlineView of(OpenDocument const& document) { return { document.cursor, document.selection, document.zoom, document.drawn_zoom, document.file_name }; }
};

OpenDocument redline_of(docx::Docx const& modified, RedlineView const& view, docx::Docx const& original, comparison::BlacklineMode blackline)
{
    OpenDocument redline = OpenDocument::blank();
    redline.docx = comparison::redline_package(original, modified, blackline);
    redline.cursor = view.cursor;
    redline.selection = view.selection;
    redline.zoom = view.zoom;
    redline.drawn_zoom = view.drawn_zoom;
    redline.file_name = "redline." + view.file_name;
    // A copy of the path would make the library, the watcher and every lookup by path take
    // one document for the other.
    redline.path.reset();
    redline.read_only = true;
    redline.generated = true;
    redline.reset_layout();
    return redline;
}

// One side's model as a job reads it: a model that never changes and the edits to replay onto
// a copy of it, or the document to copy under its read lock.
struct SideModel {
    BaseModel base;
    std::vector<HistoryEntry> edits;
    std::optional<DocumentHandle> copied_from;

    std::shared_ptr<docx::Docx const> model() const
    {
        if (!base) {
            // It had no edits when the job was taken: an edit since made its history, whose
            // base is the model as it was then (read from its package outside the lock).
            BaseModel since;
            {
                auto access = copied_from->read();
                if (!access->history)
                    return std::make_shared<docx::Docx const>(access->docx.clone());
                since = access->history->shared_base();
            }
            return since.held();
        }
        // Read from its package, the base is held from then on, as undo holds it: the next
        // redline shares it.
        if (edits.empty())
            return base.held();
        return std::make_shared<docx::Docx const>(replay(*base.held(), edits));
    }
};

// The side as it was before its first recorded edit.
SideModel as_loaded(OpenDocument const& document, DocumentHandle const& handle)
{
    if (document.history)
        return { document.history->shared_base(), {}, {} };
    if (document.spare_base)
        return { document.spare_base, {}, {} };
    return { BaseModel(), {}, handle };
}

// The side with the edits in effect.
SideModel as_now(OpenDocument const& document, DocumentHandle const& handle)
{
    if (!document.history)
        return as_loaded(document, handle);
    SideModel side { document.history->shared_base(), {}, {} };
    auto const entries = document.history->entries().first(std::min(document.history->position(), document.history->entries().size()));
    side.edits.reserve(entries.size());
    for (auto const& entry : entries)
        side.edits.push_back(entry.clone());
    return side;
}

}

OpenDocument build_redline(OpenDocument const& modified, docx::Docx const& original, comparison::BlacklineMode blackline)
{
    return redline_of(modified.docx, RedlineView::of(modified), original, blackline);
}

std::function<OpenDocument()> redline_job(std::optional<DocumentHandle> const& original, std::optional<DocumentHandle> const& modified, comparison::BlacklineMode blackline)
{
    if (!original || !modified || original->is_null() || modified->is_null())
        return [] { return OpenDocument::blank(); };
    struct Sides {
        SideModel original;
        SideModel modified;
        RedlineView view;
        // Both sides are one document copied by the job: one copy serves both.
        bool one_copy { false };
    };
    auto sides = std::make_shared<Sides>();
    {
        auto original_access = original->read();
        sides->original = as_loaded(*original_access, *original);
        // A second read lock of one document would wait behind a writer that waits for the first.
        if (*original == *modified) {
            sides->modified = as_now(*original_access, *modified);
            sides->view = RedlineView::of(*original_access);
            // Without edits in effect both sides are the model as loaded.
            sides->one_copy = !sides->original.base || sides->modified.edits.empty();
        } else {
            auto modified_access = modified->read();
            sides->modified = as_now(*modified_access, *modified);
            sides->view = RedlineView::of(*modified_access);
        }
    }
    return [sides, blackline] {
        auto const modified_model = sides->modified.model();
        auto const original_model = sides->one_copy ? modified_model : sides->original.model();
        return redline_of(*modified_model, sides->view, *original_model, blackline);
    };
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
    auto built = document::guarded(document::GuardedWork::Redline, name, [&] { redline.emplace(make()); });
    if (!built.is_error())
        return redline;
    failures.push_back(built.error().chain());
    return std::nullopt;
}

}
