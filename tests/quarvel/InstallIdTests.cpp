#include "quarvel/InstallId.h"
#include "quarvel/Version.h"

#include "stdx/Hex.h"
#include "stdx/SipHash.h"

#include <bit>
#include <gtest/gtest.h>

using namespace quarvel::app;

namespace {

InstallIdInputs sample()
{
    InstallIdInputs inputs;
    inputs.version = program_version();
    inputs.executable_modified = { 1700000000, 123 };
    inputs.now = { 1800000000, 456789 };
    inputs.platform = "linux";
    inputs.now_again = { 1800000000, 456999 };
    inputs.process_id = 4242;
    inputs.pointer_x = 10.5f;
    inputs.pointer_y = -3.25f;
    return inputs;
}

void little_endian(std::string& out, uint64_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        out += static_cast<char>((value >> (8 * index)) & 0xFF);
}

}

TEST(Version, IsTheProjectVersion)
{
    EXPECT_EQ(program_version(), QUARVEL_PROJECT_VERSION);
}

TEST(InstallId, HashesItsInputsInOrder)
{
    auto inputs = sample();
    // The same bytes laid out by hand: texts end in 0xFF, numbers are little-endian.
    std::string bytes = std::string(program_version()) + "\xFF";
    little_endian(bytes, 1700000000, 8);
    little_endian(bytes, 123, 4);
    little_endian(bytes, 1800000000, 8);
    little_endian(bytes, 456789, 4);
    bytes += "linux\xFF";
    little_endian(bytes, 1800000000, 8);
    little_endian(bytes, 456999, 4);
    little_endian(bytes, 4242, 4);
    little_endian(bytes, std::bit_cast<uint32_t>(10.5f), 4);
    little_endian(bytes, std::bit_cast<uint32_t>(-3.25f), 4);
    EXPECT_EQ(InstallId::compute(inputs), quarvel::stdx::hex_u64(quarvel::stdx::siphash13(bytes)));
}

TEST(InstallId, EveryInputCounts)
{
    auto base = InstallId::compute(sample());
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::vector<InstallIdInputs> changed(8, sample());
    changed[0].version = "0.0.1";
    changed[1].executable_modified.nanoseconds = 124;
    changed[2].now.seconds = 1800000001;
    changed[3].platform = "macos";
    changed[4].now_again.nanoseconds = 1;
    changed[5].process_id = 4243;
    changed[6].pointer_x = 10.0f;
    changed[7].pointer_y = 3.25f;
    for (size_t index = 0; index < changed.size(); ++index)
        EXPECT_NE(InstallId::compute(changed[index]), base) << index;
}

TEST(InstallId, TwoStartsDiffer)
{
    auto first = InstallId::gather(std::nullopt);
    auto second = InstallId::gather(std::nullopt);
    EXPECT_EQ(first.platform, "linux");
    EXPECT_EQ(first.pointer_x, 0.0f);
    EXPECT_GT(first.executable_modified.seconds, 0);
    EXPECT_NE(InstallId::compute(first), InstallId::compute(second));
}
