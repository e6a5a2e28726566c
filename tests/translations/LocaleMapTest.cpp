/*
 * Exercises LocaleMap through its public calls: inserting, replacing, looking up, growing and
 * listing pairs. The map hands back views of the caller's text, so the tests keep their strings
 * alive and in place for as long as the map uses them.
 */
#include "translations/LocaleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

using quarvel::translations::LocaleMap;

TEST(LocaleMap, StartsWith512SlotsAndRoomFor448)
{
    LocaleMap const map;
    EXPECT_EQ(map.slot_count(), 512u);
    // The room is seven eighths of the slots: 512 * 7 / 8 = 448.
    EXPECT_EQ(map.capacity(), 448u);
    EXPECT_EQ(map.size(), 0u);
}

TEST(LocaleMap, FindsWhatWasInsertedAndNothingElse)
{
    LocaleMap map;
    EXPECT_EQ(map.insert_text("menus.file", "Datei"), std::nullopt);
    EXPECT_EQ(map.insert_text("menus.file.open", "Öffnen..."), std::nullopt);

    struct Case {
        std::string_view key;
        std::optional<std::string_view> expected;
    };
    // Besides the two hits, the keys probe near misses: a parent path, a trailing dot, another
    // letter case and the empty key. Matching is exact, byte for byte.
    Case const cases[] = {
        { "menus.file", "Datei" },
        { "menus.file.open", "Öffnen..." },
        { "menus", std::nullopt },
        { "menus.file.", std::nullopt },
        { "Menus.file", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(map.get(c.key), c.expected) << c.key;
    EXPECT_EQ(map.size(), 2u);
}

TEST(LocaleMap, InsertingAKeyAgainHandsBackTheOldTextAndKeepsTheLast)
{
    LocaleMap map;
    EXPECT_EQ(map.insert_text("copy", "first"), std::nullopt);
    // Each insertion hands back the text it displaced, and the size stays at 1 because no pair is
    // added.
    EXPECT_EQ(map.insert_text("copy", "second"), std::optional<std::string_view>("first"));
    EXPECT_EQ(map.insert_text("copy", "third"), std::optional<std::string_view>("second"));
    EXPECT_EQ(map.get("copy"), std::optional<std::string_view>("third"));
    EXPECT_EQ(map.size(), 1u);
}

TEST(LocaleMap, HandsBackTheStoredTextWithoutACopy)
{
    static constexpr char text[] = "Einfügen";
    LocaleMap map;
    (void)map.insert_text("menus.edit.paste", text);
    auto found = map.get("menus.edit.paste");
    ASSERT_TRUE(found.has_value());
    // Comparing addresses rather than contents proves that the view points at the caller's array.
    EXPECT_EQ(found->data(), text);
}

TEST(LocaleMap, GrowsOnlyPastItsRoomAndKeepsEveryPair)
{
    // A deque leaves its elements where they are as it grows, so views of earlier keys stay valid.
    // It is declared before the map and therefore outlives it.
    std::deque<std::string> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back("key." + std::to_string(i));

    LocaleMap map;
    // Exactly 448 pairs fill the room, and the map must still have its first 512 slots.
    for (std::size_t i = 0; i < 448; ++i)
        (void)map.insert_text(keys[i], keys[i]);
    EXPECT_EQ(map.slot_count(), 512u);

    // The remaining 552 pairs force growth, after which each earlier key must still be found.
    for (std::size_t i = 448; i < keys.size(); ++i)
        (void)map.insert_text(keys[i], keys[i]);
    EXPECT_EQ(map.size(), keys.size());
    EXPECT_GT(map.slot_count(), 512u);
    EXPECT_LE(map.size(), map.capacity());
    for (auto const& key : keys)
        EXPECT_EQ(map.get(key), std::optional<std::string_view>(key)) << key;
}

TEST(LocaleMap, PairsListsEveryPairOnce)
{
    LocaleMap map;
    (void)map.insert_text("b", "2");
    (void)map.insert_text("a", "1");
    (void)map.insert_text("c", "3");
    (void)map.insert_text("a", "one");
    auto pairs = map.pairs();
    // The order of the listing is not part of the contract, so it is sorted before comparing.
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::pair<std::string_view, std::string_view>> const expected {
        { "a", "one" }, { "b", "2" }, { "c", "3" }
    };
    EXPECT_EQ(pairs, expected);
}
