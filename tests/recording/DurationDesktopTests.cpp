// A real ten-second recording of the private display with the sine microphone: the master and both of
// its tracks last as long as the recording ran. Audio running on past the video was the mixer's stop
// flush (half a second of buffered input written as blocks timed after the stop).
#include "CoordinatorFakes.h"

#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <cstdlib>
#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

double probeSeconds(const std::filesystem::path& file, const std::string& entries,
                    const std::string& select = "") {
    auto text = runCommand("ffprobe -v error " + select + " -show_entries " + entries + " -of csv=p=0 '" +
                           file.string() + "'");
    return std::strtod(text.c_str(), nullptr);
}

class DurationDesktopTest : public CoordinatorFixture {};

TEST_F(DurationDesktopTest, TenSecondMasterAndItsTracksLastTenSeconds) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    constexpr double seconds = 10.0;
    // Something changing on screen, so real frames arrive as well as paced ones.
    auto clockPid = runCommand("(xclock -update 1 >/dev/null 2>&1 & echo $!)");

    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    coordinator = RecordingCoordinator::make(env);
    // What the engine host records: the display's size at its default rates, microphone and system audio.
    auto config = RecordingConfiguration::commandDefaults(project.masterURL(), CaptureMode::screen);
    config.videoWidth = 1920;
    config.videoHeight = 1080;
    config.captureScreen = true;
    config.captureMicrophone = true;
    config.captureSystemAudio = true;
    coordinator->performStartRecording(config);
    ASSERT_EQ(coordinator->sessionState(), RecordingSessionState::recording);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    auto url = coordinator->performStopRecording();
    if (!clockPid.empty()) runCommand("kill " + clockPid + " 2>/dev/null");

    const double master = probeSeconds(url, "format=duration");
    const double video = probeSeconds(url, "stream=duration", "-select_streams v:0");
    const double audio = probeSeconds(url, "stream=duration", "-select_streams a:0");
    const char* hint = "audio past the video's end: the mixer's stop flush is being written";
    EXPECT_NEAR(master, seconds, 0.3) << hint;
    EXPECT_NEAR(video, seconds, 0.3);
    EXPECT_NEAR(audio, seconds, 0.3) << hint;
    EXPECT_NEAR(audio, video, 0.3) << hint;
}

}  // namespace
}  // namespace doziv::test
