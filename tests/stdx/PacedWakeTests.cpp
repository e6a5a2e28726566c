#include "stdx/PacedWake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using quarvel::stdx::PacedWake;
using Clock = std::chrono::steady_clock;

namespace {

struct WakeTimes {
    std::mutex mutex;
    std::vector<Clock::time_point> times;

    void add()
    {
        std::lock_guard lock(mutex);
        times.push_back(Clock::now());
    }
    std::vector<Clock::time_point> taken()
    {
        std::lock_guard lock(mutex);
        return times;
    }
};

}

// A lone call wakes at once; one within the interval after it is made when the interval ends.
TEST(PacedWake, ALoneCallWakesAtOnceAndOneSoonAfterWaitsForTheIntervalsEnd)
{
    WakeTimes woken;
    constexpr auto interval = std::chrono::milliseconds(50);
    PacedWake paced([&] { woken.add(); }, interval);
    auto const first = Clock::now();
    paced.waker()();
    ASSERT_EQ(woken.taken().size(), 1u);
    paced.waker()();
    paced.waker()();
    EXPECT_EQ(woken.taken().size(), 1u);
    // A guard against a hang, far past the interval.
    for (int i = 0; i < 1000 && woken.taken().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto const times = woken.taken();
    ASSERT_EQ(times.size(), 2u) << "the kept call was dropped";
    EXPECT_GE(times[1] - times[0], interval);
    EXPECT_GE(times[0], first);
}

// Tens of thousands of calls from several threads wake no more often than the interval, and
// the last of them is followed by a wake-up.
TEST(PacedWake, ABurstFromManyThreadsWakesOnceAnIntervalAndNeverLosesTheLast)
{
    WakeTimes woken;
    constexpr auto interval = std::chrono::milliseconds(10);
    std::atomic<int64_t> last_call { 0 };
    auto const began = Clock::now();
    {
        PacedWake paced([&] { woken.add(); }, interval);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, wake = paced.waker()] {
                auto const until = Clock::now() + std::chrono::milliseconds(200);
                while (Clock::now() < until) {
                    // Taken before the call: a wake-up that comes while the call runs serves it.
                    int64_t const now = (Clock::now() - began).count();
                    wake();
                    int64_t seen = last_call.load();
                    while (seen < now && !last_call.compare_exchange_weak(seen, now)) { }
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (int i = 0; i < 1000 && (woken.taken().back() - began).count() < last_call.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto const times = woken.taken();
        EXPECT_EQ(paced.wakes(), times.size());
        ASSERT_GE(times.size(), 2u);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], interval) << "wake-ups " << i - 1 << " and " << i;
        // 200 ms of calls: about twenty wake-ups, never one a call.
        EXPECT_LE(times.size(), 200 / 10 + 2u);
        EXPECT_GE((times.back() - began).count(), last_call.load()) << "no wake-up after the last call";
    }
    // Once the pacing is gone its asking function wakes nothing.
    size_t const before = woken.taken().size();
    std::function<void()> kept;
    {
        PacedWake paced([&] { woken.add(); }, interval);
        kept = paced.waker();
    }
    kept();
    EXPECT_EQ(woken.taken().size(), before);
}
