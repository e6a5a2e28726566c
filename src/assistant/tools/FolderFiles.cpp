#include "assistant/tools/FolderFiles.h"

#include "stdx/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::assistant {

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;

    bool operator==(FolderId const&) const = default;
};

// Where an open folder really is, links resolved; empty when that cannot be told.
std::string real_path_of(int fd, std::string const& fallback)
{
    char target[PATH_MAX];
    std::string const link = "/proc/self/fd/" + std::to_string(fd);
    auto length = ::readlink(link.c_str(), target, sizeof target);
    if (length > 0 && static_cast<size_t>(length) < sizeof target)
        return std::string(target, static_cast<size_t>(length));
    if (fallback.empty())
        return {};
    char* resolved = ::realpath(fallback.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string path(resolved);
    ::free(resolved);
    return path;
}

// A name as listed: valid UTF-8, "/" for every backslash.
void append_listed_name(std::string& out, std::string_view name)
{
    size_t const from = out.size();
    if (stdx::is_valid_utf8(name))
        out.append(name);
    else
        out += stdx::to_valid_utf8(name);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\\', '/');
}

class FolderWalk {
public:
    FolderWalk(std::string root_real, std::vector<std::string>& out, FolderWalkLimits limits)
        : m_root(std::move(root_real))
        , m_out(out)
        , m_limits(limits)
    {
    }

    // Walks the open folder `fd` (taken over), listing its files under `prefix`.
    void walk(int fd, std::string& prefix, size_t depth)
    {
        struct stat own {};
        if (::fstat(fd, &own) != 0) {
            ::close(fd);
            return;
        }
        DIR* folder = ::fdopendir(fd);
        if (!folder) {
            ::close(fd);
            return;
        }
        m_ancestors.push_back(FolderId { own.st_dev, own.st_ino });
        while (!m_stopped) {
            dirent* entry = ::readdir(folder);
            if (!entry)
                break;
            std::string_view const name(entry->d_name);
            // ".", ".." and hidden names alike.
            if (name.starts_with('.'))
                continue;
            if (++m_entries > m_limits.max_entries) {
                m_stopped = true;
                break;
            }
            visit(::dirfd(folder), entry, prefix, depth);
        }
        m_ancestors.pop_back();
        ::closedir(folder);
    }

    void visit(int parent, dirent const* entry, std::string& prefix, size_t depth)
    {
        char const* name = entry->d_name;
        bool is_folder = entry->d_type == DT_DIR;
        bool is_file = entry->d_type == DT_REG;
        bool is_link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat own {};
            if (::fstatat(parent, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            is_link = S_ISLNK(own.st_mode);
            is_folder = S_ISDIR(own.st_mode);
            is_file = S_ISREG(own.st_mode);
        }
        if (is_link) {
            struct stat target {};
            // A broken link is passed over.
            if (::fstatat(parent, name, &target, 0) != 0)
                return;
            is_folder = S_ISDIR(target.st_mode);
            is_file = S_ISREG(target.st_mode);
        }
        // A link to a file is listed only where reading it is allowed: inside the root, and
        // never at a hidden name.
        if (is_file && is_link && !links_inside(parent, name))
            return;
        if (is_file) {
            std::string path = prefix;
            append_listed_name(path, name);
            m_out.push_back(std::move(path));
            if (++m_files >= m_limits.max_files)
                m_stopped = true;
            return;
        }
        if (!is_folder || depth + 1 > m_limits.max_depth)
            return;
        // A plain folder is opened without following a link that took its place meanwhile.
        int const child = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (is_link ? 0 : O_NOFOLLOW));
        if (child < 0)
            return;
        if (!may_enter(child, is_link)) {
            ::close(child);
            return;
        }
        size_t const length = prefix.size();
        append_listed_name(prefix, name);
        prefix += '/';
        walk(child, prefix, depth + 1);
        prefix.resize(length);
    }

private:
    // Not a folder of the walk's own ancestry (the same folder reached again through a link);
    // through a link, only a folder inside the root.
    bool may_enter(int fd, bool through_link) const
    {
        struct stat own {};
        if (::fstat(fd, &own) != 0)
            return false;
        if (std::find(m_ancestors.begin(), m_ancestors.end(), FolderId { own.st_dev, own.st_ino }) != m_ancestors.end())
            return false;
        if (!through_link)
            return true;
        return is_inside(real_path_of(fd, {}));
    }

    bool links_inside(int parent, char const* name) const
    {
        int const fd = ::openat(parent, name, O_PATH | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool const inside = is_inside(real_path_of(fd, {}));
        ::close(fd);
        return inside;
    }

    // A real path below the root, with no hidden name on the way there.
    bool is_inside(std::string const& real) const
    {
        if (real.empty() || m_root.empty())
            return false;
        std::string_view below;
        if (m_root == "/" && real.size() > 1 && real.starts_with('/'))
            below = std::string_view(real).substr(1);
        else if (real.size() > m_root.size() && real.starts_with(m_root) && real[m_root.size()] == '/')
            below = std::string_view(real).substr(m_root.size() + 1);
        else
            return false;
        for (size_t start = 0; start < below.size();) {
            if (below[start] == '.')
                return false;
            size_t const slash = below.find('/', start);
            if (slash == std::string_view::npos)
                break;
            start = slash + 1;
        }
        return true;
    }

    std::string m_root;
    std::vector<std::string>& m_out;
    FolderWalkLimits m_limits;
    std::vector<FolderId> m_ancestors;
    size_t m_entries { 0 };
    size_t m_files { 0 };
    bool m_stopped { false };
};

}

void list_folder_files(std::string const& root, std::vector<std::string>& out, FolderWalkLimits limits)
{
    int const fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    FolderWalk walk(real_path_of(fd, root), out, limits);
    std::string prefix;
    walk.walk(fd, prefix, 0);
}

void sort_folder_files(std::vector<std::string>& files)
{
    // std::string compares as unsigned bytes, a prefix first.
    std::sort(files.begin(), files.end());
}

}
