#include "quarvel/DocumentManager.h"

#include "document/Zoom.h"
#include "stdx/Paths.h"

#include <algorithm>
#include <utility>

namespace quarvel::app {

namespace {

// What open_or_focus compares of a record.
struct Identity {
    std::optional<std::string> path;
    bool generated { false };
    bool edited { false };
};

Identity identity_of(DocumentHandle const& handle)
{
    auto record = handle.read();
    return { record->path, record->generated, record->has_unsaved_changes() };
}

// The same path; without paths, only a generated result takes the place of an earlier one, so
// an untitled document is never replaced, nor an earlier result the user has edited since.
bool same_document(Identity const& shown, Identity const& wanted)
{
    if (shown.path && wanted.path)
        return stdx::paths_equal(*shown.path, *wanted.path);
    return !shown.path && !wanted.path && shown.generated && wanted.generated && !shown.edited;
}

void redraw(DocumentHandle const& handle)
{
    handle.write()->needs_redraw = true;
}

}

bool Pane::holds(DocumentHandle const& handle) const
{
    return std::find(tabs.begin(), tabs.end(), handle) != tabs.end();
}

DocumentManager::DocumentManager()
{
    panes.emplace_back();
}

DocumentManager::Marks const* DocumentManager::marks_of(DocumentHandle const& handle) const
{
    auto found = std::find_if(m_marks.begin(), m_marks.end(), [&](Marks const& marks) { return marks.document.refers_to(handle); });
    return found == m_marks.end() ? nullptr : &*found;
}

DocumentManager::Marks& DocumentManager::marks_of(DocumentHandle const& handle)
{
    if (auto const* found = std::as_const(*this).marks_of(handle))
        return const_cast<Marks&>(*found);
    // The marks of records that went are dropped before new ones are made.
    std::erase_if(m_marks, [](Marks const& marks) { return marks.document.expired(); });
    return m_marks.emplace_back(Marks { handle.weak() });
}

bool DocumentManager::is_focused(DocumentHandle const& handle) const
{
    auto const* marks = marks_of(handle);
    return marks && marks->focused;
}

bool DocumentManager::is_shown(DocumentHandle const& handle) const
{
    auto const* marks = marks_of(handle);
    return marks && marks->shown;
}

void DocumentManager::set_shown(DocumentHandle const& handle, bool shown)
{
    if (shown || std::as_const(*this).marks_of(handle))
        marks_of(handle).shown = shown;
}

void DocumentManager::set_focused(DocumentHandle const& handle, bool focused)
{
    if (focused || std::as_const(*this).marks_of(handle))
        marks_of(handle).focused = focused;
}

void DocumentManager::push_active(Pane& pane, DocumentHandle const& handle)
{
    for (auto const& tab : pane.tabs)
        set_shown(tab, false);
    pane.tabs.push_back(handle);
    set_shown(handle, true);
    redraw(handle);
}

std::optional<size_t> DocumentManager::focused_index(Pane const& pane) const
{
    for (size_t i = 0; i < pane.tabs.size(); ++i) {
        if (is_focused(pane.tabs[i]))
            return i;
    }
    return std::nullopt;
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

DocumentHandle DocumentManager::add_loaded(document::OpenDocument record)
{
    if (record.path && library.lies_in_folder(*record.path))
        return library.root.add_document(std::move(record));
    auto handle = DocumentHandle::make(std::move(record));
    if (panes.empty())
        panes.emplace_back();
    push_active(panes.back(), handle);
    return handle;
}

void DocumentManager::push_focus(DocumentHandle const& handle)
{
    forget_focus(handle);
    focus_stack.push_back(handle);
}

void DocumentManager::forget_focus(DocumentHandle const& handle)
{
    std::erase(focus_stack, handle);
}

void DocumentManager::focus(DocumentHandle const& handle)
{
    for (auto const& entry : focus_stack)
        set_focused(entry, false);
    if (!any_pane_holds(handle)) {
        open_in_focused_pane(handle);
        return;
    }
    for (auto& pane : panes) {
        if (!pane.holds(handle))
            continue;
        for (auto const& tab : pane.tabs)
            set_shown(tab, false);
        break;
    }
    set_focused(handle, true);
    set_shown(handle, true);
    redraw(handle);
    push_focus(handle);
}

void DocumentManager::open_in_focused_pane(DocumentHandle const& handle)
{
    Pane* target = nullptr;
    std::optional<size_t> index;
    for (auto& pane : panes) {
        if (auto found = focused_index(pane)) {
            target = &pane;
            index = found;
        }
    }
    if (!target) {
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

    size_t g = *match;
    size_t before = 0;
    for (auto& pane : panes) {
        if (g - before < pane.tabs.size()) {
            DocumentHandle replaced = pane.tabs[g - before];
            pane.tabs.erase(pane.tabs.begin() + static_cast<ptrdiff_t>(g - before));
            // A replaced record that no pane shows any more leaves the focus order.
            if (replaced != handle && !any_pane_holds(replaced))
                forget_focus(replaced);
            break;
        }
        before += pane.tabs.size();
    }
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
    bool const was_active = is_shown(handle);
    set_focused(handle, false);
    set_shown(handle, false);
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
        size_t shown = i == 0 ? 0 : i - 1;
        if (shown < pane.tabs.size()) {
            set_shown(pane.tabs[shown], true);
            redraw(pane.tabs[shown]);
            shown_next = pane.tabs[shown];
        }
    }
    prune();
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
    if (panes.empty())
        panes.emplace_back();
}

void DocumentManager::focus_previous()
{
    if (focus_stack.size() < 2)
        return;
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
    if (c == 0 || (c == 1 && panes[0].tabs.size() < 2))
        return;
    auto found = std::find_if(panes.begin(), panes.end(), [&](Pane const& pane) { return pane.holds(handle); });
    if (found == panes.end())
        return;
    size_t const p = static_cast<size_t>(found - panes.begin());
    close_if_open(handle);
    size_t const k = panes.size();
    size_t target = k >= c ? p + 1 : p;
    if (target >= k) {
        panes.emplace_back();
        target = panes.size() - 1;
    }
    push_active(panes[target], handle);
    focus(handle);
}

void DocumentManager::open_to_the_side(DocumentHandle const& handle)
{
    auto previous = focused();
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
    push_active(panes[n], handle);
    // The panes' widths change.
    for (auto const& document : unique_documents()) {
        if (is_shown(document))
            redraw(document);
    }
    focus(handle);
    if (previous && *previous != handle) {
        set_shown(*previous, true);
        redraw(*previous);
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
    m_sorted_from = entries;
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
    return document::find_by_path(unique_documents(), path);
}

std::optional<float> DocumentManager::zoom_in(float x, float y)
{
    auto handle = focused();
    return handle ? document::zoom_in(*handle, x, y) : std::nullopt;
}

std::optional<float> DocumentManager::zoom_out(float x, float y)
{
    auto handle = focused();
    return handle ? document::zoom_out(*handle, x, y) : std::nullopt;
}

std::optional<float> DocumentManager::reset_zoom(float x, float y)
{
    auto handle = focused();
    return handle ? document::reset_zoom(*handle, x, y) : std::nullopt;
}

std::optional<float> DocumentManager::zoom_by(float x, float y, float factor)
{
    auto handle = focused();
    return handle ? document::zoom_by(*handle, x, y, factor) : std::nullopt;
}

void DocumentManager::reset_all_layouts()
{
    document::reset_layouts(unique_documents());
}

void DocumentManager::close_folder()
{
    panes.clear();
    library.root = document::DirectoryNode();
    library.archive.reset();
    focus_stack.clear();
}

stdx::ErrorOr<std::optional<document::SaveOutcome>> DocumentManager::save_focused(document::SaveOptions const& options)
{
    auto handle = focused();
    if (!handle)
        return std::optional<document::SaveOutcome>();
    auto outcome = TRY(handle->write()->save(options));
    return std::optional<document::SaveOutcome>(outcome);
}

}
