/*
 * Arranges documents as tabs in panes and keeps the order in which they had the focus. Opening,
 * moving and switching go through focus, which sets the record's marks and puts the handle at the
 * end of focus_stack; close and open_or_focus call prune after taking a tab out, which drops empty
 * panes but leaves at least one. The focused and active marks live in the shared record, not in
 * the tab, so they hold in every pane that shows the document. A method lets go of a record's lock
 * before it calls another that locks the same record.
 */
#include "document/DocumentManager.h"

#include "stdx/Paths.h"

#include <algorithm>
#include <cmath>

namespace quarvel::document {

namespace {

// What open_or_focus compares of a record.
struct Identity {
    std::optional<std::string> path;
    bool generated { false };
    bool edited { false };
};

// Copies the fields under one read lock, so two documents can be compared without holding the lock
// of either, even when both are the same record.
Identity identity_of(DocumentHandle const& handle)
{
    auto record = handle.read();
    return { record->path, record->generated, record->has_unsaved_changes() };
}

// The same path; without paths, only a generated result takes the place of an earlier one, so
// an untitled document is never replaced, nor an earlier result the user has edited since.
bool same_document(Identity const& shown, Identity const& wanted)
{
    // Two paths decide alone; the generated and edited marks do not count then. With a path on one
    // side only, the documents differ.
    if (shown.path && wanted.path)
        return stdx::paths_equal(*shown.path, *wanted.path);
    return !shown.path && !wanted.path && shown.generated && wanted.generated && !shown.edited;
}

void remove_one(std::vector<DocumentHandle>& list, DocumentHandle const& handle)
{
    // Erases every equal entry. The handle must not refer to an element of this list, because
    // erasing shifts elements while they are still being compared with it; callers that start from
    // focus_stack.back() pass a copy for this reason.
    std::erase(list, handle);
}

}

void Pane::push_active(DocumentHandle const& handle)
{
    // The handle may already be among the tabs, and the loop locks each of them in turn, so the
    // handle's own write lock is taken only afterwards.
    for (auto const& tab : tabs)
        tab.write()->active = false;
    tabs.push_back(handle);
    auto record = handle.write();
    record->active = true;
    record->needs_redraw = true;
}

std::optional<size_t> Pane::focused_index() const
{
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].read()->focused)
            return i;
    }
    return std::nullopt;
}

bool Pane::holds(DocumentHandle const& handle) const
{
    return std::find(tabs.begin(), tabs.end(), handle) != tabs.end();
}

DocumentManager::DocumentManager()
{
    panes.emplace_back();
}

bool DocumentManager::any_pane_holds(DocumentHandle const& handle) const
{
    return std::any_of(panes.begin(), panes.end(), [&](Pane const& pane) { return pane.holds(handle); });
}

std::optional<DocumentHandle> DocumentManager::focused() const
{
    if (focus_stack.empty())
        return std::nullopt;
    return focus_stack.back();
}

DocumentHandle DocumentManager::add_loaded(OpenDocument record)
{
    auto const& root = library.root.path;
    // A file under the library folder gets neither a tab nor the focus here. A document without a
    // path, or one loaded while the root has no path, becomes a tab of the last pane, shown but
    // not yet on focus_stack.
    if (record.path && root && stdx::path_starts_with(*record.path, *root))
        return library.root.add_document(std::move(record));
    auto handle = DocumentHandle::make(std::move(record));
    if (panes.empty())
        panes.emplace_back();
    panes.back().push_active(handle);
    return handle;
}

void DocumentManager::push_focus(DocumentHandle const& handle)
{
    // Removing first keeps a document on the stack once: focusing B in [A, B, C] gives [A, C, B].
    remove_one(focus_stack, handle);
    focus_stack.push_back(handle);
}

void DocumentManager::forget_focus(DocumentHandle const& handle)
{
    remove_one(focus_stack, handle);
}

void DocumentManager::focus(DocumentHandle const& handle)
{
    // The old focus mark is found by way of the stack, so a caller that takes entries off, as
    // focus_previous does, must put them back before it calls focus.
    for (auto const& entry : focus_stack)
        entry.write()->focused = false;
    if (!any_pane_holds(handle)) {
        // Inserts a tab and calls focus again. That second call finds a pane holding the handle,
        // so the recursion is one level deep.
        open_in_focused_pane(handle);
        return;
    }
    for (auto& pane : panes) {
        if (!pane.holds(handle))
            continue;
        // Each pane shows a tab of its own, so only the first pane that holds the handle gives up
        // its active marks; the handle gets its mark back below.
        for (auto const& tab : pane.tabs)
            tab.write()->active = false;
        break;
    }
    {
        auto record = handle.write();
        record->focused = true;
        record->active = true;
        record->needs_redraw = true;
    }
    push_focus(handle);
}

void DocumentManager::open_in_focused_pane(DocumentHandle const& handle)
{
    Pane* target = nullptr;
    std::optional<size_t> index;
    // The new tab goes to the right of the focused one: with the focus on index 1 it becomes index
    // 2. The loop does not stop at the first find, so when several panes hold the focused document
    // the last of them is taken. Without a focused tab the document goes to the end of the last
    // pane.
    for (auto& pane : panes) {
        if (auto found = pane.focused_index()) {
            target = &pane;
            index = found;
        }
    }
    if (!target) {
        // close_folder leaves no pane at all, and back() needs one.
        if (panes.empty())
            panes.emplace_back();
        target = &panes.back();
    }
    if (index)
        target->tabs.insert(target->tabs.begin() + static_cast<ptrdiff_t>(*index + 1), handle);
    else
        target->tabs.push_back(handle);
    focus(handle);
}

void DocumentManager::open_or_focus(DocumentHandle const& handle)
{
    Identity const wanted = identity_of(handle);
    std::optional<size_t> match;
    size_t position = 0;
    // Position counts tabs across all panes from left to right and stops at the first match, be it
    // the handle itself or a document that same_document accepts.
    for (auto const& pane : panes) {
        for (auto const& tab : pane.tabs) {
            if (tab == handle || same_document(identity_of(tab), wanted)) {
                match = position;
                break;
            }
            ++position;
        }
        if (match)
            break;
    }
    if (!match) {
        open_in_focused_pane(handle);
        return;
    }

    // Turns the overall position back into a pane and a tab. With panes of 2 and 3 tabs, position
    // 3 passes the first pane, before becomes 2, and tab 1 of the second pane is erased.
    size_t g = *match;
    size_t before = 0;
    for (auto& pane : panes) {
        if (g - before < pane.tabs.size()) {
            // A copy, since the erase below destroys the element and the handle is still compared
            // after it.
            DocumentHandle replaced = pane.tabs[g - before];
            pane.tabs.erase(pane.tabs.begin() + static_cast<ptrdiff_t>(g - before));
            // A replaced record that no pane shows any more leaves the focus order.
            if (replaced != handle && !any_pane_holds(replaced))
                forget_focus(replaced);
            break;
        }
        before += pane.tabs.size();
    }
    // The erased tab may have been the only one of its pane. Such a pane goes here, so the second
    // walk counts from zero over the panes that are left.
    prune();
    before = 0;
    for (auto& pane : panes) {
        if (g - before <= pane.tabs.size()) {
            pane.tabs.insert(pane.tabs.begin() + static_cast<ptrdiff_t>(g - before), handle);
            break;
        }
        before += pane.tabs.size();
    }
    focus(handle);
}

void DocumentManager::close(DocumentHandle const& handle, FocusNext focus_next)
{
    bool was_active = false;
    {
        // The active mark is read before it is cleared, as it decides whether another tab has to
        // be shown. The lock ends with this block, ahead of the steps that lock records again.
        auto record = handle.write();
        was_active = record->active;
        record->focused = false;
        record->active = false;
    }
    // The tab shown in its place, which takes the focus when no other document had it.
    std::optional<DocumentHandle> shown_next;
    for (auto& pane : panes) {
        auto it = std::find(pane.tabs.begin(), pane.tabs.end(), handle);
        if (it == pane.tabs.end())
            continue;
        size_t i = static_cast<size_t>(it - pane.tabs.begin());
        pane.tabs.erase(it);
        if (!was_active)
            continue;
        // The left neighbour is shown, or the new first tab when the first was closed. In [A, B,
        // C], closing B gives index 0, A; closing A gives index 0 too, which is B by then. An
        // emptied pane has no tab to show.
        size_t shown = i == 0 ? 0 : i - 1;
        if (shown < pane.tabs.size()) {
            auto record = pane.tabs[shown].write();
            record->active = true;
            record->needs_redraw = true;
            shown_next = pane.tabs[shown];
        }
    }
    prune();
    // prune looks only at the end of the stack. An entry further down has to go as well, or a
    // later close could focus the closed document, and focus opens what no pane holds.
    forget_focus(handle);
    if (focus_next == FocusNext::No)
        return;
    if (!focus_stack.empty())
        focus(DocumentHandle(focus_stack.back()));
    else if (shown_next)
        focus(*shown_next);
}

void DocumentManager::close_if_open(DocumentHandle const& handle)
{
    if (any_pane_holds(handle))
        close(handle, FocusNext::Yes);
}

void DocumentManager::close_focused()
{
    if (!focus_stack.empty())
        close(DocumentHandle(focus_stack.back()), FocusNext::Yes);
}

void DocumentManager::prune()
{
    if (!focus_stack.empty() && !any_pane_holds(focus_stack.back()))
        focus_stack.pop_back();
    std::erase_if(panes, [](Pane const& pane) { return pane.tabs.empty(); });
    // Code that runs after prune may count on at least one pane.
    if (panes.empty())
        panes.emplace_back();
}

void DocumentManager::focus_previous()
{
    if (focus_stack.size() < 2)
        return;
    // Swaps the last two entries: [X, Y, Z] becomes [X, Z, Y] and Y gets the focus, so a second
    // call returns to Z. Both are back on the stack before focus runs, which lets it clear the
    // mark of the one left behind.
    DocumentHandle a = focus_stack.back();
    focus_stack.pop_back();
    DocumentHandle b = focus_stack.back();
    focus_stack.pop_back();
    push_focus(a);
    push_focus(b);
    focus(b);
}

void DocumentManager::move_right(DocumentHandle const& handle)
{
    size_t const c = panes.size();
    // A single tab in a single pane stays where it is, since moving it would only build the same
    // layout again.
    if (c == 0 || (c == 1 && panes[0].tabs.size() < 2))
        return;
    auto found = std::find_if(panes.begin(), panes.end(), [&](Pane const& pane) { return pane.holds(handle); });
    if (found == panes.end())
        return;
    size_t const p = static_cast<size_t>(found - panes.begin());
    close_if_open(handle);
    size_t const k = panes.size();
    // Closing may have removed the source pane. If the count held, the target is the next pane, p
    // + 1. If it fell, the next pane has slid into p: moving A in [A] [B] leaves [B], target 0,
    // and gives [B, A]. A target past the end gets a new pane.
    size_t target = k >= c ? p + 1 : p;
    if (target >= k) {
        panes.emplace_back();
        target = panes.size() - 1;
    }
    panes[target].push_active(handle);
    focus(handle);
}

void DocumentManager::open_to_the_side(DocumentHandle const& handle)
{
    auto previous = focused();
    // The pane to the right of the focused document's, or the second one when nothing is focused.
    // With a single pane, 1 lies past the end, so a pane is added below.
    size_t n = 1;
    if (previous) {
        auto found = std::find_if(panes.begin(), panes.end(), [&](Pane const& pane) { return pane.holds(*previous); });
        if (found != panes.end())
            n = static_cast<size_t>(found - panes.begin()) + 1;
    }
    // Without any pane the document opens in a new one (the target would lie past it).
    if (panes.empty())
        n = 0;
    if (n >= panes.size()) {
        panes.emplace_back();
        n = panes.size() - 1;
    }
    panes[n].push_active(handle);
    for (auto const& document : unique_documents()) {
        auto record = document.write();
        if (record->active)
            record->needs_redraw = true;
    }
    focus(handle);
    // If the handle also has a tab in the pane of the earlier document, focus has cleared the
    // active mark there. It is set again so that the earlier document stays on show beside the new
    // one.
    if (previous && *previous != handle) {
        auto record = previous->write();
        record->active = true;
        record->needs_redraw = true;
    }
}

std::vector<DocumentHandle> DocumentManager::documents() const
{
    std::vector<DocumentHandle> all;
    for (auto const& pane : panes)
        all.insert(all.end(), pane.tabs.begin(), pane.tabs.end());
    return all;
}

std::vector<DocumentHandle> DocumentManager::unique_documents() const
{
    // The library's loaded documents are kept by its tree until it changes: no walk per call.
    std::vector<DocumentHandle> gathered = documents();
    auto const& library_documents = library.root.loaded_documents();
    gathered.insert(gathered.end(), library_documents.begin(), library_documents.end());
    // The kept answer holds only while the same handles come in the same order with the same
    // paths. Handles alone are not enough: move_library_document changes a path under an unchanged
    // handle.
    bool unchanged = gathered.size() == m_sorted_from.size();
    for (size_t index = 0; unchanged && index < gathered.size(); ++index)
        unchanged = gathered[index] == m_sorted_from[index].handle && gathered[index].read()->path == m_sorted_from[index].path;
    if (unchanged)
        return m_unique;

    std::vector<SortedFrom> entries;
    entries.reserve(gathered.size());
    for (auto& handle : gathered) {
        auto path = handle.read()->path;
        entries.push_back({ std::move(handle), std::move(path) });
    }
    // Kept in the order gathered, before the sort, because the next call compares it index by
    // index with a freshly gathered list.
    m_sorted_from = entries;
    // Stable, because documents without a path compare as equal and must keep the order of the
    // panes, then of the library.
    std::stable_sort(entries.begin(), entries.end(), [](SortedFrom const& a, SortedFrom const& b) {
        if (a.path && b.path)
            return stdx::compare_paths(*a.path, *b.path) < 0;
        return a.path.has_value() && !b.path.has_value();
    });
    std::vector<DocumentHandle> unique;
    unique.reserve(entries.size());
    for (auto& entry : entries) {
        if (unique.empty() || unique.back() != entry.handle)
            unique.push_back(std::move(entry.handle));
    }
    m_unique = unique;
    return unique;
}

std::optional<DocumentHandle> DocumentManager::find_by_path(std::optional<std::string_view> path) const
{
    if (!path)
        return std::nullopt;
    for (auto const& handle : unique_documents()) {
        auto const& own = handle.read()->path;
        if (own && stdx::paths_equal(*own, *path))
            return handle;
    }
    return std::nullopt;
}

bool DocumentManager::library_holds(DocumentHandle const& handle) const
{
    return library.root.holds(handle);
}

void DocumentManager::move_library_document(DocumentHandle const& handle, std::string new_path)
{
    // Tells whether the document is to be filed again below. A new path outside the library folder
    // leaves it out of the tree, as refile_in_library does nothing then.
    bool const was_in_library = library.root.remove_handle(handle);
    {
        auto record = handle.write();
        record->file_name = display_file_name(new_path);
        record->path = new_path;
        record->needs_redraw = true;
    }
    if (was_in_library)
        refile_in_library(handle);
}

void DocumentManager::refile_in_library(DocumentHandle const& handle)
{
    // Copied out, so no lock on the record is held while the tree changes.
    std::optional<std::string> path = handle.read()->path;
    auto const& root = library.root.path;
    if (!path || !root || !stdx::path_starts_with(*path, *root))
        return;
    library.root.refile(handle, *path);
}

std::optional<PendingFile> DocumentManager::relist_after_save_as(DocumentHandle const& handle, std::string const& old_path)
{
    std::optional<PendingFile> relisted;
    // The walk keeps raw pointers to nodes. It replaces a file in place and adds or removes no
    // node, and refile_in_library runs only once the walk is over.
    std::vector<DirectoryNode*> stack { &library.root };
    while (!stack.empty() && !relisted) {
        DirectoryNode* node = stack.back();
        stack.pop_back();
        for (auto& file : node->files) {
            if (file.is_loaded() && file.document == handle) {
                file = LibraryFile::pending(old_path, std::move(file.entry));
                relisted = PendingFile { old_path, std::nullopt, false, std::nullopt, file.entry };
                break;
            }
        }
        for (auto& child : node->children)
            stack.push_back(&child);
    }
    refile_in_library(handle);
    return relisted;
}

template<typename NewZoom>
std::optional<float> DocumentManager::change_zoom(float x, float y, NewZoom const& new_zoom)
{
    auto handle = focused();
    if (!handle)
        return std::nullopt;
    auto record = handle->write();
    auto pages = record->canvas.pages();
    if (pages.empty())
        return std::nullopt;
    auto bounds = rendering::Rect::empty();
    for (auto const& page : pages)
        bounds.unite(record->canvas.to_view(page->page_rect));
    // One box around all pages is tested, so a point in the gap between two pages counts as over
    // them. Written as a negation, the test also turns away a coordinate that is not a number.
    if (!(bounds.min_x <= x && x <= bounds.max_x && bounds.min_y <= y && y <= bounds.max_y))
        return std::nullopt;
    float const wanted = new_zoom(record->zoom);
    // From 3.95 a step in asks for 4.05 and gets 4; the next asks for 4.1, gets 4 again and so
    // changes nothing. A result that is not finite falls back to 1, since clamping would let a NaN
    // through.
    float const zoom = std::isfinite(wanted) ? std::clamp(wanted, min_zoom, max_zoom) : 1.0f;
    // At a bound the layout stays as it is.
    if (zoom == record->zoom)
        return std::nullopt;
    record->zoom = zoom;
    if (record->layout) {
        record->layout->package.invalidate_framed();
        record->layout->package.invalidate_shaped();
        record->layout->package.invalidate_paginated();
    }
    record->annotations.reset();
    if (record->layout)
        record->layout->package.invalidate_numbered();
    record->needs_redraw = true;
    // drawn_zoom is not touched here, so steps taken before the next drawing add up against the
    // same drawn pages: from 1.0, two steps in return about 1.1 and then 1.2.
    return record->zoom / record->drawn_zoom;
}

std::optional<float> DocumentManager::zoom_in(float x, float y)
{
    return change_zoom(x, y, [](float zoom) { return zoom + 0.1f; });
}

std::optional<float> DocumentManager::zoom_out(float x, float y)
{
    return change_zoom(x, y, [](float zoom) { return zoom - 0.1f; });
}

std::optional<float> DocumentManager::reset_zoom(float x, float y)
{
    return change_zoom(x, y, [](float) { return 1.0f; });
}

std::optional<float> DocumentManager::zoom_by(float x, float y, float factor)
{
    // A factor that is no positive number changes nothing.
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return std::nullopt;
    return change_zoom(x, y, [&](float zoom) { return zoom * factor; });
}

void DocumentManager::reset_all_layouts()
{
    // Reaches the library's loaded documents too, not only those with a tab. For a PDF the page
    // pictures are marked as missing and wanted again; other kinds start their layout afresh.
    for (auto const& handle : unique_documents()) {
        auto record = handle.write();
        if (record->is_pdf) {
            for (auto& slot : record->pdf_data.textured_pages) {
                slot.has_picture = false;
                slot.state = PageState::Wanted;
            }
            record->needs_redraw = true;
        } else {
            record->reset_layout();
        }
    }
}

void DocumentManager::close_folder()
{
    // Unlike prune this leaves no pane; the methods that open a tab add one when they find none.
    panes.clear();
    library.root = DirectoryNode();
    library.forget_snapshot();
    focus_stack.clear();
}

}
