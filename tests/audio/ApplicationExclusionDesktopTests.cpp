// Leaving applications out of system audio, for real: two tone players at different pitches play
// into a private output, and the captured audio is checked pitch by pitch (Goertzel).
#include "Audio/SystemAudioCapture.h"
#include "Device/Linux/PulseContext.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>

extern char** environ;

using namespace doziv;
using namespace std::chrono_literals;

namespace {

struct PrivateSink {
    std::shared_ptr<PulseContext> context = PulseContext::shared();
    std::string name;
    uint32_t module = PA_INVALID_INDEX;
    explicit PrivateSink(const std::string& tag)
        : name("doziv_test_" + tag + "_" + std::to_string(getpid())) {
        module = context->loadModule("module-null-sink", "sink_name=" + name + " rate=48000 channels=2");
    }
    ~PrivateSink() {
        if (module != PA_INVALID_INDEX) context->unloadModule(module);
    }
};

// Another process playing a steady tone under its own application name.
class TonePlayer {
public:
    TonePlayer(const std::string& application, const std::string& sink, double frequency) {
        file_ = std::filesystem::temp_directory_path() /
                ("doziv_tone_" + std::to_string(getpid()) + "_" + std::to_string(int(frequency)) + ".raw");
        {
            std::ofstream out(file_, std::ios::binary);
            for (int i = 0; i < 48000 * 30; ++i) {
                const float v =
                    0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / 48000));
                out.write(reinterpret_cast<const char*>(&v), sizeof v);
            }
        }
        const std::string clientName = "--client-name=" + application;
        const std::string device = "--device=" + sink;
        const std::string path = file_.string();
        const char* argv[] = {
            "pacat",        "--playback",       "--raw",        "--format=float32le", "--rate=48000",
            "--channels=1", clientName.c_str(), device.c_str(), path.c_str(),         nullptr};
        if (posix_spawnp(&pid_, "pacat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }
    ~TonePlayer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    bool started() const { return pid_ > 0; }

private:
    std::filesystem::path file_;
    pid_t pid_ = -1;
};

class Collector : public SystemAudioCaptureDelegate {
public:
    void systemAudioCaptureDidOutput(SystemAudioCapture&, const AudioBuffer& b) override {
        std::lock_guard g(m);
        for (size_t i = 0; i < b.frameCount(); ++i) left.push_back(b.samples[i * b.format.channels]);
        cv.notify_all();
    }
    void systemAudioCaptureDidEncounterError(SystemAudioCapture&, const Error&) override {}
    // Waits for `seconds` of audio after the first sound; returns that stretch (empty on time-out).
    std::vector<float> soundingStretch(double seconds) {
        std::unique_lock l(m);
        const auto wanted = static_cast<size_t>(seconds * 48000);
        size_t first = 0;
        const bool ok = cv.wait_for(l, 20s, [&] {
            first = 0;
            while (first < left.size() && std::abs(left[first]) < 0.01f) ++first;
            // A quarter second past the first sound, so that every player has joined in.
            return first < left.size() && left.size() >= first + 12000 + wanted;
        });
        if (!ok) return {};
        return {left.begin() + static_cast<std::ptrdiff_t>(first + 12000),
                left.begin() + static_cast<std::ptrdiff_t>(first + 12000 + wanted)};
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<float> left;
};

// Amplitude of one frequency in the samples (Goertzel), 0.3 for the players' full tone.
double amplitudeAt(const std::vector<float>& samples, double frequency) {
    const double w = 2 * std::numbers::pi * frequency / 48000;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

}  // namespace

TEST(ApplicationExclusionDesktop, AnExcludedApplicationsToneIsAbsentAndTheOthersPresent) {
    DOZIV_REQUIRE_PULSE();
    ASSERT_EQ(test::runCommand("command -v pacat >/dev/null && echo yes"), "yes\n");
    struct Case {
        std::vector<std::string> excluded;
        bool lowPresent, highPresent;
    };
    const Case cases[] = {
        {{}, true, true},  // nothing left out: the output's monitor, as ever
        {{"Doziv High Tone"}, true, false},
        {{"Doziv Low Tone"}, false, true},
        {{"doziv low tone", "Not Running"},
         true,
         true},  // names match exactly; unknown ones leave nothing out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.excluded));
        PrivateSink sink("exclude");
        auto collector = std::make_shared<Collector>();
        auto capture = SystemAudioCapture::create();
        capture->setDelegate(collector);
        capture->setSinkName(sink.name);
        capture->startCapture(c.excluded, 48000, 2);
        // The players start after the capture: their streams are followed as they appear.
        TonePlayer low("Doziv Low Tone", sink.name, 440), high("Doziv High Tone", sink.name, 1500);
        ASSERT_TRUE(low.started() && high.started());
        const auto stretch = collector->soundingStretch(1.0);
        capture->stopCapture();
        ASSERT_FALSE(stretch.empty()) << "no second of sound arrived";
        const double lowAmplitude = amplitudeAt(stretch, 440), highAmplitude = amplitudeAt(stretch, 1500);
        EXPECT_EQ(lowAmplitude > 0.2, c.lowPresent) << "440 Hz at " << lowAmplitude;
        EXPECT_EQ(highAmplitude > 0.2, c.highPresent) << "1500 Hz at " << highAmplitude;
        if (!c.lowPresent) {
            EXPECT_LT(lowAmplitude, 0.003);
        }
        if (!c.highPresent) {
            EXPECT_LT(highAmplitude, 0.003);
        }
    }
}
