/*
 * Exercises the sender and receiver pair that Channel::make returns. send gives back an empty
 * optional when the value was queued and the value itself when the receiver is gone, so
 * EXPECT_FALSE around a send means it succeeded. An end is dropped by moving it into a local whose
 * scope closes at once. Threads come in for parallel senders and for the waiting receive.
 */
#include "stdx/Channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::stdx {

TEST(Channel, ValuesArriveInOrderWithoutWaiting)
{
    auto [sender, receiver] = Channel<std::string>::make();
    EXPECT_FALSE(receiver.try_receive());
    EXPECT_FALSE(sender.send("a"));
    EXPECT_FALSE(sender.send("b"));
    EXPECT_EQ(receiver.try_receive(), "a");
    EXPECT_EQ(receiver.try_receive(), "b");
    EXPECT_FALSE(receiver.try_receive());
}

TEST(Channel, ASendToAGoneReceiverGivesTheValueBack)
{
    auto [sender, receiver] = Channel<std::unique_ptr<int>>::make();
    EXPECT_FALSE(sender.send(std::make_unique<int>(1)));
    {
        auto gone = std::move(receiver);
    }
    // The result is an optional around the unique_ptr, hence the two dereferences below.
    auto refused = sender.send(std::make_unique<int>(2));
    ASSERT_TRUE(refused);
    EXPECT_EQ(**refused, 2);
}

TEST(Channel, AReceiverWithoutSendersReadsAsEmpty)
{
    auto [sender, receiver] = Channel<int>::make();
    EXPECT_FALSE(sender.send(7));
    {
        auto gone = std::move(sender);
    }
    EXPECT_EQ(receiver.try_receive(), 7);
    EXPECT_FALSE(receiver.try_receive());
}

TEST(Channel, ManySendersLoseNothing)
{
    // The lambda can capture these references to the pair's members; structured bindings could not
    // be captured before C++20.
    auto channel = Channel<int>::make();
    auto& sender = channel.first;
    auto& receiver = channel.second;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&sender, t] {
            for (int i = 0; i < 1000; ++i)
                (void)sender.send(t * 1000 + i);
        });
    }
    // With all senders joined before reading starts, an empty try_receive means the queue is
    // drained, not that a sender is late.
    for (auto& thread : threads)
        thread.join();
    // Starting at -1 lets index 0 pass the strict comparison. Value 2005 is sender 2's index 5; as
    // indexes must rise, none comes twice, so a count of 4000 means none was lost.
    std::vector<int> last(4, -1);
    size_t count = 0;
    while (auto value = receiver.try_receive()) {
        int thread = *value / 1000;
        // Each sender's values keep their order.
        EXPECT_GT(*value % 1000, last[thread]);
        last[thread] = *value % 1000;
        ++count;
    }
    EXPECT_EQ(count, 4000u);
}

}

namespace quarvel::stdx {

TEST(Channel, TheReceiverSeesWhenEverySenderIsGone)
{
    auto [sender, receiver] = Channel<int>::make();
    auto copy = sender;
    EXPECT_FALSE(receiver.is_disconnected());
    EXPECT_FALSE(copy.send(1));
    {
        auto gone = std::move(sender);
    }
    EXPECT_FALSE(receiver.is_disconnected());
    {
        auto gone = std::move(copy);
    }
    // The queued value still comes first.
    EXPECT_FALSE(receiver.is_disconnected());
    EXPECT_EQ(receiver.try_receive(), 1);
    // Disconnected needs both: no sender left and nothing queued. Reading the 1 is what turns the
    // answer.
    EXPECT_TRUE(receiver.is_disconnected());
}

// The waker tells of each value and of the last sender's going: a worker that ends is news.
TEST(Channel, TheWakerIsCalledForEachValueAndForTheLastSenderGoing)
{
    auto [sender, receiver] = Channel<int>::make();
    int wakes = 0;
    // The count is a plain int read straight after each send, so the waker has to run before send,
    // or the last sender's destruction, returns.
    receiver.set_waker([&] { ++wakes; });
    auto copy = sender;
    EXPECT_FALSE(sender.send(1));
    EXPECT_FALSE(copy.send(2));
    EXPECT_EQ(wakes, 2);
    {
        auto gone = std::move(sender);
    }
    EXPECT_EQ(wakes, 2) << "another sender is left";
    {
        auto gone = std::move(copy);
    }
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(receiver.try_receive(), 1);
}

TEST(Channel, AWaitingReceiverWakesForAValueAndForTheLastSenderGoing)
{
    auto [sender, receiver] = Channel<int>::make();
    // The sender is moved into the thread so that none stays behind here; one left alive would
    // keep the second receive waiting.
    std::thread peer([sender = std::move(sender)]() mutable {
        (void)sender.send(5);
        auto gone = std::move(sender);
    });
    EXPECT_EQ(receiver.receive(), 5);
    EXPECT_EQ(receiver.receive(), std::nullopt);
    peer.join();
}

}
