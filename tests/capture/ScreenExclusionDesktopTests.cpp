// Windows left out of a display capture, and window capture of a covered window, on the private
// desktop: pixel probes of the delivered frames.
#include "Device/Linux/X11Desktop.h"
#include "Screen/ScreenCaptureManager.h"
#include "Screen/WindowCaptureGeometry.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

template <typename Done>
bool eventually(Done done) {
    for (int i = 0; i < 1500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// Managed top-level windows of one solid colour each, kept where they ask to be (USPosition).
class Painter {
public:
    ~Painter() {
        xcb_connection_t* c = desktop_.connection();
        for (uint32_t w : windows_) xcb_destroy_window(c, w);
        if (rootChanged_) {  // the server's own root background again, for the tests that follow
            const uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c, desktop_.root(), XCB_CW_BACK_PIXMAP, &none);
            xcb_clear_area(c, 0, desktop_.root(), 0, 0, 0, 0);
        }
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // done before we go
    }
    uint32_t open(uint32_t colour, int x, int y, int width, int height) {
        xcb_connection_t* c = desktop_.connection();
        const uint32_t id = xcb_generate_id(c);
        const uint32_t values[] = {colour};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, desktop_.root(), int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        uint32_t hints[18] = {1u | 2u, uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                            32, 18, hints);
        const char name[] = "Doziv probe";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        xcb_map_window(c, id);
        xcb_flush(c);
        windows_.push_back(id);
        return id;
    }
    // The root's own background, what shows where no window is.
    void setRootColour(uint32_t colour) {
        xcb_connection_t* c = desktop_.connection();
        xcb_change_window_attributes(c, desktop_.root(), XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(c, 0, desktop_.root(), 0, 0, 0, 0);
        xcb_flush(c);
        rootChanged_ = true;
    }
    std::optional<Rect> rectOf(uint32_t window) { return desktop_.windowRootRect(window); }

private:
    X11Desktop desktop_;
    std::vector<uint32_t> windows_;
    bool rootChanged_ = false;
};

// Frames of a running capture; `fresh` waits for a few frames captured after the call.
class FrameSink {
public:
    void attach(ScreenCaptureManager& manager) {
        manager.onVideoFrame = [this](std::shared_ptr<VideoFrame> frame) {
            std::lock_guard lock(mutex_);
            last_ = std::move(frame);
            ++count_;
        };
    }
    std::shared_ptr<VideoFrame> fresh() {
        const int64_t start = count();
        EXPECT_TRUE(eventually([&] { return count() >= start + 4; })) << "no frames";
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    int64_t count() {
        std::lock_guard lock(mutex_);
        return count_;
    }
    std::mutex mutex_;
    std::shared_ptr<VideoFrame> last_;
    int64_t count_ = 0;
};

// The colour at (x, y) as 0xRRGGBB.
uint32_t colourAt(const VideoFrame& frame, double x, double y) {
    const uint8_t* p = frame.data() + size_t(y) * size_t(frame.stride()) + size_t(x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kMagenta = 0xff00ff, kYellow = 0xffff00;

TEST(ScreenExclusionDesktop, ALeftOutWindowShowsWhatLiesBeneathUntilTheExclusionIsLifted) {
    DOZIV_REQUIRE_DISPLAY();
    Painter painter;
    painter.setRootColour(kMagenta);
    const uint32_t beneath = painter.open(kGreen, 300, 200, 400, 300);
    const uint32_t excluded = painter.open(kRed, 500, 350, 400, 300);
    std::optional<Rect> b, e;
    // Below and right of the green window, inside the red one.
    const auto overRootOf = [](const Rect& red) { return Point{red.maxX() - 20, red.maxY() - 20}; };
    // The window manager reparents and places each window in steps: wait until both stand where they
    // asked to be, not at a position read halfway.
    ASSERT_TRUE(eventually([&] {
        b = painter.rectOf(beneath);
        e = painter.rectOf(excluded);
        return b && e && b->width() == 400 && e->width() == 400 && b->intersects(*e) && !b->contains(*e) &&
               !b->contains(overRootOf(*e));
    })) << "the window manager did not map both windows";
    const Rect both = b->intersection(*e);
    const Point overBoth{both.midX(), both.midY()};
    const Point overRoot = overRootOf(*e);
    ASSERT_FALSE(b->contains(overRoot));

    auto manager = ScreenCaptureManager::make();
    FrameSink sink;
    sink.attach(*manager);
    manager->start(
        ScreenCaptureConfiguration::forDisplay(std::nullopt, std::nullopt, false, 30, 1920, 1080, false, {}));

    struct Step {
        const char* name;
        std::function<void()> change;
        uint32_t overBoth, overRoot;
    };
    const Step steps[] = {
        {"visible", [] {}, kRed, kRed},
        {"left out", [&] { manager->excludeAdditionalWindows({excluded}); }, kGreen, kMagenta},
        {"lifted live", [&] { manager->revokeAdditionalWindowExclusions({excluded}); }, kRed, kRed},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        auto frame = sink.fresh();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->width(), 1920);
        EXPECT_EQ(colourAt(*frame, overBoth.x, overBoth.y), step.overBoth);
        EXPECT_EQ(colourAt(*frame, overRoot.x, overRoot.y), step.overRoot);
        // The green window's own part never changes.
        EXPECT_EQ(colourAt(*frame, b->minX() + 10, b->minY() + 10), kGreen);
    }
    manager->stop();
}

TEST(ScreenExclusionDesktop, WindowCaptureRecordsACoveredWindowWhole) {
    DOZIV_REQUIRE_DISPLAY();
    Painter painter;
    const uint32_t captured = painter.open(kRed, 200, 150, 600, 400);
    const uint32_t cover = painter.open(kYellow, 500, 100, 500, 600);  // over the right half
    std::optional<Rect> w, c;
    ASSERT_TRUE(eventually([&] {
        w = painter.rectOf(captured);
        c = painter.rectOf(cover);
        return w && c && c->contains(Point{w->maxX() - 50, w->midY()});
    })) << "the window manager did not map both windows";

    auto manager = ScreenCaptureManager::make();
    FrameSink sink;
    sink.attach(*manager);
    manager->start(ScreenCaptureConfiguration::forWindow(captured, false, 30, false));
    auto frame = sink.fresh();
    manager->stop();
    ASSERT_TRUE(frame);
    // The window keeps its proportions in the frame; bars fill the rest.
    const Rect place =
        WindowCaptureGeometry::letterboxRect(w->size, Size{double(frame->width()), double(frame->height())});
    EXPECT_EQ(colourAt(*frame, place.minX() + place.width() * 0.25, place.midY()), kRed) << "left half";
    EXPECT_EQ(colourAt(*frame, place.minX() + place.width() * 0.9, place.midY()), kRed) << "covered half";
    if (place.minX() >= 2) {
        EXPECT_EQ(colourAt(*frame, 1, place.midY()), 0u) << "bar";
    }
}

}  // namespace
