// Real captures from the private desktop's sound server. The shared sine source (module-sine-source,
// 440 Hz) has amplitude 0.5: measured once with parec, RMS 0.3535 of full scale.
#include "Audio/AudioCaptureManager.h"
#include "Audio/Linux/PulseContext.h"
#include "Utilities/Clock.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <unistd.h>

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
}  // namespace

TEST(MicrophoneCaptureDesktop, FiveSecondsOfTheSineSource) {
    DOZIV_REQUIRE_PULSE();
    UserDefaults::overrideStandard(UserDefaults::inMemory());
    auto manager = AudioCaptureManager::create(48000, 2, false);
    Captured captured;
    manager->setOnAudioBuffer([&](const AudioBuffer& b) { captured.add(b); });
    manager->start();
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::audioEngine);
    EXPECT_EQ(manager->voiceProcessingFallbackReason(), std::nullopt);
    // The source pre-renders its latency at connection; measure the steady flow after it.
    std::this_thread::sleep_for(1s);
    double before;
    {
        std::lock_guard g(captured.m);
        before = captured.seconds;
    }
    std::this_thread::sleep_for(5s);
    manager->stop();
    UserDefaults::overrideStandard(nullptr);
    std::lock_guard g(captured.m);
    EXPECT_GE(captured.seconds - before, 4.9);
    EXPECT_LE(captured.seconds - before, 5.1);
    ASSERT_GT(captured.left.size(), 48000u);
    double sum = 0;
    const size_t from = 4800, to = captured.left.size() - 4800;
    for (size_t i = from; i < to; ++i) sum += double(captured.left[i]) * captured.left[i];
    EXPECT_NEAR(std::sqrt(sum / double(to - from)), 0.3535, 0.02);
}

TEST(MicrophoneCaptureDesktop, UnloadingTheSelectedSourceDisconnectsAndRecoveryGivesUp) {
    DOZIV_REQUIRE_PULSE();
    UserDefaults::overrideStandard(UserDefaults::inMemory());
    auto context = PulseContext::shared();
    const std::string name = "doziv_test_sine_" + std::to_string(getpid());
    const auto module = context->loadModule("module-sine-source", "source_name=" + name + " rate=48000 frequency=880");
    auto manager = AudioCaptureManager::create(48000, 2, false);
    manager->setRecoveryDelay(50ms);
    std::mutex m;
    std::vector<std::string> events;
    int failedAttempts = 0;
    Captured captured;
    manager->setOnAudioBuffer([&](const AudioBuffer& b) { captured.add(b); });
    manager->setOnDeviceDisconnected([&](const std::string& d) { std::lock_guard g(m); events.push_back("lost:" + d); });
    manager->setOnRecoveryFailed([&](const std::string& d, int n) {
        std::lock_guard g(m);
        events.push_back("failed:" + d);
        failedAttempts = n;
    });
    manager->setInputDevice(name);
    manager->start();
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::captureSession);
    EXPECT_EQ(manager->detectedInputSampleRate(), 48000);
    std::this_thread::sleep_for(500ms);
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
