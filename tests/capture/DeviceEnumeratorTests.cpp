#include "Device/DeviceEnumerator.h"
#include "Device/Linux/X11Desktop.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

class FakePlatform : public DevicePlatform {
public:
    std::vector<CaptureDeviceDescription> cameraList;
    std::vector<CaptureDeviceDescription> micList;
    std::optional<CaptureDeviceDescription> defaultMic;
    std::vector<DisplayDescription> displayList;
    std::vector<WindowListEntry> windowList;
    std::atomic<int> cameraListings{0};
    std::function<void(const HotplugNotification&)> hotplug;

    DevicePermissions checkPermissions() override { return {true, true, true}; }
    std::vector<CaptureDeviceDescription> cameras() override {
        ++cameraListings;
        return cameraList;
    }
    std::optional<CaptureDeviceDescription> defaultCamera() override { return std::nullopt; }
    std::vector<CaptureDeviceDescription> microphones() override { return micList; }
    std::optional<CaptureDeviceDescription> defaultMicrophone() override { return defaultMic; }
    std::vector<DisplayDescription> displays() override { return displayList; }
    std::vector<WindowListEntry> windows(bool onScreenOnly) override {
        std::vector<WindowListEntry> out;
        for (auto& w : windowList)
            if (!onScreenOnly || w.isOnscreen.value_or(false)) out.push_back(w);
        return out;
    }
    void startHotplugMonitoring(std::function<void(const HotplugNotification&)> handler) override {
        hotplug = std::move(handler);
    }
};

CaptureDeviceDescription describedDevice(std::string id) {
    CaptureDeviceDescription d;
    d.uniqueID = id;
    d.localizedName = id;
    return d;
}

WindowListEntry entry(uint32_t number, double w, double h, int32_t layer = 0, bool onScreen = true) {
    WindowListEntry e;
    e.windowNumber = number;
    e.ownerName = "App";
    e.bounds = std::map<std::string, double>{{"X", 10}, {"Y", 20}, {"Width", w}, {"Height", h}};
    e.layer = layer;
    e.isOnscreen = onScreen;
    return e;
}

struct Recorder : DeviceEnumeratorDelegate {
    std::vector<DeviceEvent> events;
    void deviceEnumerator(DeviceEnumerator&, const DeviceEvent& event) override { events.push_back(event); }
};

struct Fixture : ::testing::Test {
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DeviceEnumerator> enumerator = DeviceEnumerator::make(platform, clock);
};
using DeviceEnumeratorCache = Fixture;

}  // namespace

TEST_F(DeviceEnumeratorCache, CameraListIsReusedForTwoSeconds) {
    platform->cameraList = {describedDevice("a")};
    enumerator->enumerateCameras();
    enumerator->waitForPendingStores();
    clock->advance(1500ms);
    enumerator->enumerateCameras();
    EXPECT_EQ(platform->cameraListings, 1);
    clock->advance(500ms);  // 2.0 s after the first listing
    enumerator->enumerateCameras();
    EXPECT_EQ(platform->cameraListings, 2);
}

TEST_F(DeviceEnumeratorCache, FreshButEmptyCacheListsAgain) {
    enumerator->enumerateCameras();
    enumerator->waitForPendingStores();
    enumerator->enumerateCameras();
    EXPECT_EQ(platform->cameraListings, 2);
}

TEST_F(DeviceEnumeratorCache, HotplugEmptiesTheCachesAndReachesTheDelegate) {
    auto recorder = std::make_shared<Recorder>();
    enumerator->setDelegate(recorder);
    platform->cameraList = {describedDevice("a")};
    enumerator->enumerateCameras();
    enumerator->waitForPendingStores();
    platform->hotplug({true, "unknown", "dev", "Thing"});
    enumerator->waitForPendingStores();
    enumerator->enumerateCameras();
    EXPECT_EQ(platform->cameraListings, 2);
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].deviceType, "unknown");
    EXPECT_EQ(recorder->events[0].eventType, DeviceEventType::connected);
}

TEST_F(DeviceEnumeratorCache, DefaultMicrophoneIsMarkedInDiscoveryOrder) {
    platform->micList = {describedDevice("x"), describedDevice("y"), describedDevice("z")};
    platform->defaultMic = describedDevice("y");
    auto mics = enumerator->enumerateMicrophones();
    ASSERT_EQ(mics.size(), 3u);
    EXPECT_EQ(mics[1].id, "y");
    EXPECT_TRUE(mics[1].isDefault);
    EXPECT_FALSE(mics[0].isDefault);
    EXPECT_FALSE(mics[2].isDefault);
    EXPECT_EQ(mics[0].sampleRates, (std::vector<int64_t>{44100, 48000}));
    EXPECT_EQ(mics[0].channels, 1);
}

TEST(DeviceEnumeratorWindows, SizeLayerAndTruncationFilters) {
    std::vector<WindowListEntry> list = {entry(1, 50, 300),   entry(2, 300, 50),     entry(3, 51, 51),
                                         entry(4, 50.9, 300), entry(5, 300, 300, 3), entry(6, 300, 300, 25),
                                         entry(7, 300, 300)};
    WindowListEntry missingOwner = entry(8, 300, 300);
    missingOwner.ownerName.reset();
    list.push_back(missingOwner);
    auto windows = DeviceEnumerator::windowsFromList(list);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].windowId, 3u);
    EXPECT_EQ(windows[1].windowId, 7u);
    for (auto& w : windows) {
        EXPECT_EQ(w.displayId, "0");
        EXPECT_EQ(w.layer, 0);
        EXPECT_EQ(w.id, std::to_string(w.windowId));
        EXPECT_EQ(w.title, "");
    }
}

TEST_F(DeviceEnumeratorCache, OffscreenWindowsAndFindWindow) {
    platform->windowList = {entry(1, 300, 300, 0, false), entry(2, 300, 300)};
    EXPECT_EQ(enumerator->enumerateWindows(true).size(), 1u);
    enumerator->waitForPendingStores();
    EXPECT_FALSE(enumerator->findWindow(1));  // off screen, never cached
    auto all = enumerator->enumerateWindows(false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].isOnScreen);
    enumerator->waitForPendingStores();
    EXPECT_TRUE(enumerator->findWindow(1));
}

TEST_F(DeviceEnumeratorCache, DisplaysAreCappedAndMainFallsBackToFirst) {
    for (uint32_t i = 1; i <= 17; ++i) {
        DisplayDescription d;
        d.displayID = i;
        d.bounds = Rect(0, 0, 100, 100);
        platform->displayList.push_back(d);
    }
    EXPECT_EQ(enumerator->enumerateDisplays().size(), 16u);
    auto main = enumerator->getMainDisplay();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->id, "1");
}

// MARK: - Under the private desktop

TEST(DisplayListDesktop, ListsTheXvfbDisplay) {
    DOZIV_REQUIRE_DISPLAY();
    X11Desktop desktop;
    auto monitors = desktop.monitors();
    ASSERT_FALSE(monitors.empty());
    DisplayDevice main = DisplayDevice::from(monitors.front().description);
    EXPECT_EQ(main.width, 1920);
    EXPECT_EQ(main.height, 1080);
    EXPECT_TRUE(main.isMain);
    EXPECT_EQ(main.frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(main.id, std::to_string(monitors.front().displayID));
    EXPECT_GT(main.refreshRate, 0);
}

namespace {
uint32_t makeWindow(xcb_connection_t* c, xcb_window_t root, int w, int h, const std::string& title,
                    const std::string& wmClass) {
    uint32_t id = xcb_generate_id(c);
    const uint32_t values[] = {0x00ff0000u};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 100, 100, uint16_t(w), uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
    xcb_map_window(c, id);
    return id;
}
}  // namespace

TEST(WindowListDesktop, ListsClientWindowsWithTitlesAndClassAboveTheSizeLimit) {
    DOZIV_REQUIRE_DISPLAY();
    X11Desktop client;  // a connection of the test's own, as another application
    xcb_connection_t* c = client.connection();
    const std::string klass("dozivprobe\0DozivProbe\0", 22);
    uint32_t big = makeWindow(c, client.root(), 320, 240, "Probe Big", klass);
    uint32_t small = makeWindow(c, client.root(), 40, 40, "Probe Small", klass);
    xcb_flush(c);

    auto enumerator = DeviceEnumerator::make(std::make_shared<FakePlatform>());  // only the filter is used
    std::optional<WindowInfo> found;
    bool smallListed = false;
    for (int attempt = 0; attempt < 100 && !found; ++attempt) {  // the window manager maps asynchronously
        X11Desktop lister;
        auto windows = DeviceEnumerator::windowsFromList(lister.windows(true));
        for (auto& w : windows) {
            if (w.windowId == big) found = w;
            if (w.windowId == small) smallListed = true;
        }
        if (!found) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(found);
    EXPECT_FALSE(smallListed);
    EXPECT_EQ(found->title, "Probe Big");
    EXPECT_EQ(found->appBundleId, "DozivProbe");
    EXPECT_EQ(found->appName, "DozivProbe");
    EXPECT_EQ(found->bounds.width, 320);
    EXPECT_EQ(found->bounds.height, 240);
    EXPECT_TRUE(found->isOnScreen);
    xcb_destroy_window(c, big);
    xcb_destroy_window(c, small);
    xcb_flush(c);
}
