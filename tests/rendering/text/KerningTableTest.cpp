#include "rendering/text/KerningTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarvel::rendering;

namespace {

void put_u16(std::string& out, uint32_t value)
{
    out.push_back(char((value >> 8) & 0xff));
    out.push_back(char(value & 0xff));
}

struct Pair {
    uint16_t left;
    uint16_t right;
    int16_t value;
};

std::string format0_body(std::vector<Pair> const& pairs)
{
    std::string body;
    put_u16(body, uint16_t(pairs.size()));
    put_u16(body, 0);
    put_u16(body, 0);
    put_u16(body, 0);
    for (auto const& pair : pairs) {
        put_u16(body, pair.left);
        put_u16(body, pair.right);
        put_u16(body, uint16_t(pair.value));
    }
    return body;
}

// A Microsoft 'kern' table with one format 0 subtable per entry: coverage and pairs.
std::string microsoft_table(std::vector<std::pair<uint16_t, std::vector<Pair>>> const& subtables)
{
    std::string table;
    put_u16(table, 0);
    put_u16(table, uint16_t(subtables.size()));
    for (auto const& [coverage, pairs] : subtables) {
        std::string body = format0_body(pairs);
        put_u16(table, 0);
        put_u16(table, uint16_t(6 + body.size()));
        put_u16(table, coverage);
        table.append(body);
    }
    return table;
}

std::string apple_table(uint16_t coverage, std::vector<Pair> const& pairs)
{
    std::string table;
    put_u16(table, 1);
    put_u16(table, 0);
    put_u16(table, 0);
    put_u16(table, 1);
    std::string body = format0_body(pairs);
    uint32_t length = uint32_t(8 + body.size());
    put_u16(table, length >> 16);
    put_u16(table, length & 0xffff);
    put_u16(table, coverage);
    put_u16(table, 0);
    table.append(body);
    return table;
}

}

TEST(KerningTable, ReadsHorizontalFormatZeroPairs)
{
    auto kerning = KerningTable::parse(microsoft_table({ { 0x0001, { { 36, 55, -150 }, { 55, 36, -120 }, { 3, 4, 20 } } } }));
    EXPECT_EQ(kerning.pair_count(), 3u);
    EXPECT_EQ(kerning.value(36, 55), -150);
    EXPECT_EQ(kerning.value(55, 36), -120);
    EXPECT_EQ(kerning.value(3, 4), 20);
    EXPECT_EQ(kerning.value(4, 3), 0);
    EXPECT_FALSE(kerning.is_empty());
}

TEST(KerningTable, SkipsVerticalAndVariationSubtablesAndKeepsTheFirstValue)
{
    auto kerning = KerningTable::parse(microsoft_table({
        { 0x0000, { { 1, 2, -99 } } }, // vertical
        { 0x0001, { { 1, 2, -10 }, { 5, 6, 7 } } },
        { 0x0001, { { 1, 2, -20 }, { 8, 9, 3 } } },
        { 0x0201, { { 10, 11, 5 } } }, // format 2 is not read
    }));
    EXPECT_EQ(kerning.value(1, 2), -10);
    EXPECT_EQ(kerning.value(5, 6), 7);
    EXPECT_EQ(kerning.value(8, 9), 3);
    EXPECT_EQ(kerning.value(10, 11), 0);

    EXPECT_EQ(KerningTable::parse(apple_table(0x0000, { { 1, 2, -30 } })).value(1, 2), -30);
    EXPECT_TRUE(KerningTable::parse(apple_table(0x8000, { { 1, 2, -30 } })).is_empty()); // vertical
    EXPECT_TRUE(KerningTable::parse(apple_table(0x2000, { { 1, 2, -30 } })).is_empty()); // variation
}

TEST(KerningTable, SurvivesTruncatedAndOverflowingTables)
{
    std::vector<Pair> many;
    for (uint16_t i = 0; i < 11000; ++i)
        many.push_back({ i, uint16_t(i + 1), -1 });
    // 11000 pairs make a subtable longer than its 16-bit length can say.
    auto big = microsoft_table({ { 0x0001, many }, { 0x0001, { { 60000, 60001, 9 } } } });
    auto kerning = KerningTable::parse(big);
    EXPECT_EQ(kerning.value(10999, 11000), -1);
    EXPECT_EQ(kerning.value(60000, 60001), 9);

    auto table = microsoft_table({ { 0x0001, { { 1, 2, -10 }, { 3, 4, -5 } } } });
    for (size_t length = 0; length < table.size(); ++length)
        EXPECT_LE(KerningTable::parse(table.substr(0, length)).pair_count(), 2u);
    EXPECT_EQ(KerningTable::parse(table.substr(0, table.size() - 6)).value(1, 2), -10);
    EXPECT_EQ(KerningTable::parse(table.substr(0, table.size() - 6)).value(3, 4), 0);
}
