#include "stdx/SortWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using quarvel::stdx::sort_words;

// Words sorted a byte at a time come out as a comparison sort puts them: random words, words
// that differ in one byte only, repeated words, short lists and the extremes.
TEST(SortWords, SortsAsAComparisonSortDoes)
{
    std::mt19937_64 random(7);
    struct Case {
        char const* what;
        std::vector<uint64_t> words;
    };
    std::vector<Case> cases;
    {
        std::vector<uint64_t> words(100'000);
        for (auto& word : words)
            word = random();
        cases.push_back({ "random", words });
    }
    {
        std::vector<uint64_t> words(5000);
        for (auto& word : words)
            word = 0x1234'5678'0000'0000ull | ((random() & 0xff) << 16);
        cases.push_back({ "one byte apart", words });
    }
    {
        std::vector<uint64_t> words;
        for (int i = 0; i < 3000; ++i)
            words.push_back(i % 7 == 0 ? UINT64_MAX : i % 5 == 0 ? 0 : random() % 50);
        cases.push_back({ "repeated and extreme", words });
    }
    cases.push_back({ "all alike", std::vector<uint64_t>(4096, 42) });
    cases.push_back({ "short", { 9, 3, UINT64_MAX, 0, 3 } });
    cases.push_back({ "empty", {} });
    for (auto& [what, words] : cases) {
        auto expected = words;
        std::sort(expected.begin(), expected.end());
        sort_words(words);
        EXPECT_EQ(words, expected) << what;
    }
}
