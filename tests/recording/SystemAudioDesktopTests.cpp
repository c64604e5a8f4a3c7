// A real take of what the computer plays: a 1 kHz tone sent to the default output reaches the master's
// audio, mixed with the 440 Hz microphone sine (told apart by frequency).
#include "CoordinatorFakes.h"

#include "MasterAudio.h"
#include "support/Desktop.h"

#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

class SystemAudioDesktopTest : public CoordinatorFixture {};

TEST_F(SystemAudioDesktopTest, AToneOnTheDefaultOutputIsInTheMaster) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    // Twelve seconds of 1 kHz at half scale into the default output; it ends by itself.
    auto player = runCommand(
        "(ffmpeg -v quiet -f lavfi -i 'aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=12' -ac 2 -f s16le - | "
        "pacat --format=s16le --rate=48000 --channels=2 >/dev/null 2>&1 & echo $!)");

    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    coordinator = RecordingCoordinator::make(env);
    auto config = RecordingConfiguration::commandDefaults(base / "tone.mp4", CaptureMode::screen);
    config.videoWidth = 1280;
    config.videoHeight = 720;
    config.frameRate = 30;
    config.captureScreen = true;
    config.captureMicrophone = true;
    config.captureSystemAudio = true;
    coordinator->performStartRecording(config);
    std::this_thread::sleep_for(6s);
    auto url = coordinator->performStopRecording();
    if (!player.empty()) runCommand("kill " + player + " 2>/dev/null");

    // The monitor may start delivering up to two seconds late: look at the last part of the take.
    const MasterAudio audio(url);
    const double rate = audio.sampleRate;
    auto blocks = audio.blocks(3.0 - audio.startSeconds);
    ASSERT_GE(blocks.size(), 15u) << "the master holds too little audio";
    int withTone = 0;
    double loudest = 0;
    for (const auto& block : blocks) {
        const double tone = toneAmplitude(block, 1000, rate);
        loudest = std::max(loudest, tone);
        if (tone > 0.02) ++withTone;
    }
    EXPECT_GE(withTone, static_cast<int>(blocks.size()) * 3 / 4) << "loudest 1 kHz amplitude " << loudest;
}

}  // namespace
}  // namespace doziv::test
