/*
 * Checks the UTF-8 helpers: validation, decoding, encoding, counting and finding code points,
 * removing ranges, repair, and conversion from UTF-16. One table of well-formed and ill-formed
 * texts drives both the validator and the decoder, so the two are held to the same rules. Other
 * tests place texts against unreadable memory, or work out the expected counts and offsets a byte
 * at a time.
 */
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace quarvel::stdx;

namespace {

// The text is a std::string so that a row can hold zero bytes when it gives its length.
struct ValidityCase {
    std::string text;
    bool valid;
};

// The rows sit on both sides of each limit: after E0 the second byte starts at A0, after ED it
// ends at 9F, after F0 it starts at 90 and after F4 it ends at 8F. A literal is split after a hex
// escape where the next letter would be read as another hex digit, as in `\x80" "abc`. A row added
// here is also run through decode_utf8 below.
ValidityCase const validity_cases[] = {
    { "", true },
    { "plain ascii text that is longer than eight bytes", true },
    { std::string("\0nul\0", 5), true },
    { "h\xc3\xa9llo", true },
    { "\xc2\x80", true },                  // U+0080, smallest two-byte form
    { "\xdf\xbf", true },                  // U+07FF
    { "\xe0\xa0\x80", true },              // U+0800
    { "\xed\x9f\xbf", true },              // U+D7FF
    { "\xee\x80\x80", true },              // U+E000
    { "\xef\xbf\xbd", true },              // U+FFFD
    { "\xf0\x90\x80\x80", true },          // U+10000
    { "\xf4\x8f\xbf\xbf", true },          // U+10FFFF
    { "12345678\xf0\x9f\x98\x80" "abc", true },
    { "\x80", false },                     // lone continuation
    { "abcdefgh\xbf", false },             // lone continuation after an ASCII block
    { "\xc0\xaf", false },                 // overlong "/"
    { "\xc1\xbf", false },                 // overlong
    { "\xe0\x9f\xbf", false },             // overlong U+07FF
    { "\xf0\x8f\xbf\xbf", false },         // overlong U+FFFF
    { "\xed\xa0\x80", false },             // surrogate U+D800
    { "\xed\xbf\xbf", false },             // surrogate U+DFFF
    { "\xf4\x90\x80\x80", false },         // U+110000
    { "\xf5\x80\x80\x80", false },
    { "\xff", false },
    { "\xc3", false },                     // truncated at the end
    { "\xe2\x82", false },
    { "\xf0\x9f\x98", false },
    { "\xc3x", false },                    // continuation missing
    { "\xe2\x28\xa1", false },
    { "abcdefghijklmno\xe2\x82", false },  // truncated after ASCII blocks
};

}

TEST(Utf8, ValidatesStrictly)
{
    for (auto const& c : validity_cases)
        EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, ReadsNoByteAfterTheText)
{
    // The text sits at every length and start alignment, followed by a byte that is no UTF-8.
    alignas(16) char buffer[128 + 16];
    for (size_t start = 0; start < 16; ++start) {
        for (size_t length = 0; length <= 96; ++length) {
            // Refilled each time to wipe out the 0x80 of the round before, which would now lie
            // inside the longer text.
            std::memset(buffer, 'a', sizeof buffer);
            // A lone continuation byte makes any text that includes it invalid, so a validator
            // that looks one byte too far answers false. The highest index is 15 + 96 = 111,
            // inside the 144 bytes.
            buffer[start + length] = static_cast<char>(0x80);
            EXPECT_TRUE(is_valid_utf8(std::string_view(buffer + start, length))) << "start " << start << ", length " << length;
        }
    }

    // The text ends where readable memory ends: a read past it faults.
    auto const page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<char*>(mapped);
    // The second page loses all access, so the byte at bytes + page is the first that cannot be
    // read.
    ASSERT_EQ(::mprotect(bytes + page, page, PROT_NONE), 0);
    std::memset(bytes, 'a', page);
    for (size_t length = 0; length <= 96; ++length) {
        EXPECT_TRUE(is_valid_utf8(std::string_view(bytes + page - length, length))) << length;
        if (length >= 2) {
            // Ends the text with a whole two-byte character (C3 A9), so a sequence is checked
            // right up against the unreadable page.
            bytes[page - 2] = static_cast<char>(0xc3);
            bytes[page - 1] = static_cast<char>(0xa9);
            EXPECT_TRUE(is_valid_utf8(std::string_view(bytes + page - length, length))) << length;
            // Now C3 is followed by an `a` where a continuation byte must stand, so the same text
            // has to be refused.
            bytes[page - 1] = 'a';
            EXPECT_FALSE(is_valid_utf8(std::string_view(bytes + page - length, length))) << length;
            // Both bytes are `a` again, as the plain check of the next length expects.
            bytes[page - 2] = 'a';
        }
    }
    ::munmap(mapped, 2 * page);
}

TEST(Utf8, DecodeAgreesWithValidity)
{
    for (auto const& c : validity_cases) {
        bool valid = true;
        size_t offset = 0;
        // Steps from character to character by the decoded length; a text is valid if this reaches
        // its end without a failed decode. The empty text never enters the loop and so counts as
        // valid.
        while (offset < c.text.size()) {
            auto decoded = decode_utf8(c.text, offset);
            if (!decoded) {
                valid = false;
                break;
            }
            offset += decoded->length;
        }
        EXPECT_EQ(valid, c.valid) << testing::PrintToString(c.text);
    }
}

TEST(Utf8, DecodesCodePoints)
{
    struct Case {
        std::string text;
        // Offset and length count bytes, not characters: in the second row é starts at byte 1 and
        // takes 2.
        size_t offset;
        char32_t code_point;
        size_t length;
    };
    Case const cases[] = {
        { "A", 0, U'A', 1 },
        { "h\xc3\xa9", 1, U'\u00e9', 2 },
        { "\xe2\x82\xac", 0, U'\u20ac', 3 },
        { "x\xf0\x9f\x98\x80", 1, U'\U0001F600', 4 },
        { "\xf4\x8f\xbf\xbf", 0, U'\U0010FFFF', 4 },
        { std::string("\0", 1), 0, U'\0', 1 },
    };
    for (auto const& c : cases) {
        auto decoded = decode_utf8(c.text, c.offset);
        ASSERT_TRUE(decoded.has_value()) << testing::PrintToString(c.text);
        EXPECT_EQ(*decoded, (DecodedCodePoint { c.code_point, c.length })) << testing::PrintToString(c.text);
    }
    // An offset at the end of the text or past it gives no value, so a caller may ask without
    // checking the bounds first.
    EXPECT_FALSE(decode_utf8("abc", 3).has_value());
    EXPECT_FALSE(decode_utf8("abc", 10).has_value());
    EXPECT_FALSE(decode_utf8("h\xc3\xa9", 2).has_value()); // inside a sequence
}

TEST(Utf8, EncodesAndDecodesEveryScalarValue)
{
    for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
        // Surrogates are not scalar values and append_utf8 writes U+FFFD for them, so they would
        // not come back as themselves.
        if (code_point >= 0xD800 && code_point <= 0xDFFF)
            continue;
        std::string text;
        append_utf8(text, code_point);
        auto decoded = decode_utf8(text);
        // ASSERT ends the test at the first bad value; with EXPECT a general fault could report
        // over a million times.
        ASSERT_TRUE(decoded.has_value()) << unsigned(code_point);
        ASSERT_EQ(decoded->code_point, code_point);
        ASSERT_EQ(decoded->length, text.size());
        ASSERT_TRUE(is_valid_utf8(text)) << unsigned(code_point);
    }
}

TEST(Utf8, EncodesInvalidValuesAsReplacementCharacter)
{
    // The first and last surrogate, the first value past U+10FFFF and the largest 32-bit value;
    // each becomes U+FFFD, which is EF BF BD.
    for (char32_t code_point : { char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF) }) {
        std::string text;
        append_utf8(text, code_point);
        EXPECT_EQ(text, "\xef\xbf\xbd");
    }
}

TEST(Utf8, CountsCodePointsAndFindsOffsets)
{
    std::string const text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"; // a é € 😀 z
    EXPECT_EQ(count_code_points(text), 5u);
    EXPECT_EQ(count_code_points(""), 0u);
    // The characters take 1, 2, 3, 4 and 1 bytes, so they start at 0, 1, 3, 6 and 10. Index 5, one
    // past the last character, and those after it give the text's size, 11.
    size_t const offsets[] = { 0, 1, 3, 6, 10, 11, 11, 11 };
    for (size_t index = 0; index < std::size(offsets); ++index)
        EXPECT_EQ(code_point_offset(text, index), offsets[index]) << index;
}

// Long texts are read a word at a time: characters of every length that straddle the words'
// bounds, and a malformed continuation byte alone, count as a byte at a time counts them.
TEST(Utf8, CountsAndFindsOffsetsInLongTextsAcrossWordBounds)
{
    std::string const pieces[] = { "a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x80", "bcdefgh" };
    std::string text;
    std::vector<size_t> starts;
    for (size_t i = 0; text.size() < 600; ++i) {
        std::string const& piece = pieces[(i * 7 + i / 5) % std::size(pieces)];
        for (size_t k = 0; k < piece.size(); ++k) {
            // Bytes of the form 10xxxxxx continue a character and the others start one, so the
            // lone 0x80 adds no start. The position uses the size before the piece is appended,
            // which is why the append comes after this loop.
            if ((static_cast<unsigned char>(piece[k]) & 0xC0) != 0x80)
                starts.push_back(text.size() + k);
        }
        text += piece;
    }
    for (size_t length = 0; length <= text.size(); length += 13) {
        std::string_view const prefix(text.data(), length);
        // A prefix may cut a character in two, which counts if its first byte is inside. The first
        // 13 bytes hold starts at 0, 1, 3, 6, 11 and 12, so 6 are expected, though the é at 12 is
        // cut.
        size_t const expected = static_cast<size_t>(std::count_if(starts.begin(), starts.end(), [&](size_t start) { return start < length; }));
        EXPECT_EQ(count_code_points(prefix), expected) << length;
    }
    // The last three indices lie past the final character and must give the text's size.
    for (size_t index = 0; index < starts.size() + 3; ++index)
        EXPECT_EQ(code_point_offset(text, index), index < starts.size() ? starts[index] : text.size()) << index;
}

TEST(Utf8, RemovesCharacterRanges)
{
    struct Case {
        std::string text;
        size_t start;
        size_t end;
        std::string expected;
    };
    // Start and end count characters and the end is not included: 1..3 of "héllo" takes out é and
    // the first l. An end past the text is cut to its length, and a start at or past it removes
    // nothing.
    Case const cases[] = {
        { "h\xc3\xa9llo", 1, 3, "hlo" },
        { "h\xc3\xa9llo", 2, 2, "h\xc3\xa9llo" },
        { "h\xc3\xa9llo", 5, 9, "h\xc3\xa9llo" },
        { "h\xc3\xa9llo", 9, 12, "h\xc3\xa9llo" },
        { "h\xc3\xa9llo", 2, 100, "h\xc3\xa9" },
        { "h\xc3\xa9llo", 0, 5, "" },
        { "h\xc3\xa9llo", 0, 1, "\xc3\xa9llo" },
        { "\xf0\x9f\x98\x80\xe2\x82\xac!", 1, 2, "\xf0\x9f\x98\x80!" },
        { "", 0, 0, "" },
        { "", 0, 3, "" },
    };
    for (auto const& c : cases) {
        std::string text = c.text;
        remove_char_range(text, c.start, c.end);
        EXPECT_EQ(text, c.expected) << testing::PrintToString(c.text) << " " << c.start << ".." << c.end;
    }
}

TEST(Utf8DeathTest, ReversedRangeAborts)
{
    std::string text = "hello";
    // The call runs in a child process, so the abort does not end the test program. The message is
    // matched as a regular expression, hence the escaped dots.
    EXPECT_DEATH(remove_char_range(text, 3, 1), "start must be <= end, but got 3\\.\\.1");
}

TEST(Utf8, RepairsIllFormedTextWithOneReplacementPerMaximalSubpart)
{
    struct Case {
        std::string in;
        std::string out;
    };
    std::string const fffd = "\xef\xbf\xbd";
    // A maximal subpart is the longest run that could still begin a valid character. E2 82 is such
    // a run and gives one replacement; 90 may not follow F4, so in F4 90 80 80 each byte gets its
    // own.
    Case const cases[] = {
        { "plain", "plain" },
        { "h\xc3\xa9llo", "h\xc3\xa9llo" },
        { "a\x80" "b", "a" + fffd + "b" },
        { "\xff\xfe", fffd + fffd },
        { "\xe2\x82" "x", fffd + "x" },           // truncated three-byte form: one replacement
        { "\xf0\x9f\x98", fffd },                 // truncated at the end
        { "\xed\xa0\x80", fffd + fffd + fffd },   // a surrogate: the lead allows no A0 after it
        { "\xc0\xaf", fffd + fffd },              // overlong: C0 starts nothing
        { "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "ok\xe2\x82\xac\xe2", "ok\xe2\x82\xac" + fffd },
    };
    for (auto const& c : cases) {
        auto repaired = to_valid_utf8(c.in);
        EXPECT_EQ(repaired, c.out) << c.in;
        EXPECT_TRUE(is_valid_utf8(repaired));
    }
}

TEST(Utf8, DecodesUtf16InEitherByteOrder)
{
    // "Aé€😀" in UTF-16.
    std::string const little("A\0\xe9\0\xac\x20\x3d\xd8\x00\xde", 10);
    // The lengths are given because the text is full of zero bytes: five units of 2 bytes. The
    // last two, D83D and DE00, are one surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    std::string const big("\0A\0\xe9\x20\xac\xd8\x3d\xde\x00", 10);
    std::string const expected = "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(utf16_to_utf8(little, ByteOrder::LittleEndian), expected);
    EXPECT_EQ(utf16_to_utf8(big, ByteOrder::BigEndian), expected);
    // A lone high surrogate, a lone low surrogate and an odd last byte.
    std::string const broken("\x3d\xd8" "A\0" "\x00\xde" "B", 7);
    // The 7 bytes read as D83D, 0041, DE00 and a single 42. Each surrogate without its partner
    // becomes U+FFFD, and so does the half unit at the end, which is not read as `B`.
    EXPECT_EQ(utf16_to_utf8(broken, ByteOrder::LittleEndian), "\xef\xbf\xbd" "A\xef\xbf\xbd\xef\xbf\xbd");
}
