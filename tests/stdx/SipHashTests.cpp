/*
 * Checks SipHash-1-3 and SipHash-2-4 against fixed values, then checks the other ways of hashing
 * against the one-shot siphash13: length-prefixed, in pieces through SipHasher, and with other
 * keys. The last test covers hex_u64, which writes a 64-bit value as text. counting_bytes supplies
 * inputs of a chosen length.
 */
#include "stdx/Hex.h"
#include "stdx/SipHash.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel::stdx;

namespace {

// Byte i has the value i, so a length of 3 gives 00 01 02 and a swapped or skipped byte changes
// the hash.
std::string counting_bytes(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

}

// Reference values from CPython's own SipHash-1-3 (hash() of bytes with PYTHONHASHSEED=0, keys 0).
TEST(SipHash, OneThreeMatchesReferenceValues)
{
    struct Case {
        std::string data;
        uint64_t expected;
    };
    // SipHash takes its input in words of 8 bytes, so the lengths 7, 8, 9 and 15, 16, 17 fall just
    // before, on and after a word's end.
    Case const cases[] = {
        { "", 0xd1fba762150c532cull },
        { "abc", 0xc03bc3a0042630f2ull },
        { "The quick brown fox jumps over the lazy dog", 0x8df676d3d00c451eull },
        { counting_bytes(1), 0x68a914128e01e473ull },
        { counting_bytes(2), 0x010bac45c41e3669ull },
        { counting_bytes(3), 0x4d4c9a4a8ef6e0adull },
        { counting_bytes(7), 0x2f098ab0c751325aull },
        { counting_bytes(8), 0xead411e67ebe2eeaull },
        { counting_bytes(9), 0x75927f9d95124362ull },
        { counting_bytes(15), 0xf30eb725bb91c9eaull },
        { counting_bytes(16), 0x8972188433a5c5b7ull },
        { counting_bytes(17), 0x4883c49a2c009c1dull },
        { counting_bytes(31), 0x169739443111d49bull },
        { counting_bytes(64), 0x75e05fd5bbc870c6ull },
    };
    for (auto const& c : cases)
        EXPECT_EQ(siphash13(c.data), c.expected) << "length " << c.data.size();
}

// The vectors of the SipHash paper: key 00..0f.
TEST(SipHash, TwoFourMatchesPaperVectorsWithKey)
{
    // The key bytes 00 to 0f are read as two little-endian words, so byte 00 is the lowest of k0
    // and 08 the lowest of k1.
    uint64_t const k0 = 0x0706050403020100ull;
    uint64_t const k1 = 0x0f0e0d0c0b0a0908ull;
    EXPECT_EQ(siphash24("", k0, k1), 0x726fdb47dd0e0e31ull);
    EXPECT_EQ(siphash24(counting_bytes(15), k0, k1), 0xa129ca6149be45e5ull);
}

TEST(SipHash, LengthPrefixedHashesLengthThenBytes)
{
    EXPECT_EQ(siphash13_length_prefixed("abc"), 0x4aa3e4b34416e6c9ull);
    EXPECT_EQ(siphash13_length_prefixed(""), 0xbd60acb658c79e45ull);
    // The prefix is the length as 8 little-endian bytes: 03 and seven zeros, then the 3 bytes of
    // the text, 11 in all. The count must be given, as the zeros would otherwise end the literal.
    EXPECT_EQ(siphash13_length_prefixed("abc"), siphash13(std::string("\x03\0\0\0\0\0\0\0abc", 11)));
}

TEST(SipHash, IncrementalUpdatesEqualOneShot)
{
    std::string const data = counting_bytes(40);
    uint64_t const expected = siphash13(data);
    for (size_t first = 0; first <= data.size(); ++first) {
        // Cuts the 40 bytes into three pieces: first = 5 and second = 11 give 5, 6 and 29 bytes.
        // Where the cuts meet each other or an end, a piece is empty and must change nothing.
        for (size_t second = first; second <= data.size(); second += 3) {
            SipHasher hasher;
            hasher.update(std::string_view(data).substr(0, first));
            hasher.update(std::string_view(data).substr(first, second - first));
            hasher.update(std::string_view(data).substr(second));
            EXPECT_EQ(hasher.finish(), expected) << first << ", " << second;
        }
    }
}

TEST(SipHash, FinishLeavesHasherUsable)
{
    SipHasher hasher;
    hasher.update("ab");
    EXPECT_EQ(hasher.finish(), siphash13("ab"));
    // Goes on from "ab", so finish() may neither reset the hasher nor leave its closing steps in
    // the state.
    hasher.update("c");
    EXPECT_EQ(hasher.finish(), siphash13("abc"));
}

TEST(SipHash, KeysChangeTheHash)
{
    EXPECT_NE(siphash13("abc", 1, 0), siphash13("abc"));
    EXPECT_NE(siphash13("abc", 0, 1), siphash13("abc"));
    // The same two numbers in the other order must differ too, so the keys cannot be
    // interchangeable.
    EXPECT_NE(siphash13("abc", 1, 0), siphash13("abc", 0, 1));
}

TEST(Hex, WritesSixteenLowerCaseDigits)
{
    struct Case {
        uint64_t value;
        char const* expected;
    };
    // Small values are padded with zeros on the left to the full 16 digits.
    Case const cases[] = {
        { 0, "0000000000000000" },
        { 0xabc, "0000000000000abc" },
        { 0x4aa3e4b34416e6c9ull, "4aa3e4b34416e6c9" },
        { 0xbd60acb658c79e45ull, "bd60acb658c79e45" },
        { UINT64_MAX, "ffffffffffffffff" },
        { 0x0123456789abcdefull, "0123456789abcdef" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(hex_u64(c.value), c.expected);
}
