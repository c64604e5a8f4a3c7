// Real captures from the private desktop's sound server. The shared sine source (module-sine-source,
// 440 Hz) has amplitude 0.5: measured once with parec, RMS 0.3535 of full scale.
#include "Audio/AudioCaptureManager.h"
#include "Device/Linux/PulseContext.h"
#include "Utilities/Clock.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {
struct Captured {
    std::mutex m;
    std::vector<float> left;
    double seconds = 0;
    MediaTime from = MediaTime::invalid();  // audio captured before this is not counted
    void add(const AudioBuffer& b) {
        std::lock_guard g(m);
        if (from.isNumeric() && b.pts < from) return;
        for (size_t i = 0; i < b.frameCount(); ++i) left.push_back(b.samples[i * b.format.channels]);
        seconds += double(b.frameCount()) / b.format.sampleRate;
    }
};

// Every delivered frame placed on the host clock by its buffer's stamp. The shared sine source has a
// fixed two-second latency: it renders two seconds at a time, so the audio of a wall-clock window
// arrives in lumps up to two seconds after the window; judging arrival times would measure the lumps.
// The stamps place each frame where it was captured, so a window of host time can be judged exactly.
struct Timeline {
    std::mutex m;
    double rate = 0;
    std::vector<std::pair<double, std::vector<float>>> buffers;  // start second, left channel
    double latestEnd = 0;
    void add(const AudioBuffer& b) {
        std::lock_guard g(m);
        rate = b.format.sampleRate;
        const double start = b.pts.seconds();
        std::vector<float> left(b.frameCount());
        for (size_t i = 0; i < left.size(); ++i) left[i] = b.samples[i * b.format.channels];
        latestEnd = std::max(latestEnd, start + double(left.size()) / rate);
        buffers.emplace_back(start, std::move(left));
    }
    double end() {
        std::lock_guard g(m);
        return latestEnd;
    }
    // Seconds of audio stamped inside [from, to), its left-channel samples, and the largest jump
    // between one buffer's end and the next one's start among buffers inside the window.
    struct Window {
        double seconds = 0;
        std::vector<float> left;
        double largestDiscontinuity = 0;
    };
    Window window(double from, double to) {
        std::lock_guard g(m);
        Window w;
        double expected = -1;
        for (auto& [start, left] : buffers) {
            const double end = start + double(left.size()) / rate;
            if (end <= from || start >= to) continue;
            if (expected >= 0 && start > from)
                w.largestDiscontinuity = std::max(w.largestDiscontinuity, std::abs(start - expected));
            expected = end;
            for (size_t i = 0; i < left.size(); ++i) {
                const double t = start + double(i) / rate;
                if (t < from || t >= to) continue;
                w.left.push_back(left[i]);
            }
        }
        w.seconds = double(w.left.size()) / rate;
        return w;
    }
};
}  // namespace

TEST(MicrophoneCaptureDesktop, FiveSecondsOfTheSineSource) {
    DOZIV_REQUIRE_PULSE();
    UserDefaults::overrideStandard(UserDefaults::inMemory());
    auto manager = AudioCaptureManager::create(48000, 2, false);
    Timeline timeline;
    manager->setOnAudioBuffer([&](const AudioBuffer& b) { timeline.add(b); });
    const auto clock = Clock::system();
    manager->start();
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::audioEngine);
    EXPECT_EQ(manager->voiceProcessingFallbackReason(), std::nullopt);
    // Judge five seconds of host time from one second after the start (past the stamps of the
    // connection burst), and wait for that audio to arrive: the source's latency, plus a margin for a
    // loaded machine.
    const double from = clock->seconds() + 1.0, to = from + 5.0;
    const double deadline = to + 8.0;
    while (timeline.end() < to + 0.05 && clock->seconds() < deadline) std::this_thread::sleep_for(20ms);
    manager->stop();
    UserDefaults::overrideStandard(nullptr);
    ASSERT_GE(timeline.end(), to) << "the audio of the window never arrived";
    const auto w = timeline.window(from, to);
    EXPECT_GE(w.seconds, 4.9);
    EXPECT_LE(w.seconds, 5.1);
    // Consecutive buffers follow each other: nothing lost or doubled inside the window.
    EXPECT_LT(w.largestDiscontinuity, 0.02);
    ASSERT_GT(w.left.size(), 48000u);
    double sum = 0;
    for (float v : w.left) sum += double(v) * v;
    EXPECT_NEAR(std::sqrt(sum / double(w.left.size())), 0.3535, 0.02);
}

TEST(MicrophoneCaptureDesktop, UnloadingTheSelectedSourceDisconnectsAndRecoveryGivesUp) {
    DOZIV_REQUIRE_PULSE();
    UserDefaults::overrideStandard(UserDefaults::inMemory());
    auto context = PulseContext::shared();
    const std::string name = "doziv_test_sine_" + std::to_string(getpid());
    const auto module =
        context->loadModule("module-sine-source", "source_name=" + name + " rate=48000 frequency=880");
    auto manager = AudioCaptureManager::create(48000, 2, false);
    manager->setRecoveryDelay(50ms);
    std::mutex m;
    std::vector<std::string> events;
    int failedAttempts = 0;
    Captured captured;
    manager->setOnAudioBuffer([&](const AudioBuffer& b) { captured.add(b); });
    manager->setOnDeviceDisconnected([&](const std::string& d) {
        std::lock_guard g(m);
        events.push_back("lost:" + d);
    });
    manager->setOnRecoveryFailed([&](const std::string& d, int n) {
        std::lock_guard g(m);
        events.push_back("failed:" + d);
        failedAttempts = n;
    });
    manager->setInputDevice(name);
    manager->start();
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::captureSession);
    EXPECT_EQ(manager->detectedInputSampleRate(), 48000);
    // Audio flows (past the session's format gate) before the source goes away.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard g(captured.m);
            if (captured.seconds > 0.05) break;
        }
        std::this_thread::sleep_for(20ms);
    }
    {
        std::lock_guard g(captured.m);
        EXPECT_GT(captured.seconds, 0.05);
    }
    context->unloadModule(module);
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard g(m);
            if (failedAttempts) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    manager->stop();
    UserDefaults::overrideStandard(nullptr);
    std::lock_guard g(m);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "lost:microphone");
    EXPECT_EQ(events.back(), "failed:microphone");
    EXPECT_EQ(failedAttempts, 3);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::failed);
}
