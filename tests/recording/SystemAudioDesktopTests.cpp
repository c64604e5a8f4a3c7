// A real take of what the computer plays: a 1 kHz tone sent to the default output reaches the master's
// audio, mixed with the 440 Hz microphone sine (told apart by frequency).
#include "CoordinatorFakes.h"

#include "Video/AssetReader.h"
#include "support/Desktop.h"

#include <cmath>
#include <numbers>
#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

// The amplitude of `frequency` in a block of mono samples (Goertzel), about the tone's own amplitude.
double toneAmplitude(const std::vector<float>& block, double frequency, double sampleRate) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0, beforePrevious = 0;
    for (float sample : block) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(block.size());
}

// The first channel of the master's audio from `from` seconds on, in blocks of a tenth of a second.
std::vector<std::vector<float>> audioBlocks(const std::filesystem::path& url, double from, double* sampleRate) {
    AssetReader reader(url, false, true);
    std::vector<float> channel;
    double rate = 0;
    double start = -1;
    while (auto buffer = reader.nextAudioBuffer()) {
        rate = buffer->format.sampleRate;
        if (start < 0) start = buffer->pts.seconds();
        const auto channels = static_cast<size_t>(buffer->format.channels);
        for (size_t i = 0; i < buffer->samples.size(); i += channels) channel.push_back(buffer->samples[i]);
    }
    *sampleRate = rate;
    std::vector<std::vector<float>> blocks;
    if (rate <= 0) return blocks;
    const auto block = static_cast<size_t>(rate / 10);
    for (auto at = static_cast<size_t>(std::max(0.0, from - start) * rate); at + block <= channel.size(); at += block)
        blocks.emplace_back(channel.begin() + static_cast<std::ptrdiff_t>(at),
                            channel.begin() + static_cast<std::ptrdiff_t>(at + block));
    return blocks;
}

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
    double rate = 0;
    auto blocks = audioBlocks(url, 3.0, &rate);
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
