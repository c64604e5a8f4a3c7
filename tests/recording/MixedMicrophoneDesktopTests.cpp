// A real mixed take (microphone and system audio) with the lumpy sine microphone: its first lump
// arrives about two seconds late, and must still be in the master, not cut by the mixer.
#include "CoordinatorFakes.h"

#include "MasterAudio.h"
#include "support/Desktop.h"

#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

class MixedMicrophoneDesktopTest : public CoordinatorFixture {};

TEST_F(MixedMicrophoneDesktopTest, TheMicrophoneSineFillsTheMixedTrackAfterItsFirstLump) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    coordinator = RecordingCoordinator::make(env);
    auto config = RecordingConfiguration::commandDefaults(base / "mixed.mp4", CaptureMode::screen);
    // What the engine host records: the display's size at its default rates.
    config.videoWidth = 1920;
    config.videoHeight = 1080;
    config.captureScreen = true;
    config.captureMicrophone = true;
    config.captureSystemAudio = true;
    coordinator->performStartRecording(config);
    std::this_thread::sleep_for(8s);
    auto url = coordinator->performStopRecording();

    // The sine source's first lump covers the take from about its start: it is waited for, not cut,
    // so the sine runs from the first few blocks to the end.
    const MasterAudio audio(url);
    const double rate = audio.sampleRate;
    auto whole = audio.blocks(0.0);
    int wholeWithSine = 0;
    for (const auto& block : whole) wholeWithSine += toneAmplitude(block, 440, rate) >= 0.1;
    RecordProperty("wholeTakeBlocksWithSine",
                   std::to_string(wholeWithSine) + "/" + std::to_string(whole.size()));
    std::string lateLine = "none";
    {
        std::lock_guard guard(logLock);
        for (const auto& line : logLines)
            if (line.find("Late input dropped") != std::string::npos) lateLine = line;
    }
    RecordProperty("lateDrop", lateLine);
    auto fromTwoSeconds = audio.blocks(2.0);
    int laterWithSine = 0;
    for (const auto& block : fromTwoSeconds) laterWithSine += toneAmplitude(block, 440, rate) >= 0.1;
    RecordProperty("blocksWithSineFromTwoSeconds",
                   std::to_string(laterWithSine) + "/" + std::to_string(fromTwoSeconds.size()));
    constexpr double from = 0.3;
    auto blocks = audio.blocks(from);
    ASSERT_GE(blocks.size(), 70u) << "the master holds too little audio";
    std::vector<int> silent;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (toneAmplitude(blocks[i], 440, rate) < 0.1) silent.push_back(static_cast<int>(i));
    const double share = 1.0 - static_cast<double>(silent.size()) / static_cast<double>(blocks.size());
    std::string where;
    for (int i : silent) where += fmt::format(" {:.1f}s", from + i / 10.0);
    EXPECT_GE(share, 0.97) << "blocks without the 440 Hz sine at:" << where << "; " << lateLine;
}

}  // namespace
}  // namespace doziv::test
