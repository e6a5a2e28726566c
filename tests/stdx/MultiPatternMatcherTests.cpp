#include "stdx/MultiPatternMatcher.h"

#include <gtest/gtest.h>

#include <random>

using quarvel::stdx::MultiPatternMatcher;
using Match = MultiPatternMatcher::Match;

namespace {

// At each place from the left, the longest pattern starting there; then on after it.
std::vector<Match> brute_force(std::vector<std::string> const& patterns, std::string_view text)
{
    std::vector<Match> matches;
    size_t at = 0;
    while (at < text.size()) {
        std::optional<Match> best;
        for (size_t start = at; start < text.size() && !best; ++start) {
            for (uint32_t i = 0; i < patterns.size(); ++i) {
                auto const& pattern = patterns[i];
                if (pattern.empty() || text.substr(start, pattern.size()) != pattern)
                    continue;
                if (!best || start + pattern.size() > best->end)
                    best = Match { start, start + pattern.size(), i };
            }
        }
        if (!best)
            break;
        matches.push_back(*best);
        at = best->end;
    }
    return matches;
}

// Words of 1 to `max_length` letters of a small alphabet, from a seeded generator.
struct RandomWords {
    std::vector<std::string> alphabet;
    std::mt19937_64 random;

    RandomWords(std::vector<std::string> letters, uint64_t seed)
        : alphabet(std::move(letters))
        , random(seed)
    {
    }

    std::string operator()(size_t max_length)
    {
        std::string text;
        size_t length = 1 + random() % max_length;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    }
};

std::vector<Match> matches_of(std::vector<std::string> const& patterns, std::string_view text, size_t dense_transitions = MultiPatternMatcher::default_dense_transitions)
{
    auto matcher = MultiPatternMatcher::build(patterns, size_t(1) << 24, dense_transitions);
    EXPECT_FALSE(matcher.is_error());
    return matcher->find_all(text);
}

}

TEST(MultiPatternMatcher, LeftmostThenLongest)
{
    struct Case {
        std::vector<std::string> patterns;
        char const* text;
        std::vector<Match> expected;
    };
    Case const cases[] = {
        { { "Agreement", "Agree" }, "the Agreement", { { 4, 13, 0 } } },
        { { "bcd", "abc" }, "abcd", { { 0, 3, 1 } } },
        { { "a", "ab", "abc" }, "abcab", { { 0, 3, 2 }, { 3, 5, 1 } } },
        { { "Agreement" }, "agreement AGREEMENT", {} },
        { { "", "x" }, "xx", { { 0, 1, 1 }, { 1, 2, 1 } } },
        { { "aa" }, "aaaaa", { { 0, 2, 0 }, { 2, 4, 0 } } },
        { { "abcd", "bc" }, "abcx", { { 1, 3, 1 } } },
        { { "Lender", "Lenders", "Lender" }, "Lenders, Lender", { { 0, 7, 1 }, { 9, 15, 0 } } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(matches_of(c.patterns, c.text), c.expected) << c.text;
    EXPECT_TRUE(matches_of({}, "anything").empty());
}

TEST(MultiPatternMatcher, AgreesWithABruteForceSearchOnRandomInput)
{
    // Short alphabets make patterns that are prefixes and suffixes of one another; Cyrillic
    // letters take two bytes each.
    RandomWords word({ "a", "b", "c", "\xD0\xB0", "\xD0\xB1", " " }, 20261217);
    auto& random = word.random;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> patterns;
        size_t count = 1 + random() % 12;
        for (size_t i = 0; i < count; ++i)
            patterns.push_back(word(5));
        // Prefixes of earlier patterns.
        if (patterns[0].size() > 1)
            patterns.push_back(patterns[0].substr(0, patterns[0].size() - 1));
        std::string const text = word(200);
        auto const expected = brute_force(patterns, text);
        ASSERT_EQ(matches_of(patterns, text), expected) << "round " << round;
        // Only the start state with a full row, or a few: every other state falls back along
        // its failure links.
        ASSERT_EQ(matches_of(patterns, text, 0), expected) << "round " << round;
        ASSERT_EQ(matches_of(patterns, text, 40), expected) << "round " << round;
    }
}

TEST(MultiPatternMatcher, AgreesWithABruteForceSearchOnTextsDenseWithMatches)
{
    // Texts made of the patterns and pieces of them, so that matches follow each other closely,
    // overlap and run on into longer candidates, as defined terms do in a contract.
    RandomWords word({ "a", "b", "\xD0\xB0", " " }, 7);
    auto& random = word.random;
    std::vector<Match> reused;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> patterns;
        size_t count = 1 + random() % 30;
        for (size_t i = 0; i < count; ++i)
            patterns.push_back(word(8));
        std::string text;
        while (text.size() < 1500) {
            auto const& pattern = patterns[random() % patterns.size()];
            text += random() % 3 == 0 ? pattern.substr(random() % pattern.size()) : pattern;
            if (random() % 4 == 0)
                text += word(3);
        }
        auto const expected = brute_force(patterns, text);
        for (size_t dense_transitions : { MultiPatternMatcher::default_dense_transitions, size_t(0), size_t(40) }) {
            auto matcher = MultiPatternMatcher::build(patterns, size_t(1) << 24, dense_transitions);
            ASSERT_FALSE(matcher.is_error());
            // The list kept from the round before is emptied, not added to.
            matcher->find_all(text, reused);
            ASSERT_EQ(reused, expected) << "round " << round << ", dense transitions " << dense_transitions;
        }
    }
}

TEST(MultiPatternMatcher, AgreesWithABruteForceSearchOnAnyBytes)
{
    // Pieces of UTF-8 that share bytes: two-byte letters with the same lead or the same
    // continuation byte, a three-byte dash, a no-break space, and lead and continuation bytes on
    // their own, so that patterns and texts also start, end or break off inside a character.
    // Patterns that start with a continuation byte or end with a lead byte are searched byte by
    // byte, the others a two-byte character at a step: both must find what the brute force does.
    std::vector<std::string> const pieces = { "a", " ", "\xD0\xB0", "\xD0\xB1", "\xD1\x80", "\xD1\xB0", "\xC2\xA0", "\xE2\x80\x93", "\xD0", "\xB0", "\x80", "\xDF", "\xFF" };
    RandomWords word(pieces, 424242);
    auto& random = word.random;
    std::vector<Match> reused;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> patterns;
        size_t const count = 1 + random() % 16;
        for (size_t i = 0; i < count; ++i)
            patterns.push_back(word(6));
        // Prefixes and suffixes of a pattern, cut at any byte.
        std::string const first = patterns[0];
        if (first.size() > 1) {
            patterns.push_back(first.substr(0, 1 + random() % (first.size() - 1)));
            patterns.push_back(first.substr(1 + random() % (first.size() - 1)));
        }
        // Mostly whole characters, so that both ways of reading are taken.
        if (round % 2 == 0) {
            std::erase_if(patterns, [](std::string const& pattern) {
                auto const front = static_cast<unsigned char>(pattern.front());
                auto const back = static_cast<unsigned char>(pattern.back());
                return (front & 0xC0) == 0x80 || (back >= 0xC2 && back <= 0xDF);
            });
        }
        std::string text;
        while (text.size() < 600) {
            auto const& pattern = patterns.empty() ? first : patterns[random() % patterns.size()];
            text += random() % 3 == 0 ? word(4) : pattern;
        }
        auto const expected = brute_force(patterns, text);
        for (size_t dense_transitions : { MultiPatternMatcher::default_dense_transitions, size_t(0), size_t(40) }) {
            auto matcher = MultiPatternMatcher::build(patterns, size_t(1) << 24, dense_transitions);
            ASSERT_FALSE(matcher.is_error());
            matcher->find_all(text, reused);
            ASSERT_EQ(reused, expected) << "round " << round << ", dense transitions " << dense_transitions;
            // Cut anywhere, even inside a character: a text's end is no reason to miss or invent a match.
            size_t const cut = random() % text.size();
            ASSERT_EQ(matcher->find_all(std::string_view(text).substr(0, cut)), brute_force(patterns, text.substr(0, cut))) << "round " << round << ", cut " << cut;
        }
    }
}

TEST(MultiPatternMatcher, ManyDistinctCharacters)
{
    // Every two-byte character, more than a class byte can tell apart, each a pattern of its own
    // and pairs of them.
    std::vector<std::string> patterns;
    std::string text;
    for (uint32_t code = 0x80; code < 0x800; ++code) {
        std::string const character { static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)) };
        patterns.push_back(code % 3 == 0 ? character + character : character);
        text += character;
        if (code % 7 == 0)
            text += character + "x";
    }
    auto const expected = brute_force(patterns, text);
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(matches_of(patterns, text), expected);
}

TEST(MultiPatternMatcher, RefusesPastItsLimit)
{
    std::vector<std::string> patterns = { "abcdefgh", "ijklmnop" };
    EXPECT_TRUE(MultiPatternMatcher::build(patterns, 10).is_error());
    EXPECT_FALSE(MultiPatternMatcher::build(patterns, 1000).is_error());
}
