/*
 * Checks base64_encode and base64_decode against fixed texts and against each other. One table
 * drives both directions, so each pair must hold as an encoding and as a decoding. A second table
 * pairs malformed texts with the exact message of the error, and a round trip adds longer inputs.
 */
#include "stdx/Base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel::stdx;

namespace {

// Entries with zero bytes pass their length to std::string, since a bare literal would end at the
// first zero.
struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648 section 10, plus bytes that use the last two symbols and every byte value.
Vector const vectors[] = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
    { std::string("\xfb\xff\xbf", 3), "+/+/" },
    { std::string("\0\0\0", 3), "AAAA" },
    { std::string("\0", 1), "AA==" },
};

}

TEST(Base64, EncodesVectors)
{
    for (auto const& v : vectors)
        EXPECT_EQ(base64_encode(v.plain), v.encoded) << v.encoded;
}

TEST(Base64, DecodesVectors)
{
    for (auto const& v : vectors) {
        auto decoded = base64_decode(v.encoded);
        // The streamed error() is evaluated only when the assertion fails, and ASSERT leaves the
        // test before value() could be asked of a failed result.
        ASSERT_FALSE(decoded.is_error()) << v.encoded << ": " << decoded.error().message();
        EXPECT_EQ(decoded.value(), v.plain) << v.encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // The lengths are 0, 37, 74 up to 222. As 37 leaves 1 when divided by 3, they pass through all
    // three padding cases.
    for (size_t length = 0; length <= all.size(); length += 37) {
        std::string const plain = all.substr(all.size() - length);
        auto decoded = base64_decode(base64_encode(plain));
        ASSERT_FALSE(decoded.is_error());
        EXPECT_EQ(decoded.value(), plain);
    }
}

TEST(Base64, RejectsMalformedText)
{
    struct Case {
        char const* text;
        char const* message;
    };
    // The newline makes five bytes, so that text fails on length, not on the character. In "Zm9="
    // the 9 stands for 61, binary 111101, whose last two bits belong to no byte and are not zero.
    Case const cases[] = {
        { "Zg", "invalid base64 length" },
        { "Zm9", "invalid base64 length" },
        { "Zm9vY", "invalid base64 length" },
        { "Zm9v\n", "invalid base64 length" },
        { "Zm-v", "invalid base64 character" },
        { "Zm_v", "invalid base64 character" },
        { "Zm 9", "invalid base64 character" },
        { "Zm9\xc3", "invalid base64 character" },
        { "Zg==Zm9v", "invalid base64 padding" },
        { "Z===", "invalid base64 padding" },
        { "====", "invalid base64 padding" },
        { "Zm=v", "invalid base64 padding" },
        { "=m9v", "invalid base64 padding" },
        { "Zh==", "invalid base64 padding" }, // leftover bits not zero
        { "Zm9=", "invalid base64 padding" },
    };
    for (auto const& c : cases) {
        auto decoded = base64_decode(c.text);
        ASSERT_TRUE(decoded.is_error()) << c.text;
        EXPECT_EQ(decoded.error().message(), c.message) << c.text;
    }
}
