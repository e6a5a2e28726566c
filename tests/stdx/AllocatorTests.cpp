#include "stdx/Allocator.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <thread>
#include <vector>

using namespace quarvel::stdx;

// Memory goes back on the giver's thread; every walk asked for ends.
TEST(MemoryGiver, EveryWalkAskedForEnds)
{
    MemoryGiver giver;
    EXPECT_TRUE(giver.wait_until_given_back(std::chrono::steady_clock::now())) << "nothing was asked";
    for (int i = 0; i < 3; ++i)
        giver.give_back();
    EXPECT_TRUE(giver.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    giver.give_back();
    EXPECT_TRUE(giver.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
}

// Blocks a thread made, freed after it ended: the tuned heap keeps their pages in that thread's
// arena, unless they are freed with the arenas trimmed.
TEST(Allocator, BlocksOfAnEndedThreadGoBackWhenFreedWithTheArenasTrimmed)
{
    tune_allocator();
    constexpr size_t block_count = 4096;
    constexpr size_t block_size = 4096;
    struct Case {
        bool trimmed;
        char const* name;
    };
    for (Case const& test : { Case { false, "freed plainly" }, Case { true, "freed with the arenas trimmed" } }) {
        // The list itself lies outside the thread's arena, so that nothing there outlives the blocks.
        std::vector<void*> blocks;
        blocks.reserve(block_count);
        std::thread([&] {
            for (size_t i = 0; i < block_count; ++i) {
                void* block = std::malloc(block_size);
                std::memset(block, 1, block_size);
                blocks.push_back(block);
            }
        }).join();
        size_t const before = mallinfo2().arena;
        auto free_all = [&] {
            for (void* block : blocks)
                std::free(block);
        };
        if (test.trimmed)
            free_with_arenas_trimmed(free_all);
        else
            free_all();
        size_t const after = mallinfo2().arena;
        if (test.trimmed)
            EXPECT_GE(before - after, block_count * block_size * 3 / 4) << test.name;
        else
            EXPECT_EQ(after, before) << test.name;
    }
}
