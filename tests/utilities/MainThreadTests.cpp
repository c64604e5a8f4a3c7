#include "Utilities/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {
constexpr auto kPatience = 20s;  // liveness guard, not a timing expectation
}

TEST(RunLoop, WorkPostedToMainFromAnotherThreadRunsOnTheLoop) {
    RunLoop loop;
    loop.installAsMain();
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{false};
    std::thread::id ranOn;
    std::thread poster([&] {
        EXPECT_FALSE(MainThread::isMainThread());
        MainThread::post([&] {
            ranOn = std::this_thread::get_id();
            onMain = MainThread::isMainThread();
            ran = true;
        });
    });
    EXPECT_TRUE(loop.runUntil([&] { return ran.load(); },
                              std::chrono::duration_cast<std::chrono::milliseconds>(kPatience)));
    poster.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(MainThread::isMainThread());
}

TEST(RunLoop, RunUntilGivesUpAtTheTimeout) {
    RunLoop loop;
    int checks = 0;
    EXPECT_FALSE(loop.runUntil([&] { return ++checks < 0; }, 5ms));
    EXPECT_GE(checks, 1);
}

TEST(RunLoop, RunUntilChecksThePredicateBetweenWorkItems) {
    RunLoop loop;
    int ran = 0;
    for (int i = 0; i < 5; ++i) loop.post([&] { ++ran; });
    EXPECT_TRUE(loop.runUntil([&] { return ran >= 2; }, 1000ms));
    EXPECT_EQ(ran, 2);  // the rest stays queued for a later turn
    EXPECT_TRUE(loop.runUntil([&] { return ran == 5; }, 1000ms));
}

TEST(RunLoop, StopEndsRunFromPostedWorkAndOtherThreads) {
    RunLoop loop;
    int order = 0;
    loop.post([&] { order = 1; });
    loop.post([&] { loop.stop(); });
    loop.post([&] { order = 3; });
    loop.run();
    EXPECT_EQ(order, 1);
    std::thread stopper([&] {
        loop.post([&] { order = 4; });
        loop.stop();
    });
    stopper.join();
    loop.run();  // a pending stop request ends the next run before any more work
    EXPECT_EQ(order, 1);
    EXPECT_TRUE(loop.runUntil([&] { return order == 4; }, 1000ms));  // queued work was kept, in order
}

TEST(MainThread, PostedWorkIsNotLostWithoutAnExecutor) {
    {
        RunLoop loop;
        loop.installAsMain();
    }  // the loop uninstalls itself; the fallback thread takes over
    std::promise<bool> done;
    auto future = done.get_future();
    MainThread::post([&] { done.set_value(MainThread::isMainThread()); });
    ASSERT_EQ(future.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(future.get());
    EXPECT_FALSE(MainThread::isMainThread());
}

TEST(MainThread, UsesTheInstalledExecutor) {
    std::vector<std::function<void()>> captured;
    MainThread::setExecutor([&](std::function<void()> work) { captured.push_back(std::move(work)); });
    bool ran = false;
    MainThread::post([&] { ran = true; });
    MainThread::setExecutor(nullptr);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_FALSE(ran);
    captured[0]();
    EXPECT_TRUE(ran);
}

TEST(MainThread, ALaterLoopIsNotUninstalledByAnEarlierOne) {
    auto first = std::make_unique<RunLoop>();
    first->installAsMain();
    RunLoop second;
    second.installAsMain();
    first.reset();
    bool ran = false;
    MainThread::post([&] { ran = true; });
    EXPECT_TRUE(second.runUntil([&] { return ran; },
                                std::chrono::duration_cast<std::chrono::milliseconds>(kPatience)));
}
