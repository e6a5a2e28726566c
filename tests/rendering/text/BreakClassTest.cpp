#include "rendering/text/BreakClass.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;

TEST(BreakClass, ClassifiesCharacters)
{
    struct Row {
        uint32_t c;
        bool whitespace;
        bool cjk;
        bool punctuation;
        bool no_line_start;
    };
    Row const rows[] = {
        { 'a', false, false, false, false },
        { ' ', true, false, false, false },
        { '\t', true, false, false, false },
        { '\n', true, false, false, false },
        { 0x0B, true, false, false, false },
        { 0x85, true, false, false, false },
        { 0xA0, true, false, false, false },
        { 0x2009, true, false, false, false },
        { 0x200B, false, false, false, false },
        { 0x3000, true, false, false, false },
        { '-', false, false, true, false },
        { '!', false, false, true, true },
        { '/', false, false, true, false },
        { '0', false, false, false, false },
        { ':', false, false, true, true },
        { '@', false, false, true, false },
        { '[', false, false, true, false },
        { ']', false, false, true, true },
        { '`', false, false, true, false },
        { '{', false, false, true, false },
        { '~', false, false, true, false },
        { 0x7F, false, false, false, false },
        { 0x3002, false, false, false, true },
        { 0x3040, false, true, false, false },
        { 0x3063, false, true, false, true },
        { 0x30FF, false, true, false, false },
        { 0x3400, false, true, false, false },
        { 0x4DBF, false, true, false, false },
        { 0x4E00, false, true, false, false },
        { 0x9FFF, false, true, false, false },
        { 0xA000, false, false, false, false },
        { 0x2B740, false, true, false, false },
        { 0x2B81F, false, true, false, false },
        { 0x2B820, false, false, false, false },
        { 0x31F5, false, false, false, true },
        { 0xFF60, false, false, false, true },
    };
    for (auto const& row : rows) {
        EXPECT_EQ(is_unicode_whitespace(row.c), row.whitespace) << std::hex << row.c;
        EXPECT_EQ(is_cjk(row.c), row.cjk) << std::hex << row.c;
        EXPECT_EQ(is_ascii_punctuation(row.c), row.punctuation) << std::hex << row.c;
        EXPECT_EQ(is_no_line_start(row.c), row.no_line_start) << std::hex << row.c;
    }
}

TEST(BreakClass, NoLineStartTableHasItsSeventyEightCharactersInOrder)
{
    auto chars = no_line_start_chars();
    ASSERT_EQ(chars.size(), 78u);
    EXPECT_EQ(chars[0], uint32_t(')'));
    EXPECT_EQ(chars[1], uint32_t(']'));
    EXPECT_EQ(chars[12], uint32_t('\''));
    EXPECT_EQ(chars[13], uint32_t('"'));
    EXPECT_EQ(chars[43], 0x31F0u);
    EXPECT_EQ(chars[58], 0x31FFu);
    EXPECT_EQ(chars[59], 0x3005u);
    EXPECT_EQ(chars[77], uint32_t('.'));
}
