// Camera and microphone hot-plug on Linux: camera nodes named by the id the camera list uses, also
// when they go away, and microphones from the sound server's source events.
#include "Device/DeviceEnumerator.h"
#include "Device/DeviceMonitor.h"
#include "Device/DevicePlatformRegistry.h"
#include "Device/Linux/CameraHotplugTranslator.h"
#include "Device/Linux/LinuxDevicePlatform.h"
#include "Device/Linux/PulseContext.h"
#include "Device/Linux/PulseSourceWatcher.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

// What each node answers: a camera description, or nothing (metadata nodes, gone nodes).
struct FakeNodes {
    std::map<std::string, CaptureDeviceDescription> present;
    CameraHotplugTranslator::Describe describe() {
        return [this](const std::string& node) -> std::optional<CaptureDeviceDescription> {
            auto it = present.find(node);
            if (it == present.end()) return std::nullopt;
            return it->second;
        };
    }
};

CaptureDeviceDescription camera(const std::string& id, const std::string& name) {
    CaptureDeviceDescription d;
    d.uniqueID = id;
    d.localizedName = name;
    return d;
}

}  // namespace

TEST(CameraHotplugTranslator, EventsCarryTheListedIdAlsoWhenTheNodeIsGone) {
    const auto hd = camera("usb-0000:00:14.0-1:HD Camera", "HD Camera");
    const auto cam = camera("usb-0000:00:14.0-2:Cam Link", "Cam Link");
    FakeNodes nodes;
    nodes.present = {{"/dev/video0", hd}, {"/dev/video1", hd}};  // two capture nodes of one camera
    CameraHotplugTranslator translator(nodes.describe());
    translator.seed({"/dev/video0", "/dev/video1", "/dev/video9"});

    struct Step {
        bool add;
        std::string node;
        std::optional<CaptureDeviceDescription> nowAt;  // what the node answers after the change
        std::optional<HotplugNotification> expected;
    };
    const Step steps[] = {
        // One of two nodes of a camera goes: the camera is still there.
        {false, "/dev/video1", std::nullopt, std::nullopt},
        // Its last node goes: reported by the listed id and name, not the path.
        {false, "/dev/video0", std::nullopt,
         HotplugNotification{false, "camera", hd.uniqueID, hd.localizedName}},
        // A node never seen as a camera, and a metadata node coming in: nothing.
        {false, "/dev/video9", std::nullopt, std::nullopt},
        {true, "/dev/video3", std::nullopt, std::nullopt},
        // A new camera, then its removal under the same id.
        {true, "/dev/video2", cam, HotplugNotification{true, "camera", cam.uniqueID, cam.localizedName}},
        {false, "/dev/video2", std::nullopt,
         HotplugNotification{false, "camera", cam.uniqueID, cam.localizedName}},
        // A node path reused by another camera names the new one when it goes.
        {true, "/dev/video0", cam, HotplugNotification{true, "camera", cam.uniqueID, cam.localizedName}},
        {false, "/dev/video0", std::nullopt,
         HotplugNotification{false, "camera", cam.uniqueID, cam.localizedName}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE((step.add ? "add " : "remove ") + step.node);
        if (step.nowAt)
            nodes.present[step.node] = *step.nowAt;
        else
            nodes.present.erase(step.node);
        auto got = step.add ? translator.nodeAdded(step.node) : translator.nodeRemoved(step.node);
        ASSERT_EQ(got.has_value(), step.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->connected, step.expected->connected);
        EXPECT_EQ(got->mediaKind, "camera");
        EXPECT_EQ(got->uniqueID, step.expected->uniqueID);
        EXPECT_EQ(got->localizedName, step.expected->localizedName);
    }
}

TEST(PulseSourceWatcher, DifferencesNameAppearedThenVanishedSources) {
    auto changes = PulseSourceWatcher::differences({{"a", "A"}, {"b", "B"}}, {{"b", "B"}, {"c", "C"}});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].connected);
    EXPECT_EQ(changes[0].uniqueID, "c");
    EXPECT_EQ(changes[0].localizedName, "C");
    EXPECT_EQ(changes[0].mediaKind, "microphone");
    EXPECT_FALSE(changes[1].connected);
    EXPECT_EQ(changes[1].uniqueID, "a");
    EXPECT_TRUE(PulseSourceWatcher::differences({{"a", "A"}}, {{"a", "A"}}).empty());
}

namespace {

struct RecordingDelegate : DeviceEnumeratorDelegate {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DeviceEvent> events;
    void deviceEnumerator(DeviceEnumerator&, const DeviceEvent& event) override {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    // The first event of `type` for `id`, waiting a bounded time for it.
    std::optional<DeviceEvent> waitFor(DeviceEventType type, const std::string& id) {
        std::unique_lock lock(mutex);
        std::optional<DeviceEvent> found;
        changed.wait_for(lock, 10s, [&] {
            for (const auto& e : events)
                if (e.eventType == type && e.deviceId == id) found = e;
            return found.has_value();
        });
        return found;
    }
};

}  // namespace

TEST(DeviceHotplugDesktop, MicrophoneSourceLoadedAndUnloadedReachesTheEnumeratorDelegate) {
    DOZIV_REQUIRE_PULSE();
    auto enumerator = DeviceEnumerator::make(std::make_shared<LinuxDevicePlatform>());
    auto delegate = std::make_shared<RecordingDelegate>();
    enumerator->setDelegate(delegate);
    // Let the watcher take its first look before the source appears.
    std::this_thread::sleep_for(200ms);

    auto context = PulseContext::shared();
    const std::string name = "doziv_hotplug_sine_" + std::to_string(getpid());
    const auto module =
        context->loadModule("module-sine-source", "source_name=" + name + " rate=48000 frequency=440");
    auto connected = delegate->waitFor(DeviceEventType::connected, name);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->deviceType, "microphone");
    // The listed microphone and the event name the same device.
    auto listed = enumerator->findMicrophone(name);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->name, connected->deviceName);

    context->unloadModule(module);
    auto disconnected = delegate->waitFor(DeviceEventType::disconnected, name);
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(disconnected->deviceType, "microphone");
    EXPECT_EQ(disconnected->deviceName, connected->deviceName);
    // Sink monitors are no microphones: none was reported.
    std::lock_guard lock(delegate->mutex);
    for (const auto& e : delegate->events)
        EXPECT_EQ(e.deviceId.find(".monitor"), std::string::npos) << e.deviceId;
}

TEST(DeviceHotplugDesktop, DeviceMonitorPlatformSeesTheSameMicrophoneSource) {
    DOZIV_REQUIRE_PULSE();
    auto platform = DevicePlatformRegistry::makeMonitorPlatform();
    std::mutex m;
    std::condition_variable changed;
    std::vector<std::pair<bool, DeviceMonitorPlatform::CaptureDevice>> seen;
    platform->startObserving(
        [&](bool connected, const DeviceMonitorPlatform::CaptureDevice& device) {
            std::lock_guard lock(m);
            seen.emplace_back(connected, device);
            changed.notify_all();
        },
        [](uint32_t, uint32_t) {});
    auto context = PulseContext::shared();
    const std::string name = "doziv_monitor_sine_" + std::to_string(getpid());
    const auto module = context->loadModule("module-sine-source", "source_name=" + name);
    auto waitFor = [&](bool connected) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, 10s, [&] {
            for (const auto& [c, d] : seen)
                if (c == connected && d.uniqueID == name && d.hasAudio && !d.hasVideo) return true;
            return false;
        });
    };
    EXPECT_TRUE(waitFor(true));
    context->unloadModule(module);
    EXPECT_TRUE(waitFor(false));
    platform->stopObserving();
}
