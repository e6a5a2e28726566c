#include "stdx/ByteReader.h"
#include "stdx/WorkBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>

using quarvel::stdx::ByteReader;
using quarvel::stdx::lies_within;
using quarvel::stdx::ReadBudget;
using quarvel::stdx::WorkBudget;

namespace {

std::string const bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);

}

// Reads at an offset: within the bytes the value, else 0 and the reader failed, whatever the
// offset and length (none wraps).
TEST(ByteReader, ReadsAtOffsetsWithinOrFail)
{
    struct Case {
        char const* what;
        uint64_t offset;
        int width;
        bool big_endian;
        uint64_t value;
        bool ok;
    };
    Case const cases[] = {
        { "first byte", 0, 1, false, 0x01, true },
        { "last byte", 8, 1, false, 0x09, true },
        { "past the end", 9, 1, false, 0, false },
        { "little-endian word", 1, 2, false, 0x0302, true },
        { "big-endian word", 1, 2, true, 0x0203, true },
        { "word over the end", 8, 2, false, 0, false },
        { "little-endian double word", 0, 4, false, 0x04030201, true },
        { "big-endian double word", 5, 4, true, 0x06070809, true },
        { "double word over the end", 6, 4, false, 0, false },
        { "quad word", 1, 8, false, 0x0908070605040302ull, true },
        { "quad word over the end", 2, 8, false, 0, false },
        { "offset that wraps with its length", std::numeric_limits<uint64_t>::max() - 1, 4, false, 0, false },
        { "offset past 32 bits", uint64_t(1) << 33, 2, false, 0, false },
    };
    for (auto const& c : cases) {
        ByteReader reader(bytes);
        uint64_t value = 0;
        switch (c.width) {
        case 1:
            value = reader.u8_at(c.offset);
            break;
        case 2:
            value = c.big_endian ? reader.u16be_at(c.offset) : reader.u16le_at(c.offset);
            break;
        case 4:
            value = c.big_endian ? reader.u32be_at(c.offset) : reader.u32le_at(c.offset);
            break;
        case 8:
            value = reader.u64le_at(c.offset);
            break;
        }
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(reader.ok(), c.ok) << c.what;
        EXPECT_EQ(reader.position(), 0u) << c.what;
    }
}

// The cursor moves past what it reads; a failed read leaves it where it was, and the reader
// stays failed: later reads, good or not, give 0.
TEST(ByteReader, CursorFailsOnceAndStaysFailed)
{
    ByteReader reader(bytes);
    EXPECT_EQ(reader.u8(), 0x01);
    EXPECT_EQ(reader.u16le(), 0x0302);
    EXPECT_EQ(reader.i32le(), 0x07060504);
    EXPECT_EQ(reader.position(), 7u);
    EXPECT_EQ(reader.remaining(), 2u);
    EXPECT_EQ(reader.u32le(), 0u);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.position(), 7u);
    EXPECT_EQ(reader.u8(), 0u) << "a good read after a failure";
    EXPECT_EQ(reader.u8_at(0), 0u);
    EXPECT_TRUE(reader.bytes(1).empty());
    EXPECT_FALSE(reader.skip(0));
}

TEST(ByteReader, ViewsSkipsSeeksAndReadersOfTheirOwn)
{
    ByteReader reader(bytes);
    EXPECT_EQ(reader.bytes(3), std::string_view("\x01\x02\x03", 3));
    EXPECT_TRUE(reader.skip(2));
    EXPECT_EQ(reader.position(), 5u);
    // A reader of the next bytes, moved past; it fails on its own.
    ByteReader part = reader.take(3);
    EXPECT_EQ(reader.position(), 8u);
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part.u16be_at(1), 0x0708);
    EXPECT_EQ(part.u32le_at(0), 0u);
    EXPECT_TRUE(part.failed());
    EXPECT_TRUE(reader.ok());
    // Seeking to the end is fine; past it fails.
    EXPECT_TRUE(reader.seek(9));
    EXPECT_TRUE(reader.at_end());
    EXPECT_TRUE(reader.bytes(0).empty());
    EXPECT_TRUE(reader.ok());
    EXPECT_FALSE(reader.seek(10));
    EXPECT_TRUE(reader.failed());
    // A part that does not lie within: empty and failed, and so is the reader it came from.
    ByteReader whole(bytes);
    ByteReader outside = whole.sub(5, 5);
    EXPECT_TRUE(outside.failed());
    EXPECT_EQ(outside.size(), 0u);
    EXPECT_TRUE(whole.failed());
    // Empty parts of an empty reader are fine.
    ByteReader empty(std::string_view {});
    EXPECT_TRUE(empty.sub(0, 0).ok());
    EXPECT_TRUE(empty.ok());
    // A check that answers no does not fail the reader.
    ByteReader checked(bytes);
    EXPECT_TRUE(checked.has(0, 9));
    EXPECT_FALSE(checked.has(1, 9));
    EXPECT_FALSE(checked.has(std::numeric_limits<uint64_t>::max(), 2));
    EXPECT_TRUE(checked.ok());
}

// Reads that may miss and parts cut at the end never fail the reader; parts that must lie
// within fail it, with offsets and lengths that would wrap as well.
TEST(ByteReader, MissesAndPartsAtTheEnd)
{
    constexpr uint64_t huge = std::numeric_limits<uint64_t>::max();
    struct Case {
        char const* what;
        uint64_t offset;
        uint64_t length;
        size_t clipped;   // bytes of clipped_at
        bool within;      // span_at gives them and the reader stays good
        uint32_t word_or; // u32le_or with fallback 7
    };
    Case const cases[] = {
        { "from the start", 0, 4, 4, true, 0x04030201 },
        { "the last bytes", 5, 4, 4, true, 0x09080706 },
        { "empty at the end", 9, 0, 0, true, 7 },
        { "one past the end", 8, 2, 1, false, 7 },
        { "starting past the end", 10, 1, 0, false, 7 },
        { "length that wraps", 2, huge, 7, false, 0x06050403 },
        { "offset that wraps", huge - 1, 4, 0, false, 7 },
        { "offset past 32 bits", uint64_t(1) << 32, 1, 0, false, 7 },
    };
    for (auto const& c : cases) {
        ByteReader reader(bytes);
        EXPECT_EQ(reader.clipped_at(c.offset, c.length).size(), c.clipped) << c.what;
        EXPECT_EQ(reader.u32le_or(c.offset, 7), c.word_or) << c.what;
        EXPECT_EQ(reader.u16le_or(c.offset, 7), c.word_or == 7 ? 7u : c.word_or & 0xffff) << c.what;
        EXPECT_EQ(reader.u8_or(c.offset, 7), c.offset < 9 ? c.offset + 1 : 7u) << c.what;
        EXPECT_TRUE(reader.ok()) << c.what << ": a miss fails nothing";
        auto const part = reader.span_at(c.offset, c.length);
        EXPECT_EQ(reader.ok(), c.within) << c.what;
        EXPECT_EQ(part.size(), c.within ? c.length : 0u) << c.what;
        ByteReader whole(bytes);
        ByteReader sub = whole.sub(c.offset, c.length);
        EXPECT_EQ(sub.ok(), c.within) << c.what;
        EXPECT_EQ(sub.size(), c.within ? c.length : 0u) << c.what;
    }
    // A failed reader misses everything.
    ByteReader failed(bytes);
    (void)failed.u8_at(9);
    EXPECT_EQ(failed.u16le_or(0, 5), 5u);
    EXPECT_TRUE(failed.clipped_at(0, 9).empty());
    EXPECT_FALSE(lies_within(9, 9, 1));
    EXPECT_TRUE(lies_within(9, 9, 0));
    EXPECT_FALSE(lies_within(9, huge, huge));
}

// Big-endian quad words and floats, as the font and cache formats store them.
TEST(ByteReader, BigEndianQuadWordsAndFloats)
{
    std::string const quad("\x01\x02\x03\x04\x05\x06\x07\x08\x3f\x80\x00\x00", 12);
    ByteReader reader(quad);
    EXPECT_EQ(reader.u64be(), 0x0102030405060708ull);
    EXPECT_EQ(reader.f32be(), 1.0f);
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(reader.u64be_at(5), 0u);
    EXPECT_TRUE(reader.failed());
}

// Every check spends one of the budget shared by a reader and the readers made from it; once
// spent, every read fails, in all of them.
TEST(ByteReader, ChecksAreSpentFromTheSharedBudget)
{
    ReadBudget budget(5);
    ByteReader reader(bytes, &budget);
    ByteReader part = reader.sub(0, 4); // 1
    EXPECT_EQ(part.u8_at(0), 1);       // 2
    EXPECT_EQ(reader.u8_at(1), 2);     // 3
    EXPECT_EQ(part.u8_at(2), 3);       // 4
    EXPECT_EQ(reader.u8_at(3), 4);     // 5
    EXPECT_EQ(budget.checks_left(), 0u);
    EXPECT_EQ(part.u8_at(0), 0);
    EXPECT_TRUE(part.failed());
    EXPECT_FALSE(reader.has(0, 1));
    EXPECT_TRUE(budget.exhausted());
}

// Levels are entered within the depth limit and left when their scope ends; one too many fails
// the reader and exhausts the budget.
TEST(ByteReader, NestingIsBoundedByTheDepthLimit)
{
    ReadBudget budget(ReadBudget::unlimited, 3);
    ByteReader reader(bytes, &budget);
    {
        ByteReader::Nested one(reader);
        ByteReader::Nested two(reader);
        EXPECT_TRUE(one && two);
        EXPECT_EQ(budget.depth(), 2u);
    }
    EXPECT_EQ(budget.depth(), 0u);
    // A reader that walks a chain pointing back at itself stops at the limit.
    int levels = 0;
    auto walk = [&](auto&& self) -> void {
        ByteReader::Nested level(reader);
        if (!level)
            return;
        ++levels;
        self(self);
    };
    walk(walk);
    EXPECT_EQ(levels, 3);
    EXPECT_TRUE(reader.failed());
    EXPECT_TRUE(budget.exhausted());
    EXPECT_EQ(budget.depth(), 0u);
    // Without a budget every level is entered.
    ByteReader free(bytes);
    ByteReader::Nested level(free);
    EXPECT_TRUE(level.entered());
}

// The work budget: each limit, spent past, is the reason given, the first one passed for good.
TEST(WorkBudget, FirstLimitPassedIsTheReason)
{
    using Limit = WorkBudget::Limit;
    struct Case {
        char const* what;
        WorkBudget::Limits limits;
        Limit expected;
    };
    WorkBudget::Limits few;
    few.depth = 4;
    few.records = 10;
    few.points = 100;
    few.pixels = 1000;
    Case const cases[] = {
        { "records", few, Limit::Records },
        { "points", few, Limit::Points },
        { "pixels", few, Limit::Pixels },
        { "depth", few, Limit::Depth },
    };
    for (auto const& c : cases) {
        WorkBudget budget(c.limits);
        EXPECT_TRUE(budget.spend_records(10) && budget.spend_points(100) && budget.spend_pixels(1000) && budget.within_depth(4)) << c.what;
        bool passed = false;
        switch (c.expected) {
        case Limit::Records:
            passed = !budget.spend_records(1);
            break;
        case Limit::Points:
            passed = !budget.spend_points(1);
            break;
        case Limit::Pixels:
            passed = !budget.spend_pixels(1);
            break;
        case Limit::Depth:
            passed = !budget.within_depth(5);
            break;
        default:
            break;
        }
        EXPECT_TRUE(passed) << c.what;
        EXPECT_EQ(budget.exceeded(), c.expected) << c.what;
        // Whatever else passes later, the first reason stays; nothing more is spent.
        EXPECT_FALSE(budget.spend_records(0)) << c.what;
        EXPECT_FALSE(budget.within_depth(0)) << c.what;
        EXPECT_EQ(budget.exceeded(), c.expected) << c.what;
    }
    // A count that would wrap the counter is refused, not added.
    WorkBudget wide;
    EXPECT_TRUE(wide.spend_pixels(std::numeric_limits<uint64_t>::max() - 1));
    EXPECT_TRUE(wide.spend_pixels(1));
    EXPECT_FALSE(wide.spend_pixels(1));
    EXPECT_EQ(wide.exceeded(), Limit::Pixels);
}

TEST(WorkBudget, TimeAndAStopFromAnotherThread)
{
    WorkBudget::Limits limits;
    limits.time = std::chrono::milliseconds(30);
    WorkBudget timed(limits);
    EXPECT_TRUE(timed.in_time());
    while (timed.in_time())
        std::this_thread::yield();
    EXPECT_EQ(timed.exceeded(), WorkBudget::Limit::Time);

    WorkBudget stopped;
    std::thread([&] { stopped.stop(); }).join();
    EXPECT_FALSE(stopped.in_time());
    EXPECT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.exceeded(), WorkBudget::Limit::Stopped);
}
