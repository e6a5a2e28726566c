/*
 * Builds list tables byte by byte and checks what read_lists and read_list_overrides make of them.
 * list_data puts the list records and then the levels in one buffer, so a test passes the records
 * as an FcLcb and the end of the level data as a separate offset. Counts and bounds that do not
 * fit must give empty results.
 */
#include "DocBuilder.h"
#include "doc/Lists.h"

#include <gtest/gtest.h>

using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

// The paragraph and run members hold modifier bytes. In the text, a unit such as 0 or 1 stands for
// the number of that level, counted from 0.
struct Level {
    int32_t start { 1 };
    uint8_t format { 0 };
    uint8_t justification { 0 };
    Bytes paragraph;
    Bytes run;
    std::u16string text;
};

// List data: the count, the list records, then each list's levels.
Bytes list_data(std::vector<std::pair<bool, int32_t>> const& lists, std::vector<Level> const& levels)
{
    Bytes out;
    append16(out, static_cast<uint16_t>(lists.size()));
    for (auto [simple, lsid] : lists) {
        size_t at = out.size();
        out.resize(at + 28, 0);
        put32(out, at, static_cast<uint32_t>(lsid));
        for (size_t i = 0; i < 9; ++i)
            put16(out, at + 8 + 2 * i, static_cast<uint16_t>(i == 0 ? 3 : 4095));
        out[at + 26] = simple ? 1 : 0;
    }
    // Levels carry no list id: the reader deals them out in list order, one to a simple list, so
    // the caller must pass them in that order.
    for (auto const& level : levels) {
        size_t at = out.size();
        out.resize(at + 28, 0);
        put32(out, at, static_cast<uint32_t>(level.start));
        out[at + 4] = level.format;
        out[at + 5] = level.justification;
        // The run size stands before the paragraph size, but the paragraph bytes come first. Each
        // size is one byte, so neither part may pass 255 bytes.
        out[at + 24] = static_cast<uint8_t>(level.run.size());
        out[at + 25] = static_cast<uint8_t>(level.paragraph.size());
        out.insert(out.end(), level.paragraph.begin(), level.paragraph.end());
        out.insert(out.end(), level.run.begin(), level.run.end());
        append16(out, static_cast<uint16_t>(level.text.size()));
        Bytes units = utf16(level.text);
        out.insert(out.end(), units.begin(), units.end());
    }
    return out;
}

}

TEST(Lists, DefinitionsAndTheirLevels)
{
    // The explicit length 4 keeps the text from ending at its leading zero unit. The indent bytes
    // D0 02 read as 0x02D0, 720; 98 FE is -360, a hanging indent.
    Level numbered { 3, 4, 2, sprms({ { 0x840F, { 0xD0, 0x02 } }, { 0x8411, { 0x98, 0xFE } }, { 0x840E, { 0x10, 0x01 } } }), sprms({ { 0x085C, { 1 } } }), std::u16string(u"\x00.\x01)", 4) };
    Level bullet { 1, 23, 0, {}, {}, u"\xF0B7" };
    Level surrogates { 1, 0, 0, {}, {}, u"\xD83D\xDE00" };
    Bytes data = list_data({ { true, 11 }, { false, -5 } }, { numbered, bullet, surrogates, bullet, bullet });
    auto lists = read_lists(data, FcLcb { 0, 2 + 2 * 28 }, static_cast<uint32_t>(data.size()), 0);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[0].simple);
    EXPECT_EQ(lists[0].lsid, 11);
    EXPECT_EQ(lists[1].lsid, -5);
    EXPECT_EQ(lists[0].paragraph_styles[0], 3);
    ASSERT_EQ(lists[0].levels.size(), 1u);
    ListLevelSlot const& level = lists[0].levels[0];
    EXPECT_EQ(level.start, 3);
    EXPECT_EQ(level.number_format, 4);
    EXPECT_EQ(level.justification, 2);
    EXPECT_EQ(level.level_text, "%1.%2)");
    EXPECT_TRUE(level.paragraph.has_left);
    EXPECT_EQ(level.paragraph.left, 720);
    EXPECT_EQ(level.paragraph.first_line_kind, FirstLine::Hanging);
    // Bold for complex scripts only makes the label bold.
    EXPECT_EQ(level.run.bold, Toggle::Bare);
    // The data ends after four levels of the second list: it keeps them.
    ASSERT_EQ(lists[1].levels.size(), 4u);
    EXPECT_EQ(lists[1].levels[0].level_text, "\xEF\x82\xB7");
    // Each unit of the surrogate pair gives its own question mark.
    EXPECT_EQ(lists[1].levels[1].level_text, "??");

    // The data runs to lcbPlfLst when the overrides do not follow: no room for levels.
    auto cut = read_lists(data, FcLcb { 0, 2 + 2 * 28 }, 0, 0);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_TRUE(cut[0].levels.empty());
    // Lists the data cannot hold, no count, a table outside the stream.
    EXPECT_TRUE(read_lists(data, FcLcb { 0, 2 + 28 }, 30, 0).empty());
    Bytes none = data;
    put16(none, 0, 0);
    EXPECT_TRUE(read_lists(none, FcLcb { 0, 58 }, static_cast<uint32_t>(data.size()), 0).empty());
    EXPECT_TRUE(read_lists(data, FcLcb { 0, 58 }, static_cast<uint32_t>(data.size()) + 1, 0).empty());
}

TEST(Lists, OverridesAndTheirCount)
{
    // An entry takes 16 bytes, the lsid and 12 zeros, so three entries make 4 + 3 * 16 = 52 bytes.
    auto table = [](int32_t count, size_t entries) {
        Bytes out;
        append32(out, static_cast<uint32_t>(count));
        for (size_t i = 0; i < entries; ++i) {
            append32(out, static_cast<uint32_t>(100 + i));
            out.resize(out.size() + 12, 0);
        }
        return out;
    };
    struct Case {
        char const* name;
        Bytes bytes;
        std::vector<int32_t> expected;
    };
    // Cut to 40 bytes, the table still holds two whole entries, yet none is returned: a count that
    // does not fit voids the table. 0x10000001 * 16 wraps to 16 in 32 bits, which would seem to
    // fit.
    std::vector<Case> const cases = {
        { "three", table(3, 3), { 100, 101, 102 } },
        { "three claimed, 40 bytes", [&] { Bytes b = table(3, 3); b.resize(40); return b; }(), {} },
        { "zero", table(0, 3), {} },
        { "negative: no count", table(-1, 3), {} },
        { "a count whose size wraps in 32 bits", table(0x10000001, 3), {} },
        { "the largest count", table(INT32_MAX, 3), {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_list_overrides(c.bytes, FcLcb { 0, static_cast<uint32_t>(c.bytes.size()) }), c.expected) << c.name;
    Bytes three = table(3, 3);
    // From offset 1 the 52 bytes end one past the buffer; a length of 3 cannot hold the four-byte
    // count.
    EXPECT_TRUE(read_list_overrides(three, FcLcb { 1, static_cast<uint32_t>(three.size()) }).empty());
    EXPECT_TRUE(read_list_overrides(three, FcLcb { 0, 3 }).empty());
}
