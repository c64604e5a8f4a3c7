// A real recording onto a volume that fills up: the free-space reader reports a small volume whose
// free space shrinks with every byte the take writes.
#include "CoordinatorResilienceFakes.h"

#include "Coordinator/MonitoredDiskSpace.h"
#include "Utilities/SerialQueue.h"
#include "Utilities/Storage/DiskSpaceMonitor.h"
#include "support/Desktop.h"

#include <cstdlib>
#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t GiB = 1ULL << 30;

class CoordinatorPressureDesktopTest : public ResilienceFixture {};

TEST_F(CoordinatorPressureDesktopTest, AFillingVolumeStopsTheTakeWithAPlayableFile) {
    DOZIV_REQUIRE_DISPLAY();
    auto output = base / "filling.mp4";
    // Just above the critical line at the start: the take itself crosses it.
    const uint64_t startFree = 2 * GiB + 10'000;
    auto reader = [output](const DiskSpaceMonitor::URL&) {
        std::error_code error;
        auto written = std::filesystem::file_size(output, error);
        uint64_t used = error ? 0 : written;
        return std::optional(
            DiskSpaceMonitor::DiskSpaceInfo::make(3 * GiB, used > startFree ? 0 : startFree - used));
    };
    // The check runs every 100 ms instead of every 30 s.
    auto timers = [](SerialQueue& queue, double, std::function<void()> handler) {
        return std::shared_ptr<void>(std::make_shared<RepeatingTimer>(queue, 100ms, std::move(handler)));
    };
    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    env.diskSpace =
        std::make_shared<MonitoredDiskSpace>(std::make_shared<DiskSpaceMonitor>(5, 2, 1, reader, timers));
    auto c = coordinator = RecordingCoordinator::make(env);
    recordReports(*c);

    auto config = RecordingConfiguration::commandDefaults(output, CaptureMode::screen);
    config.videoWidth = 1280;
    config.videoHeight = 720;
    config.frameRate = 30;
    config.videoBitRate = 20'000'000;
    config.captureScreen = true;
    config.captureMicrophone = false;
    config.captureSystemAudio = false;
    c->performStartRecording(config);
    ASSERT_EQ(c->sessionState(), RecordingSessionState::recording);
    for (int i = 0; i < 600 && count("diskSpaceCriticalStopRequested") == 0; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(count("diskSpaceCriticalStopRequested"), 1)
        << std::filesystem::file_size(output) << " bytes; "
        << (c->status().errors.empty() ? "" : c->status().errors.back());
    auto codes = errorCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), RecordingErrorCode::diskSpaceCritical);

    // The application answers the request by stopping.
    auto url = c->performStopRecording();
    EXPECT_EQ(url, output);
    EXPECT_EQ(c->sessionState(), RecordingSessionState::idle);
    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + url.string() + "'");
    EXPECT_NE(streams.find("h264"), std::string::npos) << streams;
    auto duration = std::strtod(
        runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + url.string() + "'")
            .c_str(),
        nullptr);
    EXPECT_GT(duration, 0.1);
}

}  // namespace
}  // namespace doziv::test
