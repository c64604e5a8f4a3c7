// Real recordings of the private display: every frame slot of the master holds exactly one frame, on a
// static screen (where the capture sends only occasional complete frames and the writer repeats the
// last one) as well as on a screen that changes a few times per second.
#include "CoordinatorFakes.h"

#include "Device/Linux/X11Desktop.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

std::vector<double> packetTimes(const std::filesystem::path& file) {
    std::istringstream text(
        runCommand("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
                   "-of csv=p=0 '" +
                   file.string() + "'"));
    std::vector<double> times;
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) times.push_back(std::strtod(line.c_str(), nullptr));
    std::sort(times.begin(), times.end());
    return times;
}

// A small window moved to a new place every `period` while it runs.
class MovingWindow {
public:
    explicit MovingWindow(std::chrono::milliseconds period) {
        xcb_connection_t* c = desktop_.connection();
        window_ = xcb_generate_id(c);
        const uint32_t values[] = {0x00ff8000u, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, desktop_.root(), 100, 100, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window_);
        xcb_flush(c);
        thread_ = std::thread([this, period, c] {
            for (uint32_t step = 0; running_; ++step) {
                const uint32_t position[] = {100 + (step % 10) * 60, 100 + (step % 7) * 40};
                xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
                xcb_flush(c);
                std::this_thread::sleep_for(period);
            }
        });
    }
    ~MovingWindow() {
        running_ = false;
        thread_.join();
        xcb_destroy_window(desktop_.connection(), window_);
        xcb_flush(desktop_.connection());
    }

private:
    X11Desktop desktop_;
    xcb_window_t window_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

class ScreenSlotsDesktopTest : public CoordinatorFixture {};

TEST_F(ScreenSlotsDesktopTest, EverySlotHoldsOneFrameOnQuietAndBusyScreens) {
    DOZIV_REQUIRE_DISPLAY();
    struct Case {
        const char* name;
        int frameRate;
        std::chrono::milliseconds movePeriod;  // 0: nothing moves
    };
    const Case cases[] = {
        {"static, 30 fps", 30, 0ms}, {"static, 60 fps", 60, 0ms}, {"moving, 30 fps", 30, 250ms}};
    constexpr double seconds = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<MovingWindow> mover;
        if (c.movePeriod.count() > 0) mover.emplace(c.movePeriod);
        std::this_thread::sleep_for(300ms);  // the screen settles before the take starts

        auto project = RecordingProjectStorage::reserve(root, "Slots", std::chrono::system_clock::now());
        RecordingCoordinator::Environment env;
        env.defaults = defaults;
        coordinator = RecordingCoordinator::make(env);
        auto config = RecordingConfiguration::commandDefaults(project.masterURL(), CaptureMode::screen);
        config.videoWidth = 1280;
        config.videoHeight = 720;
        config.frameRate = c.frameRate;
        config.captureScreen = true;
        config.captureMicrophone = false;
        config.captureSystemAudio = false;
        coordinator->performStartRecording(config);
        ASSERT_EQ(coordinator->sessionState(), RecordingSessionState::recording);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        auto url = coordinator->performStopRecording();
        const int64_t missing = coordinator->metricsSnapshot().missingFrameSlots;
        coordinator.reset();
        mover.reset();

        const auto times = packetTimes(url);
        ASSERT_GE(times.size(), 2u);
        const double frame = 1.0 / c.frameRate;
        double widest = 0;
        std::string holes;  // where the slots without a frame are
        for (size_t i = 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            widest = std::max(widest, gap);
            if (gap > 1.5 * frame)
                holes += " " + std::to_string(times[i - 1] - times.front()) + "+" + std::to_string(gap);
        }
        const double span = times.back() - times.front();
        EXPECT_LE(widest, 1.5 * frame) << "frame slots without a frame at" << holes;
        // Frames per ten seconds of the take: one per slot.
        EXPECT_NEAR(double(times.size() - 1) * seconds / span, c.frameRate * seconds, 1.0);
        EXPECT_GT(span, seconds / 2);  // a real take, whatever the start cost on a busy machine
        EXPECT_EQ(missing, 0);
    }
}

}  // namespace
}  // namespace doziv::test
