// Several displays captured at once: one stream per display, frames tagged with their display, health
// per display. Rules on a fake back end; real frames on a private X server with two monitors.
#include "Device/DisplayReconfiguration.h"
#include "Device/Linux/X11Desktop.h"
#include "Protocols/ScreenCaptureService.h"
#include "Screen/Linux/X11ScreenStream.h"
#include "Screen/MultiDisplayCaptureManager.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

class FakeStream : public ScreenStream {
public:
    bool failStop = false;
    bool started = false, stopped = false;
    std::vector<ScreenStreamOutputType> outputs;
    SampleHandler handler;
    void addStreamOutput(ScreenStreamOutputType type, SampleHandler h, SerialQueue&) override {
        outputs.push_back(type);
        handler = std::move(h);
    }
    void startCapture() override { started = true; }
    void stopCapture() override {
        stopped = true;
        if (failStop) throw ScreenStreamBackendError("x", 1, "stuck");
    }
    void updateConfiguration(const StreamConfiguration&) override {}
    void updateContentFilter(const ContentFilter&) override {}
};

class FakeBackend : public ScreenStreamBackend {
public:
    ShareableContent content;
    std::map<uint32_t, std::shared_ptr<FakeStream>> streams;
    std::map<uint32_t, StreamConfiguration> configurations;
    ShareableContent shareableContent(bool, bool) override { return content; }
    std::shared_ptr<ScreenStream> makeStream(const ContentFilter& f, const StreamConfiguration& c,
                                             StopHandler) override {
        configurations[f.displayID] = c;
        return streams[f.displayID] = std::make_shared<FakeStream>();
    }
    std::shared_ptr<void> registerDisplayReconfiguration(DisplayReconfigurationHandler) override {
        return nullptr;
    }
};

struct MultiDisplay : ::testing::Test {
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::shared_ptr<MultiDisplayCaptureManager> manager;
    void SetUp() override {
        backend->content.displays = {{7, 1920, 1080, Rect(0, 0, 1920, 1080)},
                                     {9, 1280, 1024, Rect(1920, 0, 1280, 1024)},
                                     {4, 800, 600, Rect(3200, 0, 800, 600)}};
        manager = MultiDisplayCaptureManager::make(backend);
    }
};

TEST_F(MultiDisplay, StartsOneStreamPerDisplayInTheOrderAskedAndStopsThemAll) {
    EXPECT_TRUE(manager->startCapture({}, false, 30, true, 48000, 2).empty());
    auto handles = manager->startCapture({9, 4, 7}, true, 30, false, 44100, 1);
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[0], DisplayStreamHandle(9, "Display 1 (1280x1024)", 1280, 1024));
    EXPECT_EQ(handles[1], DisplayStreamHandle(4, "Display 2 (800x600)", 800, 600));
    EXPECT_EQ(handles[2].displayName, "Display 3 (1920x1080)");
    EXPECT_EQ(handles[2].nativeWidth, 1920);
    // Only the first display's stream carries system audio.
    EXPECT_TRUE(backend->configurations[9].capturesAudio);
    EXPECT_EQ(backend->configurations[9].sampleRate, 44100);
    EXPECT_FALSE(backend->configurations[4].capturesAudio);
    EXPECT_EQ(backend->streams[9]->outputs.size(), 2u);
    EXPECT_EQ(backend->streams[4]->outputs.size(), 1u);
    EXPECT_EQ(backend->configurations[4].width, 800);
    EXPECT_EQ(backend->configurations[4].queueDepth, 5);
    EXPECT_EQ(manager->activeDisplayCount(), 3);

    std::vector<uint32_t> failed;
    manager->onError = [&](std::exception_ptr, std::optional<uint32_t> id) {
        failed.push_back(id.value_or(0));
    };
    backend->streams[4]->failStop = true;
    manager->stopCapture(12345);  // not captured: nothing happens
    EXPECT_TRUE(failed.empty());
    manager->stopCapture();
    EXPECT_EQ(failed, std::vector<uint32_t>{4});
    for (uint32_t id : {9u, 4u, 7u}) EXPECT_TRUE(backend->streams[id]->stopped) << id;
    EXPECT_EQ(manager->activeDisplayCount(), 0);
    EXPECT_TRUE(manager->displayHandles().empty());
}

TEST_F(MultiDisplay, AnUnknownDisplayFailsTheStartButKeepsTheOnesBeforeIt) {
    try {
        manager->startCapture({7, 55, 9}, false, 30, true, 48000, 2);
        ADD_FAILURE() << "started an unknown display";
    } catch (const ScreenCaptureError& error) {
        EXPECT_EQ(error.description(), "Display not found: 55");
    }
    EXPECT_EQ(manager->activeDisplayCount(), 1);
    EXPECT_EQ(manager->getDisplayHealth(7), DeviceHealthState::healthy);
    EXPECT_EQ(manager->getDisplayHealth(9), DeviceHealthState::unknown);
    EXPECT_EQ(backend->streams.count(9), 0u);
    EXPECT_THROW(manager->startCapture({7}, false, 0, true, 48000, 2), ScreenCaptureError);
}

TEST_F(MultiDisplay, FramesAreTaggedAndDisplayChangesMarkHealth) {
    manager->startCapture({7, 9}, false, 30, true, 48000, 2);
    std::mutex m;
    std::vector<uint32_t> tags;
    manager->onVideoFrame = [&](std::shared_ptr<VideoFrame>, uint32_t id) {
        std::lock_guard lock(m);
        tags.push_back(id);
    };
    ScreenSample sample;
    sample.frame = VideoFrame::make(PixelFormat::BGRA, 2, 2);
    backend->streams[9]->handler(sample, ScreenStreamOutputType::screen);
    backend->streams[7]->handler(sample, ScreenStreamOutputType::screen);
    sample.isValid = false;  // an invalid sample is neither delivered nor counted
    backend->streams[7]->handler(sample, ScreenStreamOutputType::screen);
    EXPECT_EQ(tags, (std::vector<uint32_t>{9, 7}));

    struct Case {
        uint32_t display, flags;
        DeviceHealthState health;
        int disconnected, reconfigured;
    };
    const Case cases[] = {
        {7, kDisplayMovedFlag, DeviceHealthState::degraded, 0, 1},
        {9, kDisplayRemoveFlag | kDisplayMovedFlag, DeviceHealthState::disconnected, 1, 0},
        {7, kDisplayAddFlag, DeviceHealthState::healthy, 0, 0},     // after a reset: other changes do nothing
        {4, kDisplayRemoveFlag, DeviceHealthState::unknown, 0, 0},  // not captured
    };
    for (const auto& c : cases) {
        int disconnected = 0, reconfigured = 0;
        manager->onDisplayDisconnected = [&](uint32_t) { ++disconnected; };
        manager->onDisplayReconfigured = [&](uint32_t) { ++reconfigured; };
        manager->resetDisplayHealth(c.display);
        manager->handleDisplayReconfiguration(c.display, c.flags);
        EXPECT_EQ(manager->getDisplayHealth(c.display), c.health) << c.display << " " << c.flags;
        EXPECT_EQ(disconnected, c.disconnected);
        EXPECT_EQ(reconfigured, c.reconfigured);
    }
    manager->stopCapture();
}

// A private Xvfb of 2560x720 split into two RandR monitors, left and right.
class TwoMonitorServer {
public:
    TwoMonitorServer() {
        for (int attempt = 0; attempt < 8 && name_.empty(); ++attempt) {
            const std::string name = ":" + std::to_string(300 + (getpid() + attempt * 37) % 600);
            pid_ = fork();
            if (pid_ == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "2560x720x24", "-noreset", "-nolisten",
                       "tcp", "-nolisten", "local", "+extension", "RANDR", (char*)nullptr);
                _exit(127);
            }
            for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(50ms);
                try {
                    X11Desktop probe(name.c_str());
                    ucred peer{};
                    socklen_t size = sizeof peer;
                    if (getsockopt(xcb_get_file_descriptor(probe.connection()), SOL_SOCKET, SO_PEERCRED,
                                   &peer, &size) == 0 &&
                        peer.pid == pid_)
                        name_ = name;
                    break;  // answered: ours or someone else's
                } catch (const X11Error&) {
                }
            }
            if (name_.empty()) stop();
        }
        if (name_.empty()) return;
        int status = -1;
        test::runCommand("xrandr -d " + name_ +
                             " --setmonitor DozivLeft 1280/338x720/190+0+0 none && xrandr -d " + name_ +
                             " --setmonitor DozivRight 1280/338x720/190+1280+0 none",
                         &status);
        if (status != 0) name_.clear();
    }
    ~TwoMonitorServer() { stop(); }
    const std::string& name() const { return name_; }

private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    pid_t pid_ = 0;
    std::string name_;
};

TEST(MultiDisplayDesktop, TwoMonitorsDeliverFramesTaggedWithTheirOwnDisplay) {
    TwoMonitorServer server;
    ASSERT_FALSE(server.name().empty()) << "could not start a private Xvfb with two monitors";
    // Left half red, right half green, drawn on the root.
    X11Desktop painter(server.name().c_str());
    xcb_connection_t* c = painter.connection();
    const uint32_t colours[] = {0x00ff0000u, 0x0000ff00u};
    for (int half = 0; half < 2; ++half) {
        uint32_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, painter.root(), XCB_GC_FOREGROUND, &colours[half]);
        xcb_rectangle_t r{int16_t(half * 1280), 0, 1280, 720};
        xcb_poly_fill_rectangle(c, painter.root(), gc, 1, &r);
    }
    xcb_flush(c);

    auto manager = MultiDisplayCaptureManager::make(std::make_shared<X11ScreenStreamBackend>(server.name()));
    auto displays = manager->getAvailableDisplays();
    uint32_t left = 0, right = 0;
    X11Desktop reader(server.name().c_str());
    std::string seen;
    for (const auto& m : reader.monitors()) {
        seen +=
            " " + std::to_string(m.displayID) + "@" + std::to_string(m.rootX) + "+" + std::to_string(m.width);
        if (m.width == 1280 && m.rootX == 0) left = m.displayID;
        if (m.width == 1280 && m.rootX == 1280) right = m.displayID;
    }
    ASSERT_NE(left, 0u) << "monitors:" << seen;
    ASSERT_NE(right, 0u) << "monitors:" << seen;
    EXPECT_GE(displays.size(), 2u);

    std::mutex m;
    std::map<uint32_t, int> frames;
    std::map<uint32_t, uint32_t> centreColour;
    manager->onVideoFrame = [&](std::shared_ptr<VideoFrame> frame, uint32_t id) {
        const uint8_t* p = frame->data() + size_t(frame->height() / 2) * size_t(frame->stride()) +
                           size_t(frame->width() / 2) * 4;
        std::lock_guard lock(m);
        ++frames[id];
        centreColour[id] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    auto handles = manager->startCapture({right, left}, false, 30, false, 48000, 2);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[0].displayId, right);
    EXPECT_EQ(handles[0].width, 1280);
    EXPECT_EQ(manager->activeDisplayCount(), 2);
    // A static screen sends a complete frame a few times a second: wait for a few of each.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(m);
            if (frames[left] >= 3 && frames[right] >= 3) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    manager->stopCapture();
    std::lock_guard lock(m);
    EXPECT_GE(frames[left], 3);
    EXPECT_GE(frames[right], 3);
    EXPECT_EQ(centreColour[left], 0xff0000u);
    EXPECT_EQ(centreColour[right], 0x00ff00u);
    EXPECT_EQ(frames.size(), 2u) << "a frame tagged with a display that was not asked for";
}

}  // namespace
