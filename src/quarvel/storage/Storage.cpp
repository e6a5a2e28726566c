/*
 * Edits the recent files, panes and paths of the settings record in memory only; SettingsFile
 * writes the file after the edits it makes through these methods.
 */
#include "quarvel/storage/Storage.h"

#include "stdx/Paths.h"

#include <algorithm>

namespace quarvel::app {

void Storage::add_recent_path(std::string path)
{
    // Without this, reopening a listed path would leave it in twice and, with 15 entries held,
    // push out an unrelated one.
    remove_recent_path(path);
    files.insert(files.begin(), std::move(path));
    if (files.size() > max_recent)
        files.resize(max_recent);
}

void Storage::remove_recent_path(std::string_view path)
{
    auto it = std::find_if(files.begin(), files.end(), [&](std::string const& entry) { return stdx::paths_equal(entry, path); });
    if (it != files.end())
        files.erase(it);
}

void Storage::set_panels(std::vector<std::vector<std::optional<std::string>>> const& panes)
{
    panels.clear();
    for (auto const& pane : panes) {
        std::vector<std::string> paths;
        for (auto const& path : pane) {
            if (!path)
                continue;
            // The last path visited ends in front: panes [a, b] and [c] leave `files` starting c,
            // b, a.
            add_recent_path(*path);
            paths.push_back(*path);
        }
        // A pane with only unsaved documents still gets an entry, an empty one.
        panels.push_back(std::move(paths));
    }
}

void Storage::resolve_relative_paths(std::string_view base)
{
    auto resolve = [&](std::string& path) { path = stdx::absolute_path(path, base); };
    std::for_each(folders.begin(), folders.end(), resolve);
    std::for_each(files.begin(), files.end(), resolve);
    if (active_folder)
        resolve(*active_folder);
    for (auto& pane : panels)
        std::for_each(pane.begin(), pane.end(), resolve);
}

}
