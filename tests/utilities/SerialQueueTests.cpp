#include "Utilities/Log.h"
#include "Utilities/SerialQueue.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

// Liveness guard only: a hang fails the test instead of stalling the suite.
constexpr auto kPatience = 20s;

template <typename T>
T await(std::future<T>& future) {
    EXPECT_EQ(future.wait_for(kPatience), std::future_status::ready);
    return future.get();
}

}  // namespace

TEST(SerialQueue, RunsWorkInSubmissionOrder) {
    SerialQueue queue("com.doziv.test.order");
    std::vector<int> seen;
    for (int i = 0; i < 1000; ++i) queue.async([&seen, i] { seen.push_back(i); });
    queue.sync([] {});
    ASSERT_EQ(seen.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
}

TEST(SerialQueue, SyncFromTheQueueItselfRunsInline) {
    SerialQueue queue("com.doziv.test.reentrant");
    std::promise<std::vector<int>> done;
    auto result = done.get_future();
    queue.async([&] {
        std::vector<int> steps{1};
        queue.sync([&] { steps.push_back(2); });
        steps.push_back(3);
        done.set_value(steps);
    });
    EXPECT_EQ(await(result), (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, SyncRethrowsTheWorksException) {
    SerialQueue queue("com.doziv.test.throw");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    int value = 0;
    queue.sync([&] { value = 7; });  // still serving
    EXPECT_EQ(value, 7);
}

TEST(SerialQueue, AsyncExceptionIsLoggedAndTheQueueGoesOn) {
    std::vector<std::string> lines;
    std::mutex linesMutex;
    setLogSink([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    SerialQueue queue("com.doziv.test.asyncthrow");
    queue.async([] { throw std::runtime_error("boom"); });
    bool ran = false;
    queue.sync([&] { ran = true; });
    setLogSink(nullptr);
    EXPECT_TRUE(ran);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[SerialQueue] com.doziv.test.asyncthrow: work threw: boom");
}

TEST(SerialQueue, KnowsWhichQueueIsCurrentAndNamesItsThread) {
    SerialQueue outer("com.doziv.test.outer");
    SerialQueue inner("com.doziv.assetwriter");
    EXPECT_EQ(inner.label(), "com.doziv.assetwriter");
    EXPECT_FALSE(outer.isCurrent());
    EXPECT_EQ(SerialQueue::current(), nullptr);
    bool outerCurrent = false, innerSeesOuter = true, innerCurrent = false;
    SerialQueue* currentInInner = nullptr;
    char name[16] = {};
    outer.sync([&] {
        outerCurrent = outer.isCurrent() && SerialQueue::current() == &outer;
        inner.sync([&] {
            innerSeesOuter = outer.isCurrent();
            innerCurrent = inner.isCurrent();
            currentInInner = SerialQueue::current();
            pthread_getname_np(pthread_self(), name, sizeof name);
        });
    });
    EXPECT_TRUE(outerCurrent);
    EXPECT_FALSE(innerSeesOuter);
    EXPECT_TRUE(innerCurrent);
    EXPECT_EQ(currentInInner, &inner);
    EXPECT_STREQ(name, "ziv.assetwriter");  // the OS allows 15 characters: the label's tail is kept
}

TEST(SerialQueue, DelayedWorkRunsInDeadlineOrder) {
    SerialQueue queue("com.doziv.test.after");
    std::vector<std::string> seen;
    std::promise<void> done;
    queue.asyncAfter(30ms, [&] {
        seen.push_back("30ms");
        done.set_value();
    });
    queue.asyncAfter(10ms, [&] { seen.push_back("10ms-a"); });
    queue.asyncAfter(20ms, [&] { seen.push_back("20ms"); });
    queue.asyncAfter(0ms, [&] { seen.push_back("now"); });
    auto future = done.get_future();
    await(future);
    queue.sync([] {});
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "10ms-a", "20ms", "30ms"}));
}

TEST(SerialQueue, DestructionRunsQueuedWorkFirst) {
    std::vector<int> seen;
    {
        SerialQueue queue("com.doziv.test.drain");
        std::promise<void> gate;
        auto opened = gate.get_future().share();
        queue.async([opened] { opened.wait(); });
        for (int i = 0; i < 100; ++i) queue.async([&seen, i] { seen.push_back(i); });
        gate.set_value();
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(SerialQueue, DelayedWorkForADestroyedQueueIsDropped) {
    auto marker = std::make_shared<int>(0);
    std::weak_ptr<int> watch = marker;
    bool ran = false;
    {
        SerialQueue doomed("com.doziv.test.doomed");
        doomed.asyncAfter(20ms, [marker = std::move(marker), &ran] { ran = true; });
    }
    // The scheduler hands out work in deadline order, so once this later item has run, the earlier one
    // has been dealt with.
    SerialQueue witness("com.doziv.test.witness");
    std::promise<void> done;
    witness.asyncAfter(40ms, [&] { done.set_value(); });
    auto future = done.get_future();
    await(future);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());  // its captures were released, not leaked
}

TEST(SerialQueue, MayBeDestroyedFromItsOwnWork) {
    auto queue = std::make_unique<SerialQueue>("com.doziv.test.selfdestroy");
    std::promise<bool> done;
    auto future = done.get_future();
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    queue->async([&, opened] {
        opened.wait();
        queue.reset();
    });
    queue->async([&] { done.set_value(SerialQueue::current() == nullptr); });
    gate.set_value();
    EXPECT_TRUE(await(future));  // queued work still ran, and no longer reports a dead queue as current
}

TEST(RepeatingTimer, FiresRepeatedlyUntilCancelled) {
    SerialQueue queue("com.doziv.test.timer");
    std::atomic<int> fired{0};
    std::promise<void> thrice;
    RepeatingTimer timer(queue, 2ms, [&] {
        if (++fired == 3) thrice.set_value();
        EXPECT_TRUE(queue.isCurrent());
    });
    auto future = thrice.get_future();
    await(future);
    timer.cancel();
    timer.cancel();  // idempotent
    const int afterCancel = fired;
    // Give a stray tick every chance to show up.
    std::promise<void> later;
    queue.asyncAfter(20ms, [&] { later.set_value(); });
    auto laterFuture = later.get_future();
    await(laterFuture);
    EXPECT_EQ(fired, afterCancel);
}

TEST(RepeatingTimer, CancelFromItsOwnHandlerDoesNotDeadlock) {
    SerialQueue queue("com.doziv.test.timerself");
    std::atomic<int> fired{0};
    std::unique_ptr<RepeatingTimer> timer;
    std::promise<void> once;
    queue.sync([&] {
        timer = std::make_unique<RepeatingTimer>(queue, 1ms, [&] {
            ++fired;
            timer->cancel();
            once.set_value();
        });
    });
    auto future = once.get_future();
    await(future);
    std::promise<void> later;
    queue.asyncAfter(20ms, [&] { later.set_value(); });
    auto laterFuture = later.get_future();
    await(laterFuture);
    EXPECT_EQ(fired, 1);
    timer.reset();
}

TEST(RepeatingTimer, CancelWaitsForARunningHandler) {
    SerialQueue queue("com.doziv.test.timerwait");
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    RepeatingTimer timer(
        queue, 1ms,
        [&] {
            if (calls++ > 0) return;
            entered.set_value();
            releaseFuture.wait();
            finished = true;
        },
        0ms);
    auto enteredFuture = entered.get_future();
    await(enteredFuture);
    std::atomic<bool> finishedWhenCancelReturned{false};
    std::thread canceller([&] {
        timer.cancel();
        finishedWhenCancelReturned = finished.load();
    });
    release.set_value();
    canceller.join();
    EXPECT_TRUE(finishedWhenCancelReturned);
}

TEST(RepeatingTimer, DestructionStopsTheTimer) {
    SerialQueue queue("com.doziv.test.timerdtor");
    std::atomic<int> fired{0};
    auto timer = std::make_unique<RepeatingTimer>(queue, 1ms, [&] { ++fired; });
    timer.reset();
    const int afterReset = fired;
    std::promise<void> later;
    queue.asyncAfter(20ms, [&] { later.set_value(); });
    auto future = later.get_future();
    await(future);
    EXPECT_EQ(fired, afterReset);
}

TEST(RepeatingTimer, OutlivingItsQueueIsHarmless) {
    std::atomic<int> fired{0};
    std::promise<void> once;
    auto queue = std::make_unique<SerialQueue>("com.doziv.test.timerqueue");
    RepeatingTimer timer(*queue, 1ms, [&] {
        if (++fired == 1) once.set_value();
    });
    auto future = once.get_future();
    await(future);
    queue.reset();  // later ticks are dropped with the queue
    const int afterQueue = fired;
    SerialQueue witness("com.doziv.test.timerwitness");
    std::promise<void> later;
    witness.asyncAfter(20ms, [&] { later.set_value(); });
    auto laterFuture = later.get_future();
    await(laterFuture);
    EXPECT_EQ(fired, afterQueue);
    timer.cancel();
}
