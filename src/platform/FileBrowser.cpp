#include "platform/FileBrowser.h"

#include "stdx/AsciiCase.h"
#include "stdx/Paths.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace quarvel::platform {

namespace {

using stdx::ascii_lower;

bool less_ignoring_case(std::string const& a, std::string const& b)
{
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
        return text;
    };
    auto la = lower(a);
    auto lb = lower(b);
    return la != lb ? la < lb : a < b;
}

bool has_extension(std::string const& name, std::string const& extension)
{
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 != extension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        if (ascii_lower(name[dot + 1 + i]) != ascii_lower(extension[i]))
            return false;
    }
    return true;
}

bool is_folder(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}

FileBrowser::FileBrowser(Mode mode, std::string folder, std::optional<FileFilter> filter, std::string name)
    : field(std::move(name))
    , m_mode(mode)
    , m_folder(std::move(folder))
    , m_filter(std::move(filter))
{
    list();
}

bool FileBrowser::is_selected(size_t index) const
{
    return index < m_selected.size() && m_selected[index];
}

void FileBrowser::list()
{
    m_entries.clear();
    std::error_code error;
    std::filesystem::directory_iterator it(m_folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.starts_with('.'))
            continue;
        // Links are shown as what they point to.
        std::error_code kind_error;
        bool folder = it->is_directory(kind_error);
        if (!folder && m_mode == Mode::PickFolder)
            continue;
        if (!folder && m_filter && m_mode == Mode::SaveFile
            && std::none_of(m_filter->extensions.begin(), m_filter->extensions.end(), [&](auto const& extension) { return has_extension(name, extension); }))
            continue;
        m_entries.push_back({ std::move(name), folder });
    }
    std::sort(m_entries.begin(), m_entries.end(), [](Entry const& a, Entry const& b) {
        if (a.is_folder != b.is_folder)
            return a.is_folder;
        return less_ignoring_case(a.name, b.name);
    });
    m_selected.assign(m_entries.size(), false);
    m_anchor.reset();
}

void FileBrowser::enter(std::string const& folder)
{
    if (!is_folder(folder))
        return;
    m_folder = folder;
    if (m_mode != Mode::SaveFile)
        field.clear();
    list();
}

void FileBrowser::enter_entry(size_t index)
{
    if (index < m_entries.size() && m_entries[index].is_folder)
        enter(stdx::join_path(m_folder, m_entries[index].name));
}

void FileBrowser::go_up()
{
    std::filesystem::path path(m_folder);
    auto parent = path.parent_path();
    if (parent.empty() || parent == path)
        return;
    enter(parent.string());
}

void FileBrowser::click(size_t index, Click how)
{
    if (index >= m_entries.size())
        return;
    if (m_mode != Mode::OpenFiles)
        how = Click::Replace;
    switch (how) {
    case Click::Replace:
        m_selected.assign(m_entries.size(), false);
        m_selected[index] = true;
        m_anchor = index;
        break;
    case Click::Toggle:
        m_selected[index] = !m_selected[index];
        m_anchor = index;
        break;
    case Click::Range: {
        size_t from = m_anchor.value_or(index);
        m_selected.assign(m_entries.size(), false);
        for (size_t i = std::min(from, index); i <= std::max(from, index); ++i)
            m_selected[i] = true;
        break;
    }
    }
    // The field shows the clicked file's name (a folder's when picking folders).
    if (!m_entries[index].is_folder || m_mode == Mode::PickFolder)
        field = m_entries[index].name;
}

std::string FileBrowser::resolved(std::string const& text) const
{
    if (text.starts_with('/'))
        return text;
    return stdx::join_path(m_folder, text);
}

std::optional<std::vector<std::string>> FileBrowser::accept()
{
    std::vector<std::string> chosen;
    bool folder_selected = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_selected[i])
            continue;
        if (m_entries[i].is_folder && m_mode != Mode::PickFolder) {
            folder_selected = true;
            continue;
        }
        chosen.push_back(stdx::join_path(m_folder, m_entries[i].name));
    }
    switch (m_mode) {
    case Mode::PickFolder:
        if (!chosen.empty())
            return chosen;
        if (!field.empty() && is_folder(resolved(field)))
            return std::vector { resolved(field) };
        return std::vector { m_folder };
    case Mode::OpenFiles:
        if (!chosen.empty())
            return chosen;
        [[fallthrough]];
    case Mode::SaveFile:
        if (!field.empty()) {
            auto path = resolved(field);
            if (is_folder(path)) {
                enter(path);
                if (m_mode == Mode::SaveFile)
                    field.clear();
                return std::nullopt;
            }
            return std::vector { path };
        }
        if (folder_selected) {
            for (size_t i = 0; i < m_entries.size(); ++i) {
                if (m_selected[i] && m_entries[i].is_folder) {
                    enter_entry(i);
                    break;
                }
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}
