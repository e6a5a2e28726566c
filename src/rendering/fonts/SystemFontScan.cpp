#include "rendering/fonts/SystemFontScan.h"

#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/ByteSource.h"
#include "rendering/fonts/FontNames.h"
#include "rendering/fonts/NameTable.h"
#include "rendering/fonts/SfntFile.h"
#include "stdx/Paths.h"
#include "stdx/Utf8.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <utility>

namespace quarvel::rendering {

namespace {

constexpr size_t max_directory_depth = 256;

struct DirectoryId {
    dev_t device;
    ino_t inode;
};

void list_into(std::string const& directory, std::vector<DirectoryId>& open_directories, std::vector<std::string>& files)
{
    struct stat info;
    if (open_directories.size() >= max_directory_depth || ::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    for (auto const& open : open_directories) {
        if (open.device == info.st_dev && open.inode == info.st_ino)
            return;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (!listing)
        return;
    open_directories.push_back({ info.st_dev, info.st_ino });
    while (dirent* entry = ::readdir(listing.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !stdx::is_valid_utf8(name))
            continue;
        std::string path = stdx::join_path(directory, name);
        struct stat entry_info;
        if (::stat(path.c_str(), &entry_info) != 0)
            continue;
        if (S_ISREG(entry_info.st_mode))
            files.push_back(std::move(path));
        else
            list_into(path, open_directories, files);
    }
    open_directories.pop_back();
}

bool has_face_tables(std::vector<SfntFile::Table> const& tables)
{
    return SfntFile::find(tables, SfntFile::tag("head")) && SfntFile::find(tables, SfntFile::tag("hhea")) && SfntFile::find(tables, SfntFile::tag("maxp"));
}

}

std::vector<std::string> list_files_recursive(std::string const& directory)
{
    std::vector<std::string> files;
    std::vector<DirectoryId> open_directories;
    if (stdx::is_valid_utf8(directory))
        list_into(directory, open_directories, files);
    return files;
}

std::vector<std::string> SystemFontScan::default_directories(stdx::DirectorySources const& sources)
{
    std::vector<std::string> directories { "/usr/share/fonts" };
    std::optional<std::string> data_home;
    if (sources.variable)
        data_home = sources.variable("XDG_DATA_HOME");
    if (data_home && !data_home->empty() && data_home->front() == '/') {
        directories.push_back(stdx::join_path(*data_home, "fonts"));
        return directories;
    }
    std::optional<std::string> home;
    if (sources.variable)
        home = sources.variable("HOME");
    if ((!home || home->empty()) && sources.user_database_home)
        home = sources.user_database_home();
    if (home && !home->empty())
        directories.push_back(stdx::join_path(*home, ".local/share/fonts"));
    return directories;
}

void SystemFontScan::add_file(SystemFontIndex& index, std::string const& path)
{
    FileByteSource source(path);
    if (!source.is_open())
        return;
    uint32_t count = SfntFile::face_count(source);
    for (uint32_t face = 0; face < count; ++face) {
        auto offset = SfntFile::face_offset(source, face);
        if (!offset)
            continue;
        auto tables = SfntFile::tables(source, *offset);
        if (!tables || !has_face_tables(*tables))
            continue;
        auto name_table = SfntFile::find(*tables, SfntFile::tag("name"));
        if (!name_table)
            continue;
        auto bytes = source.read(name_table->offset, name_table->length);
        if (!bytes)
            continue;
        for (auto& name : NameTable::full_names(*bytes)) {
            std::string key = lower_font_name(name);
            index.insert_or_assign(std::move(key), SystemFont { std::move(name), SystemFont::Source::File, path, {}, face });
        }
    }
}

void SystemFontScan::add_builtin_fonts(SystemFontIndex& index)
{
    for (auto const& font : builtin_fonts()) {
        std::string name(font.name);
        if (index.contains(name))
            continue;
        index.emplace(name, SystemFont { name, SystemFont::Source::Builtin, {}, builtin_font_data(font.file), 0 });
    }
}

SystemFontIndex SystemFontScan::build(std::vector<std::string> const& directories)
{
    SystemFontIndex index;
    for (auto const& directory : directories) {
        for (auto const& path : list_files_recursive(directory))
            add_file(index, path);
    }
    add_builtin_fonts(index);
    return index;
}

}
