// A real take with a pause in it: the master holds only the recorded time.
#include "CoordinatorFakes.h"

#include "support/Desktop.h"

#include <cstdlib>
#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

double probe(const std::string& entries, const std::filesystem::path& url) {
    return std::strtod(
        runCommand("ffprobe -v error " + entries + " -of csv=p=0 '" + url.string() + "'").c_str(), nullptr);
}

struct PauseCase {
    const char* name;
    bool microphone, systemAudio;
};

class CoordinatorPauseDesktopTest : public CoordinatorFixture,
                                    public ::testing::WithParamInterface<PauseCase> {};

// The microphone alone is written straight to its track; with system audio it goes through the mixer.
INSTANTIATE_TEST_SUITE_P(Sources, CoordinatorPauseDesktopTest,
                         ::testing::Values(PauseCase{"MicrophoneAndSystemAudio", true, true},
                                           PauseCase{"MicrophoneOnly", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CoordinatorPauseDesktopTest, ATwoSecondPauseInASixSecondTakeLeavesFourSeconds) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    coordinator = RecordingCoordinator::make(env);
    auto config = RecordingConfiguration::commandDefaults(base / "paused.mp4", CaptureMode::screen);
    config.videoWidth = 1280;
    config.videoHeight = 720;
    config.frameRate = 30;
    config.captureScreen = true;
    config.captureMicrophone = GetParam().microphone;
    config.captureSystemAudio = GetParam().systemAudio;
    config.audioSampleRate = 48000;
    config.audioChannels = 2;
    coordinator->performStartRecording(config);
    std::this_thread::sleep_for(2s);
    coordinator->performPauseRecording();
    std::this_thread::sleep_for(2s);
    coordinator->performResumeRecording();
    std::this_thread::sleep_for(2s);
    auto url = coordinator->performStopRecording();

    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_type,start_time,duration -of csv=p=0 '" +
                   url.string() + "'");
    const double video = probe("-select_streams v:0 -show_entries stream=duration", url);
    const double audio = probe("-select_streams a:0 -show_entries stream=duration", url);
    RecordProperty("videoSeconds", std::to_string(video));
    RecordProperty("audioSeconds", std::to_string(audio));
    EXPECT_NEAR(probe("-show_entries format=duration", url), 4.0, 0.4) << streams;
    EXPECT_NEAR(audio, 4.0, 0.4) << streams;
    EXPECT_NEAR(video, 4.0, 0.4);
    EXPECT_NEAR(audio, video, 0.3) << streams;
}

}  // namespace
}  // namespace doziv::test
