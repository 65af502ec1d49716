/*
 * Pins down the contract between a CancellationSource and its tokens: a token is a view of the
 * source's state, and callbacks registered through it run when Cancel is called. The tests cover
 * callback order, removal, exceptions and a removal that races with a running callback.
 * Registration ids matter throughout, with 0 meaning that nothing is left to unregister.
 */
#include "engine/tasks/CancellationSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace Engine {
namespace {

TEST(CancellationSourceTest, DefaultTokenIsNeverCancelled) {
    const CancellationToken token;
    bool ran = false;
    EXPECT_FALSE(token.CanBeCancelled());
    EXPECT_FALSE(token.IsCancellationRequested());
    EXPECT_EQ(token.Register([&] { ran = true; }), 0u);
    EXPECT_FALSE(ran);
}

TEST(CancellationSourceTest, CopiesOfATokenSeeTheCancel) {
    CancellationSource source;
    const CancellationToken token = source.Token();
    const CancellationToken copy = token;
    EXPECT_TRUE(copy.CanBeCancelled());
    EXPECT_FALSE(copy.IsCancellationRequested());
    source.Cancel();
    EXPECT_TRUE(source.IsCancellationRequested());
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_TRUE(copy.IsCancellationRequested());
}

TEST(CancellationSourceTest, CallbacksRunOnceInOrderAndLateOnesAtOnce) {
    CancellationSource source;
    std::string calls;
    source.Token().Register([&] { calls += "a"; });
    const std::size_t dropped = source.Token().Register([&] { calls += "x"; });
    source.Token().Register([&] { calls += "b"; });
    EXPECT_TRUE(source.Token().Unregister(dropped));
    // The first call already removed the id, so a repeated one returns false and changes nothing.
    EXPECT_FALSE(source.Token().Unregister(dropped));

    source.Cancel();
    // A second Cancel must not run the callbacks again, or calls would read "abab".
    source.Cancel();
    EXPECT_EQ(calls, "ab");

    // The source is already cancelled, so the callback runs inside Register.
    EXPECT_EQ(source.Token().Register([&] { calls += "c"; }), 0u);
    EXPECT_EQ(calls, "abc");
}

TEST(CancellationSourceTest, FailingCallbackDoesNotStopTheOthers) {
    CancellationSource source;
    int ran = 0;
    source.Token().Register([&] {
        ++ran;
        throw std::runtime_error("first");
    });
    source.Token().Register([&] { ++ran; });
    // Cancel runs the remaining callbacks before it lets the exception out, which is why ran
    // reaches 2.
    EXPECT_THROW(source.Cancel(), std::runtime_error);
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(source.IsCancellationRequested());
}

TEST(CancellationSourceTest, UnregisterWaitsForACallbackRunningElsewhere) {
    CancellationSource source;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    const std::size_t id = source.Token().Register([&] {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    });
    std::thread canceller([&] { source.Cancel(); });
    // Wait until the callback has begun; otherwise Unregister could remove it first and return
    // true.
    while (!entered.load()) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(source.Token().Unregister(id));
    EXPECT_TRUE(finished.load()) << "Unregister returned while the callback still ran";
    canceller.join();
}

}  // namespace
}  // namespace Engine
