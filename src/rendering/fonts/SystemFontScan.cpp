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

#include <algorithm>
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

// Bold and italic as the face says: its OS/2 selection flags, else the head table's style bits.
FontStyle face_style(FileByteSource& source, std::vector<SfntFile::Table> const& tables)
{
    bool bold = false;
    bool italic = false;
    auto const os2 = SfntFile::find(tables, SfntFile::tag("OS/2"));
    auto const head = SfntFile::find(tables, SfntFile::tag("head"));
    if (auto bytes = os2 && os2->length >= 64 ? source.read(os2->offset, 64) : std::nullopt) {
        uint16_t const selection = stdx::ByteReader(*bytes).u16be_at(62);
        italic = (selection & 0x0001) != 0;
        bold = (selection & 0x0020) != 0;
    } else if (auto bytes = head && head->length >= 46 ? source.read(head->offset, 46) : std::nullopt) {
        uint16_t const mac_style = stdx::ByteReader(*bytes).u16be_at(44);
        bold = (mac_style & 0x0001) != 0;
        italic = (mac_style & 0x0002) != 0;
    }
    return static_cast<FontStyle>((bold ? 1 : 0) + (italic ? 2 : 0));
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
        std::string const family = NameTable::family_name(*bytes).value_or(std::string());
        FontStyle const style = face_style(source, *tables);
        for (auto& name : NameTable::full_names(*bytes)) {
            std::string key = lower_font_name(name);
            index.insert_or_assign(std::move(key), SystemFont { std::move(name), SystemFont::Source::File, path, {}, face, family, style });
        }
    }
}

void SystemFontScan::add_builtin_fonts(SystemFontIndex& index)
{
    for (auto const& font : builtin_fonts()) {
        std::string name(font.name);
        if (index.contains(name))
            continue;
        index.emplace(name, SystemFont { name, SystemFont::Source::Builtin, {}, builtin_font_data(font.file), 0, std::string(font.family), font.style });
    }
}

SystemFamilyIndex SystemFontScan::families(SystemFontIndex const& index)
{
    std::vector<std::string_view> keys;
    keys.reserve(index.size());
    for (auto const& entry : index)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    SystemFamilyIndex families;
    for (auto key : keys) {
        SystemFont const& font = index.find(std::string(key))->second;
        if (font.family.empty())
            continue;
        std::string lower = lower_font_name(font.family);
        auto& family = families[lower];
        if (family.name.empty())
            family.name = font.family;
        auto& slot = family.faces[static_cast<size_t>(font.style)];
        if (slot.empty() || (font.style == FontStyle::Regular && key == lower && slot != lower))
            slot = std::string(key);
    }
    return families;
}

std::optional<std::string_view> SystemFamily::face(FontStyle style) const
{
    static constexpr std::array<std::array<FontStyle, 4>, 4> nearest { {
        { FontStyle::Regular, FontStyle::Italic, FontStyle::Bold, FontStyle::BoldItalic },
        { FontStyle::Bold, FontStyle::Regular, FontStyle::BoldItalic, FontStyle::Italic },
        { FontStyle::Italic, FontStyle::Regular, FontStyle::BoldItalic, FontStyle::Bold },
        { FontStyle::BoldItalic, FontStyle::Bold, FontStyle::Italic, FontStyle::Regular },
    } };
    for (FontStyle candidate : nearest[static_cast<size_t>(style)]) {
        auto const& key = faces[static_cast<size_t>(candidate)];
        if (!key.empty())
            return key;
    }
    return std::nullopt;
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
