#include "rendering/fonts/SfntBuilder.h"
#include "rendering/fonts/MacRoman.h"
#include "rendering/fonts/NameTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string prefixed(std::string_view prefix, std::string const& text)
{
    std::string out;
    out.reserve(prefix.size() + text.size());
    out.append(prefix);
    out.append(text);
    return out;
}

}

TEST(NameTable, DecodesFullNamesByPlatformAndEncoding)
{
    std::string const arial_bold = utf16_be("Arial Bold");
    std::string const arial = utf16_be("Arial");
    std::string const wingdings = utf16_be("Wingdings");
    std::string const calibri = utf16_be("Calibri");
    std::string const mac_be = prefixed("\xFE\xFF", utf16_be("Arial"));
    std::string const mac_le = prefixed("\xFF\xFE", utf16_le("Arial"));
    struct Case {
        char const* what;
        uint16_t platform;
        uint16_t encoding;
        uint16_t name_id;
        std::string_view bytes;
        char const* expected; // nothing read when null
    };
    Case const cases[] = {
        { "unicode platform", 0, 3, 4, arial_bold, "Arial Bold" },
        { "unicode platform, other encoding", 0, 6, 4, arial, "Arial" },
        { "windows symbol encoding", 3, 0, 4, wingdings, "Wingdings" },
        { "windows unicode BMP", 3, 1, 4, calibri, "Calibri" },
        { "windows encoding 10 is not read", 3, 10, 4, calibri, nullptr },
        { "windows big5 is not read", 3, 3, 4, calibri, nullptr },
        { "iso platform is not read", 2, 1, 4, "Calibri", nullptr },
        { "custom platform is not read", 4, 0, 4, "Calibri", nullptr },
        { "mac roman", 1, 0, 4, "Caf\x8E \xA5", "Café •" },
        { "mac, other encoding still mac roman", 1, 1, 4, "Arial", "Arial" },
        { "mac utf-8 mark", 1, 0, 4, "\xEF\xBB\xBF" "Caf\xC3\xA9", "Café" },
        { "mac utf-16 big-endian mark", 1, 0, 4, mac_be, "Arial" },
        { "mac utf-16 little-endian mark", 1, 0, 4, mac_le, "Arial" },
        { "odd utf-16 length", 3, 1, 4, std::string_view("\0A\0", 3), nullptr },
        { "unpaired surrogate", 3, 1, 4, std::string_view("\xD8\x00\x00" "A", 4), nullptr },
        { "surrogate pair", 3, 1, 4, std::string_view("\xD8\x3D\xDE\x00", 4), "\xF0\x9F\x98\x80" },
        { "empty name", 3, 1, 4, "", nullptr },
        { "family name id 1 is not used", 3, 1, 1, arial, nullptr },
    };
    for (auto const& c : cases) {
        auto names = NameTable::full_names(name_table({ NameRecord { c.platform, c.encoding, c.name_id, std::string(c.bytes) } }));
        std::vector<std::string> expected;
        if (c.expected)
            expected.push_back(c.expected);
        EXPECT_EQ(names, expected) << c.what;
    }
}

TEST(NameTable, FamilyNameAsTheFontSpellsIt)
{
    struct Case {
        char const* what;
        std::vector<NameRecord> records;
        std::optional<std::string> expected;
    };
    Case const cases[] = {
        { "windows US English", { { 3, 1, 1, utf16_be("Liberation Serif"), 0x0409 } }, "Liberation Serif" },
        { "windows US English before another language", { { 3, 1, 1, utf16_be("Arial Deutsch"), 0x0407 }, { 3, 1, 1, utf16_be("Arial"), 0x0409 } }, "Arial" },
        { "windows US English before Macintosh", { { 1, 0, 1, "Mac Name" }, { 3, 1, 1, utf16_be("D050000L"), 0x0409 } }, "D050000L" },
        { "Macintosh English before other languages", { { 3, 1, 1, utf16_be("Name Fr"), 0x040C }, { 1, 0, 1, "Name" } }, "Name" },
        { "any that decodes", { { 3, 1, 1, utf16_be("Only One"), 0x0411 } }, "Only One" },
        { "an undecodable record is passed over", { { 3, 1, 1, std::string("\0A\0", 3), 0x0409 }, { 1, 0, 1, "Fallback" } }, "Fallback" },
        { "full names are no family", { { 3, 1, 4, utf16_be("Arial Bold"), 0x0409 } }, std::nullopt },
        { "empty", { { 3, 1, 1, "", 0x0409 } }, std::nullopt },
        { "no records", {}, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(NameTable::family_name(name_table(c.records)), c.expected) << c.what;
    EXPECT_EQ(NameTable::family_name(""), std::nullopt);
    EXPECT_EQ(NameTable::family_name(std::string("\0\0\0\x09\0\x06", 6)), std::nullopt) << "records past the table's end";
}

TEST(NameTable, KeepsRecordOrderAndStopsAtTheFirstUnreadableRecord)
{
    auto table = name_table({
        { 3, 1, 4, utf16_be("First") },
        { 1, 0, 4, "Second" },
        { 5, 0, 4, "Stop" },
        { 3, 1, 4, utf16_be("Never") },
    });
    EXPECT_EQ(NameTable::full_names(table), (std::vector<std::string> { "First", "Second" }));

    // A string that runs past the storage ends the walk too.
    auto cut = name_table({ { 3, 1, 4, utf16_be("One") }, { 3, 1, 4, utf16_be("Two") } });
    cut.resize(cut.size() - 2);
    EXPECT_EQ(NameTable::full_names(cut), (std::vector<std::string> { "One" }));

    EXPECT_TRUE(NameTable::full_names("").empty());
    EXPECT_TRUE(NameTable::full_names(std::string("\0\0\0\x09\0\0", 6)).empty());
}

TEST(MacRoman, DecodesEveryHighByte)
{
    EXPECT_EQ(decode_mac_roman("ABC xyz"), "ABC xyz");
    EXPECT_EQ(decode_mac_roman("\x80\x8E\xA5\xCA\xD0\xDB\xF0\xFF"), "Ä" "é" "•" "\xC2\xA0" "–" "€" "\xEF\xA3\xBF" "ˇ");
}
