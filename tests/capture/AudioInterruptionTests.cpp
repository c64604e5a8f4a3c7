#include "Audio/AudioInterruptionHandler.h"
#include "Device/Linux/PulseContext.h"
#include "Utilities/MainThread.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace doziv;
using namespace std::chrono_literals;

namespace {
template <typename Change>
struct FakeEvents {
    std::mutex m;
    std::map<uint64_t, std::function<void(Change)>> handlers;
    uint64_t next = 1;
    uint64_t add(std::function<void(Change)> h) {
        std::lock_guard g(m);
        handlers[next] = std::move(h);
        return next++;
    }
    void remove(uint64_t t) {
        std::lock_guard g(m);
        handlers.erase(t);
    }
    void post(Change c) {
        std::vector<std::function<void(Change)>> hs;
        {
            std::lock_guard g(m);
            for (auto& [k, h] : handlers) hs.push_back(h);
        }
        for (auto& h : hs) h(c);
    }
};
struct FakeDevices : AudioInputDeviceEvents, FakeEvents<AudioInputDeviceEvents::Change> {
    uint64_t observe(std::function<void(Change)> h) override { return add(std::move(h)); }
    void stopObserving(uint64_t t) override { remove(t); }
};
struct FakeSleep : SystemSleepEvents, FakeEvents<SystemSleepEvents::Change> {
    uint64_t observe(std::function<void(Change)> h) override { return add(std::move(h)); }
    void stopObserving(uint64_t t) override { remove(t); }
};
struct Recorder : AudioInterruptionDelegate {
    std::vector<std::string> calls;
    bool onMain = true;
    void audioInterruptionDidBegin() override { note("begin"); }
    void audioInterruptionDidEnd(bool resume) override { note(resume ? "end:resume" : "end"); }
    void audioRouteDidChange(AudioRouteChangeReason r) override {
        note("route:" + std::to_string(rawValue(r)));
    }
    void note(std::string s) {
        onMain = onMain && MainThread::isMainThread();
        calls.push_back(std::move(s));
    }
};
struct InterruptionTest : ::testing::Test {
    RunLoop loop;
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::shared_ptr<FakeSleep> sleep = std::make_shared<FakeSleep>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<AudioInterruptionHandler> handler;
    void SetUp() override {
        loop.installAsMain();
        handler = AudioInterruptionHandler::create(devices, sleep, 20ms);
        handler->setDelegate(recorder);
    }
    void settle(size_t count) {
        loop.runUntil([&] { return recorder->calls.size() >= count; }, 2000ms);
        loop.runUntil([] { return false; }, 30ms);  // nothing more arrives
    }
};
}  // namespace

TEST_F(InterruptionTest, DoubleStartGivesOneCallbackPerEventOnTheMainThread) {
    handler->startObserving();
    handler->startObserving();
    sleep->post(SystemSleepEvents::Change::willSleep);
    devices->post(AudioInputDeviceEvents::Change::connected);
    devices->post(AudioInputDeviceEvents::Change::disconnected);
    settle(3);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "route:1", "route:2"}));
    EXPECT_TRUE(recorder->onMain);
}

TEST_F(InterruptionTest, WakeGivesRouteChangeThenResumeAfterTheDelay) {
    handler->startObserving();
    sleep->post(SystemSleepEvents::Change::willSleep);
    sleep->post(SystemSleepEvents::Change::didWake);
    settle(3);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "route:6", "end:resume"}));
}

TEST_F(InterruptionTest, StopAndReleaseDeliverNothing) {
    handler->stopObserving();  // before start: harmless
    handler->startObserving();
    handler->stopObserving();
    sleep->post(SystemSleepEvents::Change::willSleep);
    handler->startObserving();
    devices->post(AudioInputDeviceEvents::Change::connected);
    handler.reset();  // released before its hops run
    settle(1);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST(AudioRouteChangeReason, RawValues) {
    EXPECT_EQ(audioRouteChangeReasonFromRawValue(5), std::nullopt);
    EXPECT_EQ(audioRouteChangeReasonFromRawValue(9), std::nullopt);
    EXPECT_EQ(audioRouteChangeReasonFromRawValue(6), AudioRouteChangeReason::wakeFromSleep);
    EXPECT_TRUE(canCapture(AudioInterruptionState::active));
    EXPECT_TRUE(canCapture(AudioInterruptionState::resuming));
    EXPECT_FALSE(canCapture(AudioInterruptionState::interrupted));
}

TEST(AudioInterruptionPowerEvents, SleepAndWakeComeFromThePowerMonitorAndNothingElseDoes) {
    RunLoop loop;
    loop.installAsMain();
    auto power = std::make_shared<ManualSystemPowerEvents>();
    auto recorder = std::make_shared<Recorder>();
    auto handler = AudioInterruptionHandler::create(nullptr, SystemSleepEvents::fromPowerEvents(power), 20ms);
    handler->setDelegate(recorder);
    handler->startObserving();
    for (auto e : {SystemPowerEvents::Event::sessionLocked, SystemPowerEvents::Event::willPowerOff,
                   SystemPowerEvents::Event::sessionResignedActive})
        power->send(e);
    power->send(SystemPowerEvents::Event::willSleep);
    power->send(SystemPowerEvents::Event::didWake);
    loop.runUntil([&] { return recorder->calls.size() >= 3; }, 2000ms);
    loop.runUntil([] { return false; }, 30ms);  // nothing more arrives
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "route:6", "end:resume"}));
    EXPECT_TRUE(recorder->onMain);

    handler->stopObserving();
    power->send(SystemPowerEvents::Event::willSleep);
    loop.runUntil([] { return false; }, 30ms);
    EXPECT_EQ(recorder->calls.size(), 3u);
}

// A handler's captures are destroyed outside the context's handler lock: one whose last owner is the
// registration may, when it goes, touch the context again (here: drop another handler).
TEST(AudioServerEvents, RemovingAHandlerDestroysItOutsideTheLock) {
    DOZIV_REQUIRE_PULSE();
    auto context = PulseContext::shared();
    const uint64_t other = context->addEventHandler([](const PulseContext::Event&) {});
    struct DropsOther {
        DropsOther(std::shared_ptr<PulseContext> c, uint64_t o) : context(std::move(c)), other(o) {}
        ~DropsOther() { context->removeEventHandler(other); }
        std::shared_ptr<PulseContext> context;
        uint64_t other;
    };
    auto drops = std::make_shared<DropsOther>(context, other);
    const uint64_t id = context->addEventHandler([drops](const PulseContext::Event&) {});
    std::weak_ptr<DropsOther> watch = drops;
    drops.reset();
    context->removeEventHandler(id);  // would wait for itself if destroyed under the lock
    EXPECT_TRUE(watch.expired());
}
