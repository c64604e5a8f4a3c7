#include "Camera/Linux/V4L2CameraLayer.h"
#include "Camera/Linux/V4L2Device.h"
#include "Device/Linux/UdevCameraMonitor.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace doziv;

namespace {

class V4L2CameraLayerTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "doziv-v4l2-"};
    std::filesystem::path dev = folder.path();

    void touch(const std::string& name) { std::ofstream(dev / name) << ""; }
    std::string node(const std::string& name) const { return (dev / name).string(); }

    static CameraDeviceInfo camera(const std::string& bus, const std::string& card) {
        CameraDeviceInfo info;
        info.uniqueID = V4L2CameraLayer::uniqueID(bus, card);
        info.localizedName = card;
        return info;
    }

    // A layer over `dev` whose nodes describe themselves from `table` (missing: no capture device).
    std::shared_ptr<V4L2CameraLayer> layerWith(std::map<std::string, CameraDeviceInfo> table) {
        V4L2CameraLayer::Options options;
        options.deviceDirectory = dev;
        options.monitorHotPlug = false;
        options.describe = [table](const std::string& path) -> std::optional<CameraDeviceInfo> {
            auto it = table.find(std::filesystem::path(path).filename().string());
            if (it == table.end()) return std::nullopt;
            return it->second;
        };
        return V4L2CameraLayer::make(options);
    }
};

TEST_F(V4L2CameraLayerTest, IdsAreTheEnumeratorsBusAndCard) {
    EXPECT_EQ(V4L2CameraLayer::uniqueID("usb-0000:00:14.0-1", "HD Pro Webcam C920"),
              "usb-0000:00:14.0-1:HD Pro Webcam C920");
    EXPECT_EQ(V4L2CameraLayer::uniqueID("platform:vivid-000", "vivid"), "platform:vivid-000:vivid");
}

TEST_F(V4L2CameraLayerTest, NodesAreListedInNodeOrder) {
    for (auto name : {"video10", "video2", "media0", "video0", "v4l-subdev0"}) touch(name);
    EXPECT_EQ(V4L2CameraLayer::captureNodes(dev),
              (std::vector<std::string>{node("video0"), node("video2"), node("video10")}));
    EXPECT_TRUE(V4L2CameraLayer::captureNodes(dev / "missing").empty());
}

TEST_F(V4L2CameraLayerTest, NoCameraIsReportedCleanly) {
    touch("video0");  // a plain file is no device node
    V4L2CameraLayer::Options options;
    options.deviceDirectory = dev;
    options.monitorHotPlug = false;
    auto layer = V4L2CameraLayer::make(options);
    EXPECT_TRUE(layer->devices().empty());
    EXPECT_FALSE(layer->defaultDevice());
    EXPECT_FALSE(layer->device("usb-1:Camera"));
    try {
        layer->open("usb-1:Camera", {});
        ADD_FAILURE() << "opened a missing camera";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "Camera not connected: usb-1:Camera");
    }
}

TEST_F(V4L2CameraLayerTest, NodesThatAreNoCamerasAreRefused) {
    touch("video0");
    EXPECT_FALSE(V4L2CameraLayer::describeNode(node("video0")));
    EXPECT_FALSE(V4L2CameraLayer::describeNode("/dev/null"));  // a character device, but no V4L2
    EXPECT_THROW(V4L2Device(node("video0")), Error);
    EXPECT_THROW(V4L2Device("/dev/null"), Error);
    // This machine's own nodes (none in a container) list without failing.
    auto layer = V4L2CameraLayer::make(V4L2CameraLayer::Options{"/dev", nullptr, false});
    for (const auto& device : layer->devices()) EXPECT_FALSE(device.uniqueID.empty());
}

TEST_F(V4L2CameraLayerTest, OneCameraWithSeveralNodesIsListedOnce) {
    for (auto name : {"video0", "video1", "video2", "video3"}) touch(name);
    auto layer = layerWith({{"video0", camera("usb-1", "Front")},
                            {"video2", camera("usb-2", "Desk")},
                            {"video3", camera("usb-1", "Front")}});  // video1: metadata node
    auto devices = layer->devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].uniqueID, "usb-1:Front");
    EXPECT_EQ(devices[1].uniqueID, "usb-2:Desk");
    EXPECT_EQ(layer->defaultDevice()->uniqueID, "usb-1:Front");
}

TEST_F(V4L2CameraLayerTest, HotPlugBecomesConnectAndDisconnectEvents) {
    auto layer = layerWith({{"video4", camera("usb-3", "Travel")},
                            {"video5", camera("usb-3", "Travel")},
                            {"video6", camera("usb-4", "Other")}});
    std::vector<std::pair<CameraDeviceLayer::Event::Kind, std::string>> events;
    const auto token = layer->addObserver(
        [&](const CameraDeviceLayer::Event& event) { events.emplace_back(event.kind, event.uniqueID); });
    using Action = UdevCameraMonitor::Action;
    using Kind = CameraDeviceLayer::Event::Kind;
    struct Step {
        Action action;
        std::string name;
        std::optional<std::pair<Kind, std::string>> expected;
    };
    const Step steps[] = {
        {Action::add, "video4", std::pair{Kind::connected, "usb-3:Travel"}},
        {Action::add, "video5", std::pair{Kind::connected, "usb-3:Travel"}},
        {Action::add, "video9", std::nullopt},  // not a capture node
        {Action::change, "video4", std::nullopt},
        {Action::remove, "video5", std::nullopt},  // video4 still carries the camera
        {Action::remove, "video4", std::pair{Kind::disconnected, "usb-3:Travel"}},
        {Action::remove, "video4", std::nullopt},  // already gone
        {Action::remove, "video7", std::nullopt},  // never seen
        {Action::add, "", std::nullopt},           // no device node
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        events.clear();
        layer->handleHotPlug({step.action, step.name.empty() ? "" : node(step.name), step.name});
        if (step.expected) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], *step.expected);
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
    // A camera seen only in a listing is still named when its node goes away.
    touch("video6");
    layer->devices();
    events.clear();
    layer->handleHotPlug({Action::remove, node("video6"), "video6"});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::pair(Kind::disconnected, std::string("usb-4:Other")));

    layer->removeObserver(token);
    events.clear();
    layer->handleHotPlug({Action::add, node("video4"), "video4"});
    EXPECT_TRUE(events.empty());
}

TEST(UdevCameraMonitorTest, ActionsFromUdevText) {
    using Action = UdevCameraMonitor::Action;
    const std::pair<const char*, Action> cases[] = {{"add", Action::add},
                                                    {"remove", Action::remove},
                                                    {"change", Action::change},
                                                    {"bind", Action::other},
                                                    {"", Action::other}};
    for (auto [text, action] : cases) EXPECT_EQ(UdevCameraMonitor::actionFromRawValue(text), action) << text;
}

TEST(UdevCameraMonitorTest, StartsAndStopsCleanly) {
    UdevCameraMonitor monitor([](const UdevCameraMonitor::Change&) {});
    const bool started = monitor.start();
    EXPECT_EQ(monitor.isRunning(), started);
    EXPECT_EQ(monitor.start(), started);  // a second start changes nothing
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    monitor.stop();
    // And again after a stop.
    EXPECT_EQ(monitor.start(), started);
    monitor.stop();

    auto layer = V4L2CameraLayer::make();
    EXPECT_EQ(layer->isMonitoringHotPlug(), started);
    layer.reset();  // stops its monitor
}

}  // namespace
