#include "docx/elements/fonts/FontKey.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel::docx;

namespace {

// The key's bytes as two hexadecimal digits each.
std::string hex(FontKey const& key)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : key.bytes()) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

}

TEST(FontKey, ReadsTheGuidFromItsLastPairToItsFirst)
{
    struct Case {
        char const* text;
        char const* bytes; // null: refused
    };
    Case const cases[] = {
        { "{00112233-4455-6677-8899-AABBCCDDEEFF}", "FFEEDDCCBBAA99887766554433221100" },
        { "00112233-4455-6677-8899-aabbccddeeff", "FFEEDDCCBBAA99887766554433221100" },
        { "00112233445566778899AABBCCDDEEFF", "FFEEDDCCBBAA99887766554433221100" },
        { "{3C2A1E80-7D8A-4C6F-9B3E-0F5A7C2B1D44}", "441D2B7C5A0F3E9B6F4C8A7D801E2A3C" },
        { "", nullptr },
        { "{}", nullptr },
        { "{00112233-4455-6677-8899-AABBCCDDEEF}", nullptr },
        { "{00112233-4455-6677-8899-AABBCCDDEEFF0}", nullptr },
        { "{00112233-4455-6677-8899-AABBCCDDEEFG}", nullptr },
        { "{001122334-455-6677-8899-AABBCCDDEEFF}", nullptr },
        { "{00112233-4455-6677-8899-AABBCCDDEEFF", nullptr },
        { "0011223344556677-8899AABBCCDDEEFF", nullptr },
        { "{00112233-4455-6677-8899-+ABBCCDDEEFF}", nullptr },
        { "00112233 4455 6677 8899 AABBCCDDEEFF", nullptr },
    };
    for (auto const& c : cases) {
        auto key = FontKey::parse(c.text);
        if (!c.bytes) {
            EXPECT_FALSE(key) << c.text;
            continue;
        }
        ASSERT_TRUE(key) << c.text;
        EXPECT_EQ(hex(*key), c.bytes) << c.text;
    }
}

TEST(FontKey, ObfuscatesTheFirstThirtyTwoBytesOnly)
{
    auto key = FontKey::parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    ASSERT_TRUE(key);

    std::string zeros(40, '\0');
    std::string bytes = zeros;
    key->apply(bytes);
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t expected = i < 32 ? key->bytes()[i % 16] : 0;
        EXPECT_EQ(static_cast<uint8_t>(bytes[i]), expected) << i;
    }
    key->apply(bytes);
    EXPECT_EQ(bytes, zeros);

    // A TrueType header obfuscated and restored.
    std::string font("\x00\x01\x00\x00\x00\x0c\x00\x80\x00\x03\x00\x40OS/2", 16);
    std::string obfuscated = font;
    key->apply(obfuscated);
    EXPECT_EQ(static_cast<uint8_t>(obfuscated[1]), 0x01 ^ 0xEE);
    EXPECT_NE(obfuscated, font);
    key->apply(obfuscated);
    EXPECT_EQ(obfuscated, font);

    std::string empty;
    key->apply(empty);
    EXPECT_TRUE(empty.empty());
}
