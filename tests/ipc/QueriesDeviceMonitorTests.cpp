// The device monitor whose health records the device-status query reports.
#include "Device/DeviceMonitor.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <set>

using namespace doziv;

namespace {

class FakeMonitorPlatform : public DeviceMonitorPlatform {
public:
    void startObserving(DeviceHandler, DisplayHandler) override {}
    void stopObserving() override {}
    bool isDevicePresent(const std::string& id) override { return present.count(id) > 0; }
    std::set<std::string> present;
};

// Events are collected in order; recovery passes wait until the test runs them.
struct MonitorFixture : ::testing::Test {
    MonitorFixture() {
        DeviceMonitor::Environment environment;
        environment.platform = platform;
        environment.deliver = [this](std::function<void()> work) {
            std::lock_guard guard(lock);
            delivered.push_back(std::move(work));
        };
        environment.scheduleRecoveryPass = [this](std::chrono::nanoseconds, std::function<void()> work) {
            std::lock_guard guard(lock);
            passes.push_back(std::move(work));
        };
        monitor = DeviceMonitor::make(environment);
        monitor->setOnDeviceEvent([this](const DeviceMonitorEvent& event) { events.push_back(event); });
    }
    // Waits for queued monitor work, then delivers what it emitted.
    void settle() {
        monitor->getAllTrackedDevices();
        std::deque<std::function<void()>> work;
        {
            std::lock_guard guard(lock);
            work.swap(delivered);
        }
        for (auto& item : work) item();
    }
    bool runPass() {
        std::function<void()> pass;
        {
            std::lock_guard guard(lock);
            if (passes.empty()) return false;
            pass = std::move(passes.front());
            passes.pop_front();
        }
        pass();
        settle();
        return true;
    }
    static DeviceMonitorPlatform::CaptureDevice camera(const std::string& id) {
        return {id, "Cam " + id, true, false};
    }

    std::shared_ptr<FakeMonitorPlatform> platform = std::make_shared<FakeMonitorPlatform>();
    std::shared_ptr<DeviceMonitor> monitor;
    std::mutex lock;
    std::deque<std::function<void()>> delivered, passes;
    std::vector<DeviceMonitorEvent> events;
};

TEST_F(MonitorFixture, LostCameraRecoversThreeTimesThenFails) {
    monitor->trackCamera("c1", "Cam");
    monitor->handleDeviceDisconnected(camera("c1"));
    settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, DeviceMonitorEventType::cameraDisconnected);
    EXPECT_EQ(events[0].message, "Camera was disconnected during active use");
    for (int attempt = 1; attempt <= 4; ++attempt) ASSERT_TRUE(runPass());
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].message, "Attempting camera recovery (attempt 1/3)");
    EXPECT_EQ(events[3].recoveryAttempts, 3);
    EXPECT_EQ(events[4].type, DeviceMonitorEventType::cameraFailed);
    EXPECT_EQ(events[4].message, "Camera recovery failed after 4 attempts");
    EXPECT_EQ(monitor->getDeviceHealth("c1"), DeviceHealthState::failed);

    // Passes go on; nothing more is reported until the camera is back.
    ASSERT_TRUE(runPass());
    EXPECT_EQ(events.size(), 5u);
    platform->present.insert("c1");
    ASSERT_TRUE(runPass());
    settle();
    EXPECT_EQ(events.back().type, DeviceMonitorEventType::cameraRecovered);
    EXPECT_EQ(events.back().message, "Camera recovered");
    EXPECT_EQ(monitor->getDeviceHealth("c1"), DeviceHealthState::healthy);
    EXPECT_FALSE(runPass());
}

TEST_F(MonitorFixture, UntrackedAndInactiveDevicesGetPlainEvents) {
    monitor->handleDeviceConnected(camera("x"));
    monitor->trackCamera("c1", "Cam");
    monitor->untrackCamera("c1");
    monitor->handleDeviceDisconnected(camera("c1"));
    settle();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, DeviceMonitorEventType::cameraConnected);
    EXPECT_FALSE(events[1].message);
    EXPECT_EQ(events[1].healthState, DeviceHealthState::disconnected);
    EXPECT_FALSE(runPass());
    auto tracked = monitor->getAllTrackedDevices();
    ASSERT_EQ(tracked.cameras.size(), 1u);
    EXPECT_FALSE(tracked.cameras[0].isActive);
}

TEST_F(MonitorFixture, DisplayChangesByFlag) {
    monitor->trackDisplay("7", "Main");
    monitor->handleDisplayReconfiguration(9, DeviceMonitorPlatform::displayRemoved);  // untracked: nothing
    monitor->handleDisplayReconfiguration(7, DeviceMonitorPlatform::displaySetMode);
    monitor->handleDisplayReconfiguration(7, DeviceMonitorPlatform::displayRemoved);
    monitor->handleDisplayReconfiguration(9, DeviceMonitorPlatform::displayAdded);
    monitor->handleDisplayReconfiguration(7, DeviceMonitorPlatform::displayBeginConfiguration);
    settle();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, DeviceMonitorEventType::displayReconfigured);
    EXPECT_EQ(events[0].deviceName, "Display 7");
    EXPECT_EQ(events[1].type, DeviceMonitorEventType::displayDisconnected);
    EXPECT_EQ(events[2].type, DeviceMonitorEventType::displayConnected);
    EXPECT_EQ(events[2].deviceName, "Display 9");
    EXPECT_EQ(monitor->getDeviceHealth("7"), DeviceHealthState::disconnected);
}

TEST_F(MonitorFixture, ErrorsResetsAndEventJson) {
    monitor->trackMicrophone("m", "Mic");
    monitor->reportDeviceError("m", "Microphone", nullptr);
    EXPECT_EQ(monitor->getDeviceHealth("m"), DeviceHealthState::healthy);
    monitor->reportDeviceError("m", "microphone", nullptr);
    EXPECT_EQ(monitor->getDeviceHealth("m"), DeviceHealthState::degraded);
    monitor->resetDeviceHealth("m");
    EXPECT_EQ(monitor->getDeviceHealth("m"), DeviceHealthState::healthy);

    DeviceMonitorEvent event(DeviceMonitorEventType::cameraConnected, "c", "Cam", DeviceHealthState::healthy,
                             0);
    Json json = event.toJson();
    EXPECT_FALSE(json.contains("message"));
    json["message"] = nullptr;
    EXPECT_FALSE(DeviceMonitorEvent::fromJson(json).message);
    json["type"] = "cameraExploded";
    EXPECT_THROW(DeviceMonitorEvent::fromJson(json), JsonError);
}

}  // namespace
