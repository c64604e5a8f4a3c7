// The host's end: power-off and session end run one graceful stop (power-off keeps the system waiting
// meanwhile), everything else leaves the recording running, and every other asker gets the first
// stop's result.
#include "IPC/IPCHostShutdown.h"
#include "Utilities/SystemPowerEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace doziv;
using Event = SystemPowerEvents::Event;

namespace {

// Hands out a delay token whose release is seen by the test.
class DelayingEvents : public ManualSystemPowerEvents {
public:
    std::shared_ptr<void> delayTransition() override {
        ++delaysTaken;
        return std::shared_ptr<void>(this, [this](void*) { ++delaysReleased; });
    }
    std::atomic<int> delaysTaken{0};
    std::atomic<int> delaysReleased{0};
};

TEST(IPCHostShutdown, PowerOffStopsOnceWhileHoldingTheSystem) {
    auto events = std::make_shared<DelayingEvents>();
    std::vector<std::string> told;
    int stops = 0;
    int heldDuringStop = -1;
    IPCHostShutdown shutdown(
        [&]() -> std::optional<std::filesystem::path> {
            ++stops;
            heldDuringStop = events->delaysTaken - events->delaysReleased;
            return std::filesystem::path("/r/master.mp4");
        },
        [&](const std::string& reason) {
            told.push_back(reason);
            EXPECT_EQ(stops, 0);  // told before the stop runs
        });
    EXPECT_TRUE(shutdown.watch(events));
    EXPECT_FALSE(shutdown.endRequested());

    events->send(Event::willPowerOff);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(heldDuringStop, 1);
    EXPECT_EQ(events->delaysReleased, 1);
    EXPECT_EQ(told, std::vector<std::string>{"willPowerOff"});
    EXPECT_TRUE(shutdown.endRequested());

    // Later askers get the same result; nothing runs twice.
    events->send(Event::sessionEnded);
    events->send(Event::willPowerOff);
    EXPECT_EQ(shutdown.end("signal"), std::filesystem::path("/r/master.mp4"));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(events->delaysTaken, events->delaysReleased);
}

TEST(IPCHostShutdown, OnlyPowerOffAndSessionEndStopTheRecording) {
    struct Case {
        Event event;
        bool stops;
        int delays;
    };
    const Case cases[] = {
        {Event::willPowerOff, true, 1},
        {Event::sessionEnded, true, 0},
        {Event::willSleep, false, 0},
        {Event::didWake, false, 0},
        {Event::sessionResignedActive, false, 0},
        {Event::sessionBecameActive, false, 0},
        {Event::sessionLocked, false, 0},
        {Event::sessionUnlocked, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SystemPowerEvents::description(c.event));
        auto events = std::make_shared<DelayingEvents>();
        int stops = 0;
        IPCHostShutdown shutdown([&]() -> std::optional<std::filesystem::path> {
            ++stops;
            return std::nullopt;
        });
        shutdown.watch(events);
        events->send(c.event);
        EXPECT_EQ(stops, c.stops ? 1 : 0);
        EXPECT_EQ(shutdown.endRequested(), c.stops);
        EXPECT_EQ(events->delaysTaken, c.delays);
    }
}

TEST(IPCHostShutdown, WithoutAnEventSourceOnlyAnExplicitEndStops) {
    auto events = std::make_shared<ManualSystemPowerEvents>(false);
    int stops = 0;
    IPCHostShutdown shutdown([&]() -> std::optional<std::filesystem::path> {
        ++stops;
        return std::nullopt;
    });
    EXPECT_FALSE(shutdown.watch(events));
    EXPECT_FALSE(shutdown.watch(nullptr));
    events->send(Event::willPowerOff);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(shutdown.end("signal"), std::nullopt);
    EXPECT_EQ(stops, 1);
}

TEST(IPCHostShutdown, AConcurrentAskerWaitsForTheRunningStop) {
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> stops{0};
    IPCHostShutdown shutdown([&]() -> std::optional<std::filesystem::path> {
        ++stops;
        entered.set_value();
        released.wait();
        return std::filesystem::path("/r/a.mp4");
    });
    auto first = std::async(std::launch::async, [&] { return shutdown.end("power"); });
    entered.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return shutdown.end("signal"); });
    release.set_value();
    EXPECT_EQ(first.get(), std::filesystem::path("/r/a.mp4"));
    // Had the second asker not waited it would have seen no result yet.
    EXPECT_EQ(second.get(), std::filesystem::path("/r/a.mp4"));
    EXPECT_EQ(stops, 1);
}

TEST(IPCHostShutdown, APowerOffDuringTheHostsOwnStopWaitsForItInsteadOfStoppingAgain) {
    auto events = std::make_shared<DelayingEvents>();
    std::atomic<int> graceful{0};
    IPCHostShutdown shutdown([&]() -> std::optional<std::filesystem::path> {
        ++graceful;
        return std::nullopt;
    });
    shutdown.watch(events);
    std::promise<void> entered;
    std::promise<void> release;
    auto own = std::async(std::launch::async, [&] {
        return shutdown.end("time is up", [&]() -> std::optional<std::filesystem::path> {
            entered.set_value();
            release.get_future().wait();
            return std::filesystem::path("/r/own.mp4");
        });
    });
    entered.get_future().wait();
    // The power-off is delivered on its own thread, holding the system until the host's stop is done.
    auto powerOff = std::async(std::launch::async, [&] { events->send(Event::willPowerOff); });
    release.set_value();
    powerOff.get();
    EXPECT_EQ(own.get(), std::filesystem::path("/r/own.mp4"));
    EXPECT_EQ(graceful, 0);
    EXPECT_EQ(events->delaysTaken, 1);
    EXPECT_EQ(events->delaysReleased, 1);
    EXPECT_EQ(shutdown.end("signal"), std::filesystem::path("/r/own.mp4"));
}

TEST(IPCHostShutdown, AFailingStopEndsWithNoResultAndReleasesTheSystem) {
    auto events = std::make_shared<DelayingEvents>();
    IPCHostShutdown shutdown(
        []() -> std::optional<std::filesystem::path> { throw std::runtime_error("writer gone"); });
    shutdown.watch(events);
    events->send(Event::willPowerOff);
    EXPECT_EQ(events->delaysReleased, 1);
    EXPECT_EQ(shutdown.end("signal"), std::nullopt);
}

TEST(IPCHostShutdown, StopsWatchingWhenGone) {
    auto events = std::make_shared<ManualSystemPowerEvents>();
    int stops = 0;
    {
        IPCHostShutdown shutdown([&]() -> std::optional<std::filesystem::path> {
            ++stops;
            return std::nullopt;
        });
        shutdown.watch(events);
    }
    events->send(Event::willPowerOff);
    EXPECT_EQ(stops, 0);
}

}  // namespace
