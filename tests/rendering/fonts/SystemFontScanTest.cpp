#include "rendering/fonts/SfntBuilder.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/SystemFontScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "quarvel-fonts-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = pattern;
    }
    ~TempDir() { fs::remove_all(m_path); }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

void write(fs::path const& path, std::string const& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string windows_font(std::string const& name)
{
    return minimal_font(name_table({ { 3, 1, 4, utf16_be(name) } }));
}

std::set<std::string> keys(SystemFontIndex const& index)
{
    std::set<std::string> result;
    for (auto const& [key, font] : index)
        result.insert(key);
    return result;
}

std::set<std::string> builtin_keys()
{
    std::set<std::string> result;
    for (auto const& font : builtin_fonts())
        result.insert(std::string(font.name));
    return result;
}

}

TEST(BuiltinFonts, TableHasEightySixLowerCaseRowsOverEmbeddedFonts)
{
    auto table = builtin_fonts();
    ASSERT_EQ(table.size(), 86u);
    EXPECT_EQ(table.front().name, "aptos");
    EXPECT_EQ(table.back().name, "caladea bold italic");
    EXPECT_EQ(builtin_keys().size(), 86u);
    for (auto const& font : table) {
        std::string lower(font.name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(lower, font.name);
        auto data = builtin_font_data(font.file);
        ASSERT_GT(data.size(), 10000u) << font.name;
        // TrueType outlines, or the URW faces' PostScript ones.
        std::string const version(reinterpret_cast<char const*>(data.data()), 4);
        EXPECT_TRUE(version == std::string("\0\1\0\0", 4) || version == "OTTO") << font.name;
    }
    EXPECT_EQ(builtin_font_file_name(BuiltinFontFile::CarlitoRegular), "Carlito-Regular.ttf");
}

TEST(SystemFontScan, EmptyOrMissingDirectoryLeavesExactlyTheBuiltinKeys)
{
    TempDir empty;
    for (auto const& directories : { std::vector<std::string> { empty.path().string() }, std::vector<std::string> { "/nonexistent/quarvel/fonts" }, std::vector<std::string> {} }) {
        auto index = SystemFontScan::build(directories);
        EXPECT_EQ(keys(index), builtin_keys());
        for (auto const& [key, font] : index) {
            EXPECT_EQ(font.source, SystemFont::Source::Builtin);
            EXPECT_EQ(font.display_name, key);
            EXPECT_EQ(font.face_index, 0u);
        }
        EXPECT_EQ(index.at("calibri light").builtin.data(), index.at("calibri").builtin.data());
        EXPECT_EQ(index.at("calibri").builtin.data(), builtin_font_data(BuiltinFontFile::CarlitoRegular).data());
        EXPECT_EQ(index.at("aptos").builtin.data(), index.at("noto sans").builtin.data());
        EXPECT_EQ(index.at("noto serif bold italic").builtin.data(), builtin_font_data(BuiltinFontFile::NotoSerifBoldItalic).data());
        EXPECT_EQ(index.at("palatino").builtin.data(), builtin_font_data(BuiltinFontFile::P052Roman).data());
        EXPECT_EQ(index.at("book antiqua bold italic").builtin.data(), builtin_font_data(BuiltinFontFile::P052BoldItalic).data());
        EXPECT_EQ(index.at("bookman old style bold").builtin.data(), builtin_font_data(BuiltinFontFile::URWBookmanDemi).data());
        EXPECT_EQ(index.at("century schoolbook italic").builtin.data(), builtin_font_data(BuiltinFontFile::C059Italic).data());
        EXPECT_EQ(index.at("wingdings").builtin.data(), builtin_font_data(BuiltinFontFile::NotoSansSymbolsRegular).data());
        EXPECT_EQ(index.at("times new roman bold").builtin.data(), builtin_font_data(BuiltinFontFile::LiberationSerifBold).data());
    }
}

TEST(SystemFontScan, SystemFontWinsOverTheBuiltinStandIn)
{
    TempDir dir;
    auto path = dir.path() / "times.ttf";
    write(path, minimal_font(name_table({ { 3, 1, 4, utf16_be("Times New Roman") }, { 1, 0, 4, "Times New Roman" } })));
    auto index = SystemFontScan::build({ dir.path().string() });
    EXPECT_EQ(keys(index), builtin_keys());
    auto const& font = index.at("times new roman");
    EXPECT_EQ(font.source, SystemFont::Source::File);
    EXPECT_EQ(font.path, path.string());
    EXPECT_EQ(font.display_name, "Times New Roman");
    EXPECT_EQ(index.at("times new roman bold").source, SystemFont::Source::Builtin);
}

TEST(SystemFontScan, OneKeyForTheSameNameOnSeveralPlatforms)
{
    TempDir dir;
    write(dir.path() / "arialbd.ttf", minimal_font(name_table({ { 3, 1, 4, utf16_be("Arial Bold") }, { 1, 0, 4, "Arial Bold" }, { 0, 3, 4, utf16_be("ARIAL BOLD") } })));
    auto index = SystemFontScan::build({ dir.path().string() });
    EXPECT_EQ(index.size(), 86u);
    // The last record read wins.
    EXPECT_EQ(index.at("arial bold").display_name, "ARIAL BOLD");
    EXPECT_EQ(index.at("arial bold").source, SystemFont::Source::File);
}

TEST(SystemFontScan, CollectionFacesKeepTheirIndices)
{
    TempDir dir;
    auto path = dir.path() / "family.ttc";
    write(path, collection({ name_table({ { 3, 1, 4, utf16_be("Face Zero") } }), name_table({ { 3, 1, 4, utf16_be("Face One") } }), name_table({ { 3, 1, 4, utf16_be("Face Two") } }) }));
    auto index = SystemFontScan::build({ dir.path().string() });
    EXPECT_EQ(index.size(), 89u);
    EXPECT_EQ(index.at("face zero").face_index, 0u);
    EXPECT_EQ(index.at("face one").face_index, 1u);
    EXPECT_EQ(index.at("face two").face_index, 2u);
    EXPECT_EQ(index.at("face two").path, path.string());
}

TEST(SystemFontScan, SkipsFilesThatAreNoFonts)
{
    TempDir dir;
    write(dir.path() / "readme.txt", "these are fonts");
    write(dir.path() / "empty.ttf", "");
    write(dir.path() / "short.ttc", "ttcf");
    std::string zero_faces = collection({ name_table({ { 3, 1, 4, utf16_be("Hidden") } }) });
    zero_faces[11] = 0;
    write(dir.path() / "zero.ttc", zero_faces);
    std::string huge_count = collection({ name_table({ { 3, 1, 4, utf16_be("Huge") } }) });
    huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = char(0xff);
    write(dir.path() / "huge.ttc", huge_count);
    std::string bad_directory = windows_font("Cut Short");
    bad_directory.resize(20);
    write(dir.path() / "cut.ttf", bad_directory);
    auto index = SystemFontScan::build({ dir.path().string() });
    // The huge count is bounded by the offsets the file can hold; only its first face is real.
    auto expected = builtin_keys();
    expected.insert("huge");
    EXPECT_EQ(keys(index), expected);
}

TEST(SystemFontScan, FindsFontsInSubdirectoriesAndThroughLinks)
{
    TempDir dir;
    write(dir.path() / "a" / "b" / "deep.otf", windows_font("Deep Font"));
    write(dir.path() / "top.ttf", windows_font("Top Font"));
    fs::create_directory_symlink(dir.path(), dir.path() / "a" / "loop");
    fs::create_symlink(dir.path() / "top.ttf", dir.path() / "link.ttf");

    auto files = list_files_recursive(dir.path().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string> { (dir.path() / "a" / "b" / "deep.otf").string(), (dir.path() / "link.ttf").string(), (dir.path() / "top.ttf").string() }));

    auto index = SystemFontScan::build({ dir.path().string() });
    EXPECT_EQ(index.at("deep font").path, (dir.path() / "a" / "b" / "deep.otf").string());
    EXPECT_TRUE(index.contains("top font"));
}

TEST(SystemFontScan, ListingNothingForMissingDirectoriesAndFiles)
{
    TempDir dir;
    write(dir.path() / "file.ttf", "x");
    EXPECT_TRUE(list_files_recursive((dir.path() / "missing").string()).empty());
    EXPECT_TRUE(list_files_recursive((dir.path() / "file.ttf").string()).empty());
    EXPECT_TRUE(list_files_recursive(std::string("/tmp/\xFF\xFE")).empty());
}

TEST(SystemFontScan, DefaultDirectoriesFollowTheDataHome)
{
    struct Case {
        std::optional<std::string> data_home;
        std::optional<std::string> home;
        std::optional<std::string> database_home;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        { "/data", "/home/u", std::nullopt, { "/usr/share/fonts", "/data/fonts" } },
        { std::nullopt, "/home/u", std::nullopt, { "/usr/share/fonts", "/home/u/.local/share/fonts" } },
        { "relative", "/home/u", std::nullopt, { "/usr/share/fonts", "/home/u/.local/share/fonts" } },
        { std::nullopt, std::nullopt, "/home/db", { "/usr/share/fonts", "/home/db/.local/share/fonts" } },
        { std::nullopt, std::nullopt, std::nullopt, { "/usr/share/fonts" } },
    };
    for (auto const& c : cases) {
        quarvel::stdx::DirectorySources sources;
        sources.variable = [&](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME")
                return c.data_home;
            if (name == "HOME")
                return c.home;
            return std::nullopt;
        };
        sources.user_database_home = [&] { return c.database_home; };
        EXPECT_EQ(SystemFontScan::default_directories(sources), c.expected);
    }
}

TEST(SystemFontScan, FacesFormFamiliesAsTheFontsNameThem)
{
    TempDir dir;
    auto face = [](std::string const& family, std::string const& full, uint16_t mac_style) {
        return minimal_font(name_table({ { 3, 1, 1, utf16_be(family), 0x0409 }, { 3, 1, 4, utf16_be(full), 0x0409 } }), mac_style);
    };
    write(dir.path() / "CaladeaX-Regular.ttf", face("Caladea X", "Caladea X Regular", 0));
    write(dir.path() / "CaladeaX-Bold.ttf", face("Caladea X", "Caladea X Bold", 1));
    write(dir.path() / "DejaVuY-Oblique.ttf", face("DejaVu Y", "DejaVu Y Oblique", 2));
    write(dir.path() / "DejaVuY.ttf", face("DejaVu Y", "DejaVu Y", 0));
    write(dir.path() / "D050000L.otf", face("D050000L", "D050000L", 0));
    write(dir.path() / "nameless.ttf", windows_font("No Family Face"));
    auto index = SystemFontScan::build({ dir.path().string() });
    EXPECT_EQ(index.at("caladea x bold").family, "Caladea X");
    EXPECT_EQ(index.at("caladea x bold").style, FontStyle::Bold);
    EXPECT_EQ(index.at("dejavu y oblique").style, FontStyle::Italic);
    auto families = SystemFontScan::families(index);

    SystemFamily const& caladea = families.at("caladea x");
    EXPECT_EQ(caladea.name, "Caladea X");
    EXPECT_EQ(caladea.faces, (std::array<std::string, 4> { "caladea x regular", "caladea x bold", "", "" }));
    EXPECT_EQ(families.at("dejavu y").faces, (std::array<std::string, 4> { "dejavu y", "", "dejavu y oblique", "" }));
    EXPECT_EQ(families.at("d050000l").name, "D050000L");
    EXPECT_FALSE(families.contains("no family face"));
    // The built-in stand-ins are listed under the families they stand in for.
    EXPECT_EQ(families.at("calibri").name, "Calibri");
    EXPECT_EQ(families.at("calibri").faces, (std::array<std::string, 4> { "calibri", "calibri bold", "calibri italic", "calibri bold italic" }));
    EXPECT_EQ(families.at("times new roman").name, "Times New Roman");
    EXPECT_EQ(families.at("calibri light").faces[0], "calibri light");
    for (auto const& [lower, family] : families) {
        EXPECT_EQ(lower.find(" bold"), std::string::npos) << lower;
        EXPECT_EQ(lower.find(" italic"), std::string::npos) << lower;
    }
}

TEST(SystemFontScan, AFamilyGivesTheNearestFaceOfAStyle)
{
    struct Case {
        std::array<std::string, 4> faces;
        FontStyle style;
        std::optional<std::string_view> expected;
    };
    Case const cases[] = {
        { { "r", "b", "i", "bi" }, FontStyle::BoldItalic, "bi" },
        { { "r", "b", "i", "" }, FontStyle::BoldItalic, "b" },
        { { "r", "", "i", "" }, FontStyle::BoldItalic, "i" },
        { { "r", "", "", "" }, FontStyle::BoldItalic, "r" },
        { { "r", "", "i", "" }, FontStyle::Bold, "r" },
        { { "", "b", "", "" }, FontStyle::Regular, "b" },
        { { "", "", "i", "" }, FontStyle::Bold, "i" },
        { { "", "", "", "" }, FontStyle::Regular, std::nullopt },
    };
    for (auto const& c : cases) {
        SystemFamily const family { "F", c.faces };
        EXPECT_EQ(family.face(c.style), c.expected) << static_cast<int>(c.style);
    }
}
