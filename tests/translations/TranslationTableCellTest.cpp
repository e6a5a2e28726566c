/*
 * Tests the cell that builds a translation table at its first use and keeps it. Cells made here
 * receive a builder that counts its calls, so the number of builds can be checked from outside as
 * well as through build_count. The last test looks at the one cell shared by the process.
 */
#include "CurrentLocaleRestorer.h"
#include "translations/CurrentLocale.h"
#include "translations/TranslationTable.h"
#include "translations/TranslationTableCell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace quarvel::translations;
using quarvel::translations::test::CurrentLocaleRestorer;

namespace {

// Shared by the tests, so each one that reads it sets it to 0 before making its cell.
std::atomic<int> builder_calls { 0 };

std::unique_ptr<TranslationTable> counting_builder()
{
    builder_calls.fetch_add(1);
    return build_translation_table();
}

}

TEST(TranslationTableCell, BuildsNothingBeforeItsFirstUse)
{
    builder_calls = 0;
    // The constructor only takes the builder; the first get() calls it.
    TranslationTableCell cell(&counting_builder);
    EXPECT_FALSE(cell.is_built());
    EXPECT_EQ(cell.build_count(), 0u);
    EXPECT_EQ(builder_calls.load(), 0);

    auto const& table = cell.get();
    EXPECT_TRUE(cell.is_built());
    EXPECT_EQ(table.lookup("en", "menus.file"), std::optional<std::string_view>("File"));
    // A second get() must give the same object without another build.
    EXPECT_EQ(&cell.get(), &table);
    EXPECT_EQ(cell.build_count(), 1u);
    EXPECT_EQ(builder_calls.load(), 1);
}

TEST(TranslationTableCell, ConcurrentFirstUsesBuildOnce)
{
    constexpr int thread_count = 32;
    // Each round uses a fresh cell, because a cell has only one first use to race for.
    for (int round = 0; round < 8; ++round) {
        builder_calls = 0;
        TranslationTableCell cell(&counting_builder);
        std::latch start(thread_count);
        std::vector<TranslationTable const*> seen(thread_count, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < thread_count; ++i) {
            threads.emplace_back([&, i] {
                // Holds the threads back until all 32 are running, so that their first uses
                // overlap.
                start.arrive_and_wait();
                seen[i] = &cell.get();
            });
        }
        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ(builder_calls.load(), 1) << "round " << round;
        EXPECT_EQ(cell.build_count(), 1u) << "round " << round;
        for (auto const* table : seen) {
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table, seen.front());
            EXPECT_EQ(table->lookup("en", "top"), std::optional<std::string_view>("Top"));
        }
    }
}

TEST(TranslationTableCell, BuildLeavesTheCurrentLocaleAsItWas)
{
    CurrentLocaleRestorer restorer;
    for (std::string_view code : { "de", "en", "pt-BR", "xx" }) {
        set_current_locale(code);
        // Uses the real builder, since the point is whether building changes the current locale.
        TranslationTableCell cell(&build_translation_table);
        (void)cell.get();
        EXPECT_EQ(*current_locale(), code);
    }
}

TEST(TranslationTableCell, ProcessTableIsOneForTheWholeProcess)
{
    auto& cell = translation_table_cell();
    EXPECT_EQ(&cell, &translation_table_cell());
    auto const& table = cell.get();
    EXPECT_EQ(&table, &translation_table_cell().get());
    // Holds in any test order: a table built by an earlier test is reused here.
    EXPECT_EQ(cell.build_count(), 1u);
}
