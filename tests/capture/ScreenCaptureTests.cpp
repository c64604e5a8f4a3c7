#include "Device/Linux/X11Desktop.h"
#include "Screen/Linux/X11ScreenStream.h"
#include "Screen/ScreenCaptureManager.h"
#include "Screen/WindowCaptureGeometry.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

class FakeStream : public ScreenStream {
public:
    std::vector<ContentFilter> filters;
    std::vector<StreamConfiguration> configurations;
    bool failFilter = false;
    void addStreamOutput(ScreenStreamOutputType, SampleHandler, SerialQueue&) override {}
    void startCapture() override {}
    void stopCapture() override {}
    void updateConfiguration(const StreamConfiguration& c) override { configurations.push_back(c); }
    void updateContentFilter(const ContentFilter& f) override {
        if (failFilter) throw ScreenStreamBackendError("x", 1, "refused");
        filters.push_back(f);
    }
};

class FakeBackend : public ScreenStreamBackend {
public:
    ShareableContent content;
    std::atomic<int> startFailures{0};
    std::shared_ptr<FakeStream> lastStream;
    StreamConfiguration lastConfiguration;
    ContentFilter lastFilter;
    StopHandler lastStop;
    ShareableContent shareableContent(bool, bool) override { return content; }
    std::shared_ptr<ScreenStream> makeStream(const ContentFilter& f, const StreamConfiguration& c,
                                             StopHandler s) override {
        if (startFailures > 0) {
            --startFailures;
            throw ScreenStreamBackendError(ScreenStreamBackendError::kDomain, -3802, "no");
        }
        lastFilter = f;
        lastConfiguration = c;
        lastStop = s;
        lastStream = std::make_shared<FakeStream>();
        return lastStream;
    }
    std::shared_ptr<void> registerDisplayReconfiguration(DisplayReconfigurationHandler) override {
        return nullptr;
    }
};

struct Manager : ::testing::Test {
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::shared_ptr<ScreenCaptureManager> manager;
    void SetUp() override {
        backend->content.displays = {{1, 1512, 982, Rect(0, 0, 1512, 982)},
                                     {3, 2560, 1440, Rect(1512, 0, 2560, 1440)}};
        backend->content.windows = {{10, std::nullopt, 0, Rect(0, 0, 400, 300), "a", true},
                                    {11, std::nullopt, 0, Rect(0, 0, 400, 300), "b", true}};
        manager = ScreenCaptureManager::make(backend);
        manager->setRecoveryDelayForTesting(1ms);
    }
};

ScreenCaptureErrorCode codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScreenCaptureError& e) {
        return e.code();
    }
    ADD_FAILURE() << "no ScreenCaptureError";
    return ScreenCaptureErrorCode::notCapturing;
}

}  // namespace

TEST(ScreenCaptureConfiguration, FactoriesAndErrorTexts) {
    auto window = ScreenCaptureConfiguration::forWindow(42, false, 30, true);
    EXPECT_EQ(window.width, 1920);
    EXPECT_EQ(window.height, 1080);
    EXPECT_EQ(window.mode.kind, ScreenCaptureMode::Kind::window);
    EXPECT_EQ(window.windowId, 42u);
    EXPECT_FALSE(window.displayID);
    EXPECT_FALSE(window.sourceRect);
    auto region = ScreenCaptureConfiguration::forRegion(std::nullopt, 10, 20, 300, 200, false, 30, true);
    EXPECT_EQ(region.width, 300);
    EXPECT_EQ(region.cropRect, Rect(10, 20, 300, 200));
    EXPECT_EQ(region.audioSampleRate, 48000);
    EXPECT_TRUE(region.excludeCurrentApp);
    EXPECT_EQ(ScreenCaptureError::windowNotFound(42).description(), "Window not found: 42");
    EXPECT_EQ(ScreenCaptureError::displayNotFound(0).description(), "Display not found: 0");
    EXPECT_EQ(ScreenCaptureError::streamStartFailed("D").description(), "Failed to start screen capture: D");
}

TEST(ScreenGeometry, RegionOutputSizeAndWindowGeometry) {
    EXPECT_EQ(ScreenCaptureManager::regionCaptureOutputSize(Rect(100, 50, 802, 452), 1600, 900),
              std::make_pair(1600L, 900L));
    EXPECT_EQ(ScreenCaptureManager::regionCaptureOutputSize(Rect(100, 50, 802, 452), 800, 450),
              std::make_pair(802L, 452L));
    struct Case {
        Size point;
        double scale;
        Size maximum;
        std::pair<int64_t, int64_t> expected;
    };
    const Case cases[] = {{{1440, 900}, 2, {1920, 1080}, {1728, 1080}},
                          {{1440, 900}, 0, {1920, 1080}, {1440, 900}},
                          {{1440, 900}, 2, {1, 1}, {2, 2}},
                          {{0, 900}, 2, {1920, 1080}, {2, 2}}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowCaptureGeometry::outputSize(c.point, c.scale, c.maximum), c.expected);
    EXPECT_EQ(WindowCaptureGeometry::appKitRect(Rect(10, 100, 200, 50), 1080), Rect(10, 930, 200, 50));
}

TEST(ScreenGeometry, WindowsAreLetterboxedNotStretched) {
    struct Case {
        Size content, canvas;
        Rect expected;
    };
    const Case cases[] = {
        {{600, 400}, {1920, 1080}, Rect(150, 0, 1620, 1080)},  // wider canvas: bars left and right
        {{800, 200}, {1920, 1080}, Rect(0, 300, 1920, 480)},   // wider window: bars above and below
        {{960, 540}, {1920, 1080}, Rect(0, 0, 1920, 1080)},    // same proportions: no bars
        {{3001, 1000}, {1280, 720}, Rect(0, 146, 1280, 427)},  // whole pixels, centred
        {{0, 400}, {1920, 1080}, Rect(0, 0, 1920, 1080)},      // no picture: the whole frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowCaptureGeometry::letterboxRect(c.content, c.canvas), c.expected)
            << c.content.width << "x" << c.content.height;
}

TEST(ScreenGeometry, DisplayChangeFlagsFromMonitorLists) {
    std::vector<MonitorSnapshot> before = {{1, Rect(0, 0, 1920, 1080)}, {2, Rect(1920, 0, 1280, 1024)}};
    auto changes = displayReconfigurations(before, {{1, Rect(0, 0, 1280, 720)}});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(1u, uint32_t(kDisplaySetModeFlag)));
    EXPECT_EQ(changes[1], std::make_pair(2u, uint32_t(kDisplayRemoveFlag)));
    changes = displayReconfigurations(
        before, {{1, Rect(0, 0, 1920, 1080)}, {2, Rect(0, 1080, 1280, 1024)}, {5, Rect()}});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(2u, uint32_t(kDisplayMovedFlag)));
    EXPECT_EQ(changes[1], std::make_pair(5u, uint32_t(kDisplayAddFlag)));
    EXPECT_TRUE(displayReconfigurations(before, before).empty());
}

TEST_F(Manager, StartRulesAndErrors) {
    auto display = ScreenCaptureConfiguration::forDisplay(std::nullopt, Rect(100.5, 51, 801, 451), false, 30,
                                                          1600, 900, true, std::vector<uint32_t>{11, 99});
    manager->start(display);
    EXPECT_EQ(backend->lastConfiguration.sourceRect, Rect(100, 50, 802, 452));
    EXPECT_EQ(backend->lastConfiguration.width, 1600);
    EXPECT_EQ(backend->lastFilter.excludedWindows, std::vector<uint32_t>{11});
    EXPECT_EQ(codeOf([&] { manager->start(display); }), ScreenCaptureErrorCode::alreadyCapturing);
    manager->stop();

    auto other = ScreenCaptureManager::make(backend);
    EXPECT_EQ(codeOf([&] {
                  other->start(
                      ScreenCaptureConfiguration::forDisplay(7, std::nullopt, false, 30, 10, 10, true, {}));
              }),
              ScreenCaptureErrorCode::displayNotFound);
    EXPECT_EQ(
        codeOf([&] { other->start(ScreenCaptureConfiguration::forRegion(7, 0, 0, 0, 10, false, 30, true)); }),
        ScreenCaptureErrorCode::invalidRegion);
    EXPECT_EQ(codeOf([&] {
                  other->start(ScreenCaptureConfiguration::forDisplay(1, Rect(0, 0, 49, 300), false, 30, 10,
                                                                      10, true, {}));
              }),
              ScreenCaptureErrorCode::invalidRegion);
    EXPECT_EQ(codeOf([&] { other->start(ScreenCaptureConfiguration::forWindow(77, false, 30, true)); }),
              ScreenCaptureErrorCode::windowNotFound);
    auto region = ScreenCaptureConfiguration::forRegion(1, 5, 6, 101, 57, false, 30, true);
    other->start(region);
    EXPECT_EQ(backend->lastConfiguration.sourceRect, Rect(5, 6, 102, 58));
    EXPECT_EQ(other->outputDimensions(), std::make_pair(102L, 58L));
}

TEST_F(Manager, ExclusionsRunInOrderAndKeepOnlyWhatSucceeded) {
    manager->start(ScreenCaptureConfiguration::forDisplay(1, std::nullopt, false, 30, 1512, 982, true, {}));
    EXPECT_EQ(codeOf([&] { manager->excludeAdditionalWindows({99}); }),
              ScreenCaptureErrorCode::windowNotFound);
    manager->excludeAdditionalWindows({10});
    EXPECT_EQ(manager->additionalExcludedWindowIDs(), std::set<uint32_t>{10});
    EXPECT_TRUE(manager->overlayCompositionSessionActive());
    EXPECT_EQ(backend->lastStream->filters.back().excludedWindows, std::vector<uint32_t>{10});
    manager->revokeAdditionalWindowExclusions({10});
    EXPECT_TRUE(manager->additionalExcludedWindowIDs().empty());
    EXPECT_FALSE(manager->overlayCompositionSessionActive());
    EXPECT_EQ(codeOf([&] { manager->setPresentationExclusion(true, false); }),
              ScreenCaptureErrorCode::presentationExclusionTargetsNotFound);
    EXPECT_FALSE(manager->isPresentationExclusionEnabled());
    manager->stop();
    // The stop releases the stream on its own queue, so a change that follows it finds either no
    // capture or no stream yet; both refuse the change.
    auto afterStop = codeOf([&] { manager->excludeAdditionalWindows({10}); });
    EXPECT_TRUE(afterStop == ScreenCaptureErrorCode::notCapturing ||
                afterStop == ScreenCaptureErrorCode::streamNotStarted);
}

TEST_F(Manager, RecoverableStopRestartsAndGivesUpAfterThreeAttempts) {
    std::atomic<int> successes{0}, failures{0}, errors{0};
    manager->onRecoverySuccess = [&] { ++successes; };
    manager->onRecoveryFailed = [&](std::exception_ptr) { ++failures; };
    manager->onError = [&](std::exception_ptr) { ++errors; };
    manager->start(ScreenCaptureConfiguration::forDisplay(1, std::nullopt, false, 30, 1512, 982, true, {}));
    backend->lastStop(
        std::make_exception_ptr(ScreenStreamBackendError(ScreenStreamBackendError::kDomain, -3802, "x")));
    for (int i = 0; i < 500 && successes == 0; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    EXPECT_TRUE(manager->isCapturing());

    backend->startFailures = 3;
    backend->lastStop(
        std::make_exception_ptr(ScreenStreamBackendError(ScreenStreamBackendError::kDomain, -3802, "x")));
    for (int i = 0; i < 1000 && errors == 0; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::failed);

    auto other = ScreenCaptureManager::make(backend);
    other->onError = [&](std::exception_ptr) { ++errors; };
    other->start(ScreenCaptureConfiguration::forDisplay(1, std::nullopt, false, 30, 1512, 982, true, {}));
    backend->lastStop(
        std::make_exception_ptr(ScreenStreamBackendError(ScreenStreamBackendError::kDomain, -3817, "x")));
    EXPECT_FALSE(other->isCapturing());
    EXPECT_EQ(other->healthState(), DeviceHealthState::disconnected);
}

TEST_F(Manager, DisplayReportsOnlyForTheCapturedDisplay) {
    std::vector<std::string> disconnected, reconfigured;
    manager->onDisplayDisconnected = [&](const std::string& id) { disconnected.push_back(id); };
    manager->onDisplayReconfigured = [&](const std::string& id) { reconfigured.push_back(id); };
    manager->handleDisplayReconfiguration(1, kDisplayRemoveFlag);  // not capturing
    manager->start(ScreenCaptureConfiguration::forDisplay(1, std::nullopt, false, 30, 1512, 982, true, {}));
    manager->handleDisplayReconfiguration(3, kDisplayRemoveFlag);
    manager->handleDisplayReconfiguration(1, kDisplaySetModeFlag);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::degraded);
    manager->handleDisplayReconfiguration(1, kDisplayRemoveFlag | kDisplayMovedFlag);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::disconnected);
    EXPECT_EQ(disconnected, std::vector<std::string>{"1"});
    EXPECT_EQ(reconfigured, std::vector<std::string>{"1"});
}

// MARK: - Presentation exclusion

TEST(PresentationExclusion, WindowTypesThatLeaveTheCapture) {
    struct Case {
        std::string windowType;  // _NET_WM_WINDOW_TYPE
        bool withPanels, withoutPanels;
    };
    const Case cases[] = {
        {"_NET_WM_WINDOW_TYPE_DESKTOP", true, true},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", true, true},
        {"_NET_WM_WINDOW_TYPE_DOCK", true, false},
        {"", false, false},  // a window that names no type is an ordinary one
        {"_NET_WM_WINDOW_TYPE_NORMAL", false, false},
        {"_NET_WM_WINDOW_TYPE_DIALOG", false, false},
        {"_NET_WM_WINDOW_TYPE_UTILITY", false, false},
        {"_NET_WM_WINDOW_TYPE_SPLASH", false, false},
    };
    for (const auto& c : cases) {
        const WindowRole role = windowRoleForType(c.windowType);
        EXPECT_EQ(ScreenCaptureManager::isPresentationExcludedWindow(role, true), c.withPanels)
            << c.windowType;
        EXPECT_EQ(ScreenCaptureManager::isPresentationExcludedWindow(role, false), c.withoutPanels)
            << c.windowType;
    }
}

TEST_F(Manager, PresentationExclusionLeavesOutTheBackgroundNotificationsAndPanels) {
    const ShareableApplication shell{"Xfdesktop", "xfdesktop", 40};
    const ShareableApplication notices{"Xfce4-notifyd", "xfce4-notifyd", 41};
    auto window = [](uint32_t id, std::optional<ShareableApplication> owner, WindowRole role) {
        ShareableWindow w{id, std::move(owner), 0, Rect(0, 0, 100, 100), "", true};
        w.role = role;
        return w;
    };
    backend->content.windows = {
        window(10, std::nullopt, WindowRole::normal), window(20, shell, WindowRole::desktop),
        window(21, std::nullopt, WindowRole::dock), window(22, notices, WindowRole::notification)};
    backend->content.applications = {shell, notices};
    manager->start(ScreenCaptureConfiguration::forDisplay(1, std::nullopt, false, 30, 1512, 982, true, {}));
    // Notification bubbles stay out of every display stream.
    ASSERT_EQ(backend->lastFilter.excludedApplications.size(), 1u);
    EXPECT_EQ(backend->lastFilter.excludedApplications[0].bundleIdentifier, "Xfce4-notifyd");

    manager->setPresentationExclusion(true, true);
    EXPECT_TRUE(manager->isPresentationExclusionEnabled());
    EXPECT_EQ(backend->lastStream->filters.back().excludedWindows, (std::vector<uint32_t>{20, 21, 22}));
    manager->setPresentationExclusion(true, false);
    EXPECT_EQ(backend->lastStream->filters.back().excludedWindows, (std::vector<uint32_t>{20, 22}));
    manager->setPresentationExclusion(false, false);
    EXPECT_FALSE(manager->isPresentationExclusionEnabled());
    EXPECT_TRUE(backend->lastStream->filters.back().excludedWindows.empty());
}

// MARK: - Without a display

TEST(ScreenWithoutDisplay, ConnectionFailuresSayWhatIsMissing) {
    struct Case {
        const char* displayName;
        const char* environmentDisplay;
        int xcbError;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, XCB_CONN_CLOSED_PARSE_ERR, "No X display: DISPLAY is not set"},
        {nullptr, "", XCB_CONN_CLOSED_PARSE_ERR, "No X display: DISPLAY is not set"},
        {nullptr, ":3", XCB_CONN_ERROR, "The X display \":3\" refused the connection"},
        {":7", ":3", XCB_CONN_ERROR, "The X display \":7\" refused the connection"},
        {nullptr, "nonsense", XCB_CONN_CLOSED_PARSE_ERR, "No X display: \"nonsense\" is not a display name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionFailureText(c.displayName, c.environmentDisplay, c.xcbError), c.expected);
}

TEST(ScreenWithoutDisplay, StartSaysTheDisplayIsMissingNotThatPermissionIsDenied) {
    // A display number nobody serves: the connection fails the way a stopped X server does.
    auto manager = ScreenCaptureManager::make(std::make_shared<X11ScreenStreamBackend>(":1999"));
    EXPECT_FALSE(manager->requestPermission());
    try {
        manager->start(ScreenCaptureConfiguration::forDisplay(std::nullopt, std::nullopt, false, 30, 1920,
                                                              1080, true, {}));
        ADD_FAILURE() << "started without a display";
    } catch (const ScreenCaptureError& error) {
        EXPECT_EQ(error.code(), ScreenCaptureErrorCode::displayUnavailable);
        EXPECT_EQ(error.description(),
                  "Cannot capture the screen: The X display \":1999\" refused the connection");
    }
    EXPECT_FALSE(manager->isCapturing());
}

TEST(ScreenWithoutDisplay, UnsetDisplayIsNamedByTheDefaultBackEnd) {
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved ? saved : "";
    unsetenv("DISPLAY");
    auto manager = ScreenCaptureManager::make();
    std::string description;
    try {
        manager->start(ScreenCaptureConfiguration::forDisplay(std::nullopt, std::nullopt, false, 30, 1920,
                                                              1080, true, {}));
    } catch (const ScreenCaptureError& error) {
        description = error.description();
    }
    if (saved) setenv("DISPLAY", previous.c_str(), 1);
    EXPECT_EQ(description, "Cannot capture the screen: No X display: DISPLAY is not set");
}

// MARK: - Under the private desktop

TEST(ScreenStreamDesktop, FiveSecondsAtThirtyFramesPerSecondWithRealPixels) {
    DOZIV_REQUIRE_DISPLAY();
    X11Desktop painter;
    xcb_connection_t* c = painter.connection();
    uint32_t window = xcb_generate_id(c);
    const uint32_t values[] = {0x0000ff00u, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, painter.root(), 200, 200, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    // Keep the screen changing so that every frame is a complete one.
    std::atomic<bool> painting{true};
    std::thread animator([&] {
        X11Desktop other;
        xcb_connection_t* oc = other.connection();
        uint32_t gc = xcb_generate_id(oc);
        uint32_t colour = 0x00ff0000u;
        xcb_create_gc(oc, gc, other.root(), XCB_GC_FOREGROUND, &colour);
        for (int i = 0; painting; ++i) {
            uint32_t v = (i % 2) ? 0x00ff0000u : 0x000000ffu;
            xcb_change_gc(oc, gc, XCB_GC_FOREGROUND, &v);
            xcb_rectangle_t r{0, 0, 20, 20};
            xcb_poly_fill_rectangle(oc, other.root(), gc, 1, &r);
            xcb_flush(oc);
            std::this_thread::sleep_for(5ms);
        }
    });

    auto manager = ScreenCaptureManager::make();
    std::atomic<int> frames{0};
    std::mutex m;
    std::shared_ptr<VideoFrame> lastFrame;
    manager->onVideoFrame = [&](std::shared_ptr<VideoFrame> frame) {
        ++frames;
        std::lock_guard lock(m);
        lastFrame = frame;
    };
    manager->start(
        ScreenCaptureConfiguration::forDisplay(std::nullopt, std::nullopt, false, 30, 1920, 1080, false, {}));
    std::this_thread::sleep_for(5s);
    manager->stop();
    painting = false;
    animator.join();
    std::this_thread::sleep_for(100ms);
    EXPECT_GE(frames.load(), 145);
    EXPECT_LE(frames.load(), 155);
    std::lock_guard lock(m);
    ASSERT_TRUE(lastFrame);
    ASSERT_EQ(lastFrame->width(), 1920);
    const uint8_t* p =
        lastFrame->data() + size_t(350) * lastFrame->stride() + 400 * 4;  // inside the green window
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
    xcb_destroy_window(c, window);
    xcb_flush(c);
}
