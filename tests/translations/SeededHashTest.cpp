/*
 * Checks SeededHash against fixed SipHash-1-3 results for given seeds, and checks that
 * default-constructed instances hash differently from each other.
 */
#include "translations/SeededHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using quarvel::translations::SeededHash;

TEST(SeededHash, MatchesSipHash13Vectors)
{
    struct Case {
        std::string_view message;
        std::uint64_t expected;
    };
    Case const cases[] = {
        { "", 0xd1fba762150c532cULL },
        { "siphash", 0x8264ceeccb16bcbeULL },
        { "digest-sip_hash", 0xce31007e34130c0aULL },
    };
    SeededHash const zero_key(0, 0);
    for (auto const& c : cases)
        EXPECT_EQ(zero_key(c.message), c.expected) << c.message;
}

TEST(SeededHash, RandomSeedsGiveDifferentHashes)
{
    SeededHash const first;
    SeededHash const second;
    // Counting over four keys lets single keys collide by chance; the test fails only when both
    // instances agree on all four.
    int differing = 0;
    for (std::string_view key : { "OK", "menus.file", "tools.settings.language", "top" })
        differing += first(key) != second(key) ? 1 : 0;
    EXPECT_GT(differing, 0);
}
