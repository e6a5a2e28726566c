/*
 * Checks sha256_hex against known digests, and that a zero byte inside a text is hashed with what
 * follows it, not taken as its end.
 */
#include "stdx/Sha256.h"

#include <gtest/gtest.h>

using namespace quarvel;

TEST(Sha256, KnownDigests)
{
    EXPECT_EQ(stdx::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(stdx::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(stdx::sha256_hex(std::string_view("a\0b", 3)), stdx::sha256_hex(std::string("a\0b", 3)));
    EXPECT_NE(stdx::sha256_hex(std::string_view("a\0b", 3)), stdx::sha256_hex("a"));
}
