/*
 * Compares open documents with their files on disk and brings a changed one up to date. A
 * difference between the stamp taken at reading and the one on disk ends in a message, a question
 * or a new reading. A new reading goes through the loader: reload sends the request and lists the
 * path in m_reloading, and take_reload or reload_failed takes it off when the answer comes. Until
 * then check_now passes over that path. m_seen holds the disk state last told for a document, so
 * that one change is told once.
 */
#include "quarvel/application/OutsideChanges.h"

#include "platform/Dialogs.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"
#include "stdx/Quoted.h"

#include <algorithm>

namespace quarvel::app {

namespace {

using document::DocumentHandle;
using document::FileStamp;

// Copied out before the files are looked at, so that no read access from the gathering is still
// held when file_changed asks for write access to the same record.
struct Watched {
    DocumentHandle handle;
    std::string path;
    FileStamp stamp;
};

// The documents read from a file on disk, with what was read.
std::vector<Watched> watched_documents(app::DocumentManager const& documents)
{
    std::vector<Watched> watched;
    for (auto const& handle : documents.unique_documents()) {
        auto document = handle.read();
        // A document without a stamp has nothing to compare. file_changed resets the stamp when
        // the file is gone, so such a document leaves this list until it is given a stamp again.
        if (document->path && document->file_stamp && !document->locked && !document->generated)
            watched.push_back({ handle, *document->path, *document->file_stamp });
    }
    return watched;
}


}

bool OutsideChanges::check(Application& application, rendering::MonotonicTime now)
{
    // After a look at 10.0 s, a call at 10.4 s returns false and one at 11.0 s looks again.
    if (now - m_last_check < check_interval)
        return false;
    m_last_check = now;
    return check_now(application);
}

double OutsideChanges::seconds_to_next_check(rendering::MonotonicTime now) const
{
    // Never negative: with the last look at 10.0 s, 10.4 s gives 0.6 and 12.0 s gives 0.
    return std::max(0.0, std::chrono::duration<double>(m_last_check + check_interval - now).count());
}

bool OutsideChanges::check_now(Application& application)
{
    bool changed = false;
    std::erase_if(m_seen, [](Seen const& seen) { return seen.document.lock().is_null(); });
    for (auto const& document : watched_documents(application.document_manager)) {
        // The record keeps its old stamp until the new reading arrives, so a further write to the
        // file meanwhile would otherwise send a second request.
        if (std::find(m_reloading.begin(), m_reloading.end(), document.path) != m_reloading.end())
            continue;
        // Empty when there is no stamp to be had. An empty value never equals the document's
        // stamp, so a removed file goes on as a change.
        auto on_disk = FileStamp::of_path(document.path);
        auto seen = std::find_if(m_seen.begin(), m_seen.end(), [&](Seen const& entry) { return entry.document.lock() == document.handle; });
        if (on_disk == document.stamp) {
            // The file is back in the state that was read. Forgetting what was told lets a later
            // change count as new: after A, B, A, a second B is told again.
            if (seen != m_seen.end())
                m_seen.erase(seen);
            continue;
        }
        // Told once for each state of the file.
        if (seen != m_seen.end()) {
            if (seen->stamp == on_disk)
                continue;
            seen->stamp = on_disk;
        } else {
            m_seen.push_back({ document.handle.weak(), on_disk });
        }
        file_changed(application, document.handle, on_disk);
        changed = true;
    }
    return changed;
}

void OutsideChanges::file_changed(Application& application, DocumentHandle const& handle, std::optional<FileStamp> const& on_disk)
{
    std::string name;
    bool unsaved = false;
    {
        // Write access ends with this block, because reload asks the same record for read access
        // further down.
        auto document = handle.write();
        name = document->file_name;
        unsaved = document->has_unsaved_changes();
        if (!on_disk) {
            // Only this window holds the content now: it counts as unsaved, and Save asks
            // where to write it.
            document->file_stamp.reset();
            document->only_in_memory = true;
            document->needs_redraw = true;
        }
    }
    if (!on_disk) {
        application.notify(stdx::quoted(name) + ": " + std::string(tr("info.outside.removed")));
        application.dialogs.show_message(std::string(tr("dialogs.outside.removed")), stdx::quoted(name) + "\n" + std::string(tr("dialogs.outside.removed.description")));
        return;
    }
    if (!unsaved) {
        reload(application, handle);
        return;
    }
    application.dialogs.choose(std::string(tr("dialogs.outside.changed")), stdx::quoted(name) + "\n" + std::string(tr("dialogs.outside.changed.description")),
        { std::string(tr("dialogs.outside.read_again")), std::string(tr("dialogs.outside.keep_mine")) }, [this, &application, handle](std::optional<size_t> button) {
            // Keeping the own version or dismissing the question changes nothing. check_now noted
            // this disk state before asking, so the question returns only when the file changes
            // again.
            if (button == 0)
                reload(application, handle);
        });
}

void OutsideChanges::reload(Application& application, DocumentHandle const& handle)
{
    std::optional<std::string> path;
    bool is_pdf = false;
    {
        auto document = handle.read();
        path = document->path;
        is_pdf = document->is_pdf;
    }
    if (!path)
        return;
    // What the loader parsed of the old PDF is not taken for the new one.
    if (is_pdf)
        (void)send_loader_request(application.loader.requests, document::request::ForgetPdf { *path });
    // True means the loader did not take the request. The path is then not listed, since no answer
    // would come to take it off and check_now would skip it from then on.
    if (send_loader_request(application.loader.requests, document::request::Open { *path, nullptr, false }))
        return;
    m_reloading.push_back(std::move(*path));
}

bool OutsideChanges::take_reload(Application& application, document::OpenDocument& loaded)
{
    if (!loaded.path)
        return false;
    auto reloading = std::find_if(m_reloading.begin(), m_reloading.end(), [&](std::string const& path) { return path == *loaded.path; });
    if (reloading == m_reloading.end())
        return false;
    // Taken off before the document is looked up, so that a path whose document was closed
    // meanwhile is not skipped when it is opened again.
    m_reloading.erase(reloading);
    auto handle = application.document_manager.find_by_path(*loaded.path);
    // Closed meanwhile: the new reading goes.
    if (!handle)
        return true;
    auto record = handle->write();
    document::OpenDocument& open = *record;
    // The record stays, so its tab stays where it was, as it was shown.
    loaded.file_name = open.file_name;
    loaded.zoom = open.zoom;
    loaded.drawn_zoom = open.zoom;
    loaded.needs_redraw = true;
    open = std::move(loaded);
    // A new reading at the same address: the formatting computed for the old one goes.
    if (application.editor.formatting_document == &open)
        application.editor.formatting_document = nullptr;
    // The new reading shows from its top; the tab keeps its pin.
    auto& view = application.document_views.of(*handle);
    view.scroll_offset[0] = 0;
    view.scroll_offset[1] = 0;
    std::erase_if(m_seen, [&](Seen const& seen) { return seen.document.lock() == *handle; });
    application.notify(stdx::quoted(open.file_name) + ": " + std::string(tr("info.outside.read_again")));
    return true;
}

void OutsideChanges::asked_about(DocumentHandle const& handle)
{
    std::optional<std::string> path = handle.read()->path;
    if (!path)
        return;
    auto on_disk = FileStamp::of_path(*path);
    // An entry already there is updated, not doubled: check_now looks only at the first one it
    // finds for a document.
    auto seen = std::find_if(m_seen.begin(), m_seen.end(), [&](Seen const& entry) { return entry.document.lock() == handle; });
    if (seen != m_seen.end())
        seen->stamp = on_disk;
    else
        m_seen.push_back({ handle.weak(), on_disk });
}

bool OutsideChanges::reload_failed(std::string const& path)
{
    // The next look covers the path again, but the state noted in m_seen still matches, so a
    // failed reading is not repeated until the file changes once more.
    return std::erase(m_reloading, path) > 0;
}

}
