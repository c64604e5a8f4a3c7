// The X11 stream against a real server: a display whose mode changes under a running capture, and
// the cursor drawn into the grabbed pixels.
#include "Device/DeviceMonitor.h"
#include "Device/DevicePlatformRegistry.h"
#include "Device/Linux/X11Desktop.h"
#include "Screen/Linux/X11ScreenStream.h"
#include "Screen/ScreenCaptureManager.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

// A private nested X server whose screen size RandR can change (Xvfb's cannot), shown as a window
// of the test desktop, which itself is never resized.
class NestedServer {
public:
    // Display numbers are shared with servers of other sessions on this machine (a name reaches the
    // abstract socket first): a random number is tried until the server answering is our own child.
    NestedServer(int width, int height) {
        std::srand(unsigned(getpid()) ^ unsigned(time(nullptr)));
        for (int attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
            const std::string name = ":" + std::to_string(200 + std::rand() % 700);
            launch(name, width, height);
            for (int i = 0; i < 100 && display_.empty() && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
                 ++i) {
                std::this_thread::sleep_for(50ms);
                try {
                    X11Desktop probe(name.c_str());
                    ucred peer{};
                    socklen_t size = sizeof peer;
                    if (getsockopt(xcb_get_file_descriptor(probe.connection()), SOL_SOCKET, SO_PEERCRED,
                                   &peer, &size) == 0 &&
                        peer.pid == pid_)
                        display_ = name;
                    else
                        break;  // someone else's server
                } catch (const X11Error&) {
                }
            }
            if (display_.empty()) stop();
        }
    }
    ~NestedServer() { stop(); }
    const std::string& display() const { return display_; }

private:
    void launch(const std::string& name, int width, int height) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string screen = std::to_string(width) + "x" + std::to_string(height);
            execlp("Xephyr", "Xephyr", name.c_str(), "-screen", screen.c_str(), "-resizeable", "-br",
                   "+extension", "RANDR", "-noreset", "-nolisten", "tcp", "-nolisten", "local",
                   (char*)nullptr);
            _exit(127);
        }
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);  // also reaps one that exited by itself
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

bool hasXephyr() {
    return std::system("command -v Xephyr >/dev/null 2>&1") == 0;
}

uint32_t fillWindow(X11Desktop& desktop, int x, int y, int width, int height, uint32_t colour) {
    xcb_connection_t* c = desktop.connection();
    const uint32_t window = xcb_generate_id(c);
    const uint32_t values[] = {colour, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, desktop.root(), int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: applied
    return window;
}

uint32_t pixelAt(const VideoFrame& frame, int x, int y) {
    uint32_t p;
    std::memcpy(&p, frame.data() + size_t(y) * frame.stride() + size_t(x) * 4, 4);
    return p;
}

// Frames a manager delivered, the last one kept.
struct FrameSink {
    std::mutex mutex;
    std::shared_ptr<VideoFrame> last;
    std::atomic<int> count{0};
    void attach(ScreenCaptureManager& manager) {
        manager.onVideoFrame = [this](std::shared_ptr<VideoFrame> frame) {
            std::lock_guard lock(mutex);
            last = std::move(frame);
            ++count;
        };
    }
    // Waits (bounded) until, with more than `after` frames seen, the latest one satisfies `test`.
    bool waitFor(int after, const std::function<bool(const VideoFrame&)>& test) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                if (count > after && last && test(*last)) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

}  // namespace

TEST(ScreenDisplayChangeDesktop, ModeChangeIsReportedAndTheStreamFollowsTheNewSize) {
    DOZIV_REQUIRE_DISPLAY();
    if (!hasXephyr()) GTEST_SKIP() << "needs Xephyr (xserver-xephyr) for a resizable private server";
    NestedServer server(1280, 720);
    ASSERT_FALSE(server.display().empty()) << "Xephyr did not start";
    X11Desktop painter(server.display().c_str());
    const uint32_t red = 0x00ff0000u;
    fillWindow(painter, 600, 440, 40, 40, red);  // the bottom-right corner of a 640x480 screen

    auto manager = ScreenCaptureManager::make(std::make_shared<X11ScreenStreamBackend>(server.display()));
    std::mutex m;
    std::vector<std::string> reconfigured, disconnected;
    std::atomic<int> errors{0};
    manager->onDisplayReconfigured = [&](const std::string& id) {
        std::lock_guard lock(m);
        reconfigured.push_back(id);
    };
    manager->onDisplayDisconnected = [&](const std::string& id) {
        std::lock_guard lock(m);
        disconnected.push_back(id);
    };
    manager->onError = [&](std::exception_ptr) { ++errors; };
    FrameSink sink;
    sink.attach(*manager);
    manager->start(
        ScreenCaptureConfiguration::forDisplay(std::nullopt, std::nullopt, false, 30, 1280, 720, false, {}));
    ASSERT_TRUE(manager->currentDisplayId());
    const std::string displayId = std::to_string(*manager->currentDisplayId());

    // 1:1 at first: the window sits mid-frame and the corner is the black root.
    ASSERT_TRUE(sink.waitFor(0, [&](const VideoFrame& f) {
        return (pixelAt(f, 610, 450) & 0xffffff) == red && (pixelAt(f, 1260, 700) & 0xffffff) == 0;
    }));

    int status = -1;
    test::runCommand("DISPLAY='" + server.display() + "' xrandr -s 640x480 2>&1", &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 500; ++i) {
        std::lock_guard lock(m);
        if (!reconfigured.empty()) break;
        std::this_thread::sleep_for(10ms);
    }
    {
        std::lock_guard lock(m);
        EXPECT_EQ(reconfigured, std::vector<std::string>{displayId});
        EXPECT_TRUE(disconnected.empty());
    }
    EXPECT_EQ(manager->healthState(), DeviceHealthState::degraded);

    // The stream goes on at its configured size, now showing the whole 640x480 screen: the window
    // is in the frame's bottom-right corner.
    ASSERT_TRUE(sink.waitFor(0, [&](const VideoFrame& f) {
        return f.width() == 1280 && f.height() == 720 && (pixelAt(f, 1260, 700) & 0xffffff) == red &&
               (pixelAt(f, 610, 450) & 0xffffff) == 0;
    }));
    EXPECT_TRUE(manager->isCapturing());
    EXPECT_EQ(errors.load(), 0);
    manager->stop();
}

TEST(ScreenStreamDesktop, CursorIsDrawnAtThePointerOverTheGrabbedPixels) {
    DOZIV_REQUIRE_DISPLAY();
    X11Desktop desktop;
    xcb_connection_t* c = desktop.connection();
    const uint32_t green = 0x0000ff00u;
    const uint32_t window = fillWindow(desktop, 100, 100, 300, 300, green);
    xcb_warp_pointer(c, XCB_NONE, desktop.root(), 0, 0, 0, 0, 250, 250);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: applied
    std::this_thread::sleep_for(100ms);

    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    auto* cursor = xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    ASSERT_TRUE(cursor);
    const int cw = cursor->width, ch = cursor->height, left = 250 - cursor->xhot, top = 250 - cursor->yhot;
    std::vector<uint32_t> image(xcb_xfixes_get_cursor_image_cursor_image(cursor),
                                xcb_xfixes_get_cursor_image_cursor_image(cursor) + size_t(cw) * ch);
    free(cursor);

    auto manager = ScreenCaptureManager::make();
    FrameSink sink;
    sink.attach(*manager);
    manager->start(
        ScreenCaptureConfiguration::forDisplay(std::nullopt, std::nullopt, false, 30, 1920, 1080, true, {}));
    ASSERT_TRUE(sink.waitFor(0, [](const VideoFrame&) { return true; }));
    manager->stop();
    std::lock_guard lock(sink.mutex);
    const VideoFrame& frame = *sink.last;
    ASSERT_EQ(frame.width(), 1920);
    // Source-over of the premultiplied cursor on green, opaque; outside the cursor, plain green.
    int drawn = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const uint32_t p = image[size_t(y) * cw + x];
            const uint32_t a = p >> 24;
            const uint8_t expected[4] = {uint8_t((p & 0xff) + 0 * (255 - a) / 255),
                                         uint8_t(((p >> 8) & 0xff) + 255 * (255 - a) / 255),
                                         uint8_t(((p >> 16) & 0xff) + 0 * (255 - a) / 255), 255};
            const uint8_t* got = frame.data() + size_t(top + y) * frame.stride() + size_t(left + x) * 4;
            ASSERT_EQ(std::memcmp(got, expected, 4), 0) << "cursor pixel " << x << "," << y;
            drawn += a != 0;
        }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(pixelAt(frame, 390, 390), 0xff00ff00u);
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

TEST(ScreenDisplayChangeDesktop, DeviceMonitorPlatformReportsTheModeChange) {
    DOZIV_REQUIRE_DISPLAY();
    if (!hasXephyr()) GTEST_SKIP() << "needs Xephyr (xserver-xephyr) for a resizable private server";
    NestedServer server(1280, 720);
    ASSERT_FALSE(server.display().empty()) << "Xephyr did not start";
    uint32_t displayId = 0;
    {
        X11Desktop desktop(server.display().c_str());
        auto monitors = desktop.monitors();
        ASSERT_EQ(monitors.size(), 1u);
        displayId = monitors.front().displayID;
    }
    // The platform watches $DISPLAY: point it at the nested server for this test only.
    const std::string saved = std::getenv("DISPLAY");
    setenv("DISPLAY", server.display().c_str(), 1);
    auto platform = DevicePlatformRegistry::makeMonitorPlatform();
    std::mutex m;
    std::condition_variable changed;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    platform->startObserving([](bool, const DeviceMonitorPlatform::CaptureDevice&) {},
                             [&](uint32_t id, uint32_t flags) {
                                 std::lock_guard lock(m);
                                 reports.emplace_back(id, flags);
                                 changed.notify_all();
                             });
    setenv("DISPLAY", saved.c_str(), 1);

    int status = -1;
    test::runCommand("DISPLAY='" + server.display() + "' xrandr -s 640x480 2>&1", &status);
    ASSERT_EQ(status, 0);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return !reports.empty(); }));
    }
    platform->stopObserving();
    std::lock_guard lock(m);
    for (const auto& [id, flags] : reports) {
        EXPECT_EQ(id, displayId);
        EXPECT_EQ(flags, DeviceMonitorPlatform::displaySetMode);  // not moved, not removed
    }
}

TEST(ScreenStreamDesktop, RegionOfOddWidthIsCopiedRowByRowWithTheCursor) {
    DOZIV_REQUIRE_DISPLAY();
    X11Desktop desktop;
    xcb_connection_t* c = desktop.connection();
    const uint32_t blue = 0x000000ffu;
    const uint32_t window = fillWindow(desktop, 100, 100, 300, 300, blue);
    xcb_warp_pointer(c, XCB_NONE, desktop.root(), 0, 0, 0, 0, 1500, 900);  // outside the region
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    // 802 pixels: rows of the frame are padded, so the grab is copied row by row.
    auto manager = ScreenCaptureManager::make();
    FrameSink sink;
    sink.attach(*manager);
    manager->start(ScreenCaptureConfiguration::forRegion(std::nullopt, 50, 60, 802, 452, false, 30, true));
    ASSERT_TRUE(sink.waitFor(0, [](const VideoFrame&) { return true; }));
    manager->stop();
    std::lock_guard lock(sink.mutex);
    const VideoFrame& frame = *sink.last;
    ASSERT_EQ(frame.width(), 802);
    ASSERT_GT(frame.stride(), 802 * 4);
    struct Probe {
        int x, y;
        bool inWindow;
    };
    // Window corners in frame coordinates, and just outside them; the last column and row too.
    const Probe probes[] = {{50, 40, true},  {349, 339, true},  {49, 40, false},  {350, 339, false},
                            {50, 39, false}, {801, 451, false}, {349, 340, false}};
    for (const auto& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint32_t pixel = pixelAt(frame, p.x, p.y);
        EXPECT_EQ(pixel >> 24, 0xffu);
        if (p.inWindow)
            EXPECT_EQ(pixel, 0xff0000ffu);
        else
            EXPECT_NE(pixel, 0xff0000ffu);
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
}
