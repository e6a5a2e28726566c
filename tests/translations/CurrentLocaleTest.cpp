/*
 * Pins the process-wide current locale: its initial value, that setting it stores a copy, and that
 * a code already read survives later changes. Tests that set it hold a CurrentLocaleRestorer,
 * because the value outlives a single test and the first test expects "en".
 */
#include "CurrentLocaleRestorer.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace quarvel::translations;
using quarvel::translations::test::CurrentLocaleRestorer;

TEST(CurrentLocale, IsEnglishUntilSet)
{
    // Every test that sets it puts "en" back.
    EXPECT_EQ(*current_locale(), "en");
}

TEST(CurrentLocale, SetReplacesTheCodeWithACopy)
{
    CurrentLocaleRestorer restorer;
    struct Case {
        std::string code;
    };
    std::vector<Case> cases { { "de" }, { "pt-BR" }, { "" }, { "zh-Hant-CN-x-private1" } };
    for (auto& c : cases) {
        set_current_locale(c.code);
        // Overwriting the caller's string after the call shows whether the stored code still
        // refers to it.
        c.code.assign("changed afterwards");
        auto const code = current_locale();
        EXPECT_NE(*code, "changed afterwards");
    }
    set_current_locale("de");
    EXPECT_EQ(*current_locale(), "de");
}

TEST(CurrentLocale, ReadersKeepTheCodeTheyRead)
{
    CurrentLocaleRestorer restorer;
    set_current_locale("fr");
    // The held result must keep "fr" alive after the next set has replaced it.
    auto const held = current_locale();
    set_current_locale("it");
    EXPECT_EQ(*held, "fr");
    EXPECT_EQ(*current_locale(), "it");
}

TEST(CurrentLocale, ReadersSeeWholeCodesWhileItChanges)
{
    CurrentLocaleRestorer restorer;
    std::string const first = "de";
    // The two codes differ in length as well as content, so a mix of both would match neither.
    std::string const second = "zh-Hant-CN-x-private1-private2";
    set_current_locale(first);

    constexpr int reader_count = 4;
    constexpr int iterations = 20000;
    // One more than the readers, for the writer; all threads begin together.
    std::latch start(reader_count + 1);
    std::atomic<int> torn { 0 };
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        // The first round (i = 0) writes the second code, so the value changes at once.
        for (int i = 0; i < iterations; ++i)
            set_current_locale(i % 2 ? first : second);
    });
    for (int r = 0; r < reader_count; ++r) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < iterations; ++i) {
                auto const code = current_locale();
                if (*code != first && *code != second)
                    torn.fetch_add(1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(torn.load(), 0);
}
