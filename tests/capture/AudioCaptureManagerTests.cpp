// The microphone manager against synthetic back ends: which back end a start picks and why, the
// voice-processing silence fallback (and what a failed one leaves behind), the capture-session
// format gate, gain, level and mute.
#include "Audio/AudioCaptureManager.h"
#include "Models/NoiseSuppressionDefaults.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

class FakeDirectory : public AudioDeviceDirectory {
public:
    std::vector<AudioInputDeviceRecord> devices;
    std::optional<std::string> defaultUID;
    std::vector<AudioInputDeviceRecord> inputDevices() override { return devices; }
    std::optional<std::string> defaultInputDeviceUID() override { return defaultUID; }
};

AudioInputDeviceRecord device(AudioDeviceID id, std::string uid, std::optional<AudioTransportType> transport,
                              int channels = 1) {
    AudioInputDeviceRecord r;
    r.id = id;
    r.uid = std::move(uid);
    r.name = r.uid;
    r.sampleRate = 48000;
    r.streamChannels = {channels};
    r.transport = transport;
    return r;
}

class FakeEngine : public MicrophoneEngine {
public:
    std::mutex m;
    AudioFormat format{48000, 1};
    bool voiceProcessingWorks = true, voiceProcessing = false, running = false;
    std::function<void(AudioBuffer)> tap;
    std::optional<AudioDeviceID> bound;
    AudioFormat inputFormat() override {
        std::lock_guard g(m);
        return format;
    }
    bool hasInputs() override { return inputFormat().channels > 0; }
    void installTap(std::function<void(AudioBuffer)> t) override {
        std::lock_guard g(m);
        tap = std::move(t);
    }
    void removeTap() override {
        std::lock_guard g(m);
        tap = nullptr;
    }
    void start() override {
        std::lock_guard g(m);
        running = true;
    }
    void stop() override {
        std::lock_guard g(m);
        running = false;
    }
    void pause() override { stop(); }
    bool isRunning() override {
        std::lock_guard g(m);
        return running;
    }
    void setVoiceProcessingEnabled(bool on) override {
        std::lock_guard g(m);
        voiceProcessing = on && voiceProcessingWorks;
    }
    bool isVoiceProcessingEnabled() override {
        std::lock_guard g(m);
        return voiceProcessing;
    }
    bool setInputDevice(AudioDeviceID d) override {
        std::lock_guard g(m);
        bound = d;
        return true;
    }
    std::optional<AudioDeviceID> inputDevice() override {
        std::lock_guard g(m);
        return bound;
    }
    void setConfigurationChangeHandler(std::function<void()>) override {}
    void push(AudioBuffer b) {
        std::function<void(AudioBuffer)> t;
        {
            std::lock_guard g(m);
            t = tap;
        }
        if (t) t(std::move(b));
    }
};

class FakeSession : public MicrophoneCaptureSession {
public:
    std::mutex m;
    int failuresLeft = 0;  // starts that throw before one succeeds
    int starts = 0;
    std::string uid;
    bool running = false;
    std::function<void(AudioBuffer)> onBuffer;
    void start(const std::string& u, double, int, std::function<void(AudioBuffer)> cb) override {
        std::lock_guard g(m);
        ++starts;
        if (failuresLeft > 0) {
            --failuresLeft;
            throw AudioCaptureError(AudioCaptureErrorCode::cannotAddInput);
        }
        uid = u;
        onBuffer = std::move(cb);
        running = true;
    }
    void stopRunning() override {
        std::lock_guard g(m);
        running = false;
    }
    void startRunning() override {
        std::lock_guard g(m);
        running = true;
    }
    bool isRunning() override {
        std::lock_guard g(m);
        return running;
    }
    bool inputIsConnected() override { return true; }
    void setDisconnectHandler(std::function<void()>) override {}
    void push(AudioBuffer b) {
        std::function<void(AudioBuffer)> cb;
        {
            std::lock_guard g(m);
            cb = onBuffer;
        }
        if (cb) cb(std::move(b));
    }
};

struct NoDevices : AudioInputDeviceEvents {
    uint64_t observe(std::function<void(Change)>) override { return 1; }
    void stopObserving(uint64_t) override {}
};

AudioBuffer constant(AudioFormat f, size_t frames, float value, double pts = 1.0) {
    AudioBuffer b;
    b.format = f;
    b.samples.assign(frames * size_t(f.channels), value);
    b.pts = MediaTime::fromSeconds(pts, 1'000'000'000);
    return b;
}

// What reaches the manager's callbacks, with a way to wait for it.
struct Sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<AudioBuffer> buffers, pcm;
    std::vector<std::pair<float, float>> levels;
    std::vector<std::string> errors, events;
    std::optional<DeviceHealthState> healthWhenLost;
    void note(std::function<void()> f) {
        std::lock_guard g(m);
        f();
        cv.notify_all();
    }
    // Some conditions change without a callback (a back end switching): poll those too.
    bool waitFor(std::function<bool()> p) {
        std::unique_lock l(m);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!p()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            cv.wait_for(l, 2ms);
        }
        return true;
    }
};

struct ManagerFixture : ::testing::Test {
    std::shared_ptr<FakeDirectory> directory = std::make_shared<FakeDirectory>();
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    Sink sink;
    std::shared_ptr<AudioCaptureManager> manager;

    void SetUp() override {
        UserDefaults::overrideStandard(defaults);
        directory->devices = {
            device(1, "builtin", AudioTransportType::builtIn), device(2, "usb", AudioTransportType::usb),
            device(3, "headset", AudioTransportType::bluetooth),
            device(4, "array", AudioTransportType::builtIn, 3), device(5, "mystery", std::nullopt)};
        directory->defaultUID = "builtin";
    }
    void TearDown() override {
        if (manager) manager->stop();
        UserDefaults::overrideStandard(nullptr);
    }
    void make(bool encoding = false) {
        MicrophoneBackendFactory f;
        f.directory = directory;
        f.makeEngine = [e = engine] { return e; };
        f.makeCaptureSession = [s = session] { return s; };
        manager = AudioCaptureManager::create(
            48000, 2, encoding, f, AudioInterruptionHandler::create(std::make_shared<NoDevices>(), nullptr));
        manager->setRecoveryDelay(1ms);
        manager->setOnAudioBuffer(
            [this](const AudioBuffer& b) { sink.note([&] { sink.buffers.push_back(b); }); });
        manager->setOnPCMBuffer([this](const AudioBuffer& b) { sink.note([&] { sink.pcm.push_back(b); }); });
        manager->setOnAudioLevel(
            [this](float l, float p) { sink.note([&] { sink.levels.emplace_back(l, p); }); });
        manager->setOnError(
            [this](const Error& e) { sink.note([&] { sink.errors.push_back(e.description()); }); });
        manager->setOnDeviceDisconnected([this](const std::string& d) {
            const auto health = manager->healthState();
            sink.note([&] {
                sink.events.push_back("lost:" + d);
                sink.healthWhenLost = health;
            });
        });
        manager->setOnDeviceReconnected(
            [this](const std::string& d) { sink.note([&] { sink.events.push_back("back:" + d); }); });
    }
    void noiseSuppression(bool on, bool killSwitch = false) {
        defaults->set(std::string(NoiseSuppressionDefaults::key), on);
        defaults->set(std::string(AudioCaptureManager::voiceProcessingKillSwitchKey), killSwitch);
    }
};

}  // namespace

TEST_F(ManagerFixture, BackEndChoiceAndReasons) {
    struct Case {
        std::optional<std::string> device;
        bool noiseSuppression, killSwitch, voiceProcessingWorks;
        MicrophoneCaptureBackend backend;
        std::optional<std::string> reason;
    };
    using B = MicrophoneCaptureBackend;
    const std::vector<Case> cases = {
        {std::nullopt, false, false, true, B::audioEngine, std::nullopt},
        {std::nullopt, true, true, true, B::audioEngine, "kill_switch_engaged"},
        {std::nullopt, true, false, true, B::voiceProcessingEngine, std::nullopt},
        {std::nullopt, true, false, false, B::audioEngine, "vp_enable_not_verified"},
        {"usb", false, false, true, B::captureSession, std::nullopt},
        {"usb", true, false, true, B::captureSession, "not_builtin_device"},
        {"headset", true, false, true, B::captureSession, "bluetooth_device"},
        {"array", true, false, true, B::captureSession, "multichannel_device_3ch"},
        {"mystery", true, false, true, B::captureSession, "transport_type_unknown"},
        {"builtin", true, true, true, B::captureSession, "kill_switch_engaged"},
        {"builtin", true, false, true, B::voiceProcessingEngine, std::nullopt},
        {"builtin", true, false, false, B::captureSession,
         "engine_start_failed: Failed to start audio engine: Voice processing requested but not active after "
         "enable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.value_or("default") + (c.noiseSuppression ? " ns" : "") +
                     (c.killSwitch ? " kill" : "") + (c.voiceProcessingWorks ? "" : " vp-broken"));
        engine = std::make_shared<FakeEngine>();
        engine->voiceProcessingWorks = c.voiceProcessingWorks;
        noiseSuppression(c.noiseSuppression, c.killSwitch);
        make();
        manager->setInputDevice(c.device);
        manager->start();
        EXPECT_TRUE(manager->isRecording());
        EXPECT_EQ(manager->captureBackend(), c.backend);
        EXPECT_EQ(manager->voiceProcessingFallbackReason(), c.reason);
        EXPECT_EQ(manager->isVoiceProcessingActive(), c.backend == B::voiceProcessingEngine);
        manager->stop();
        EXPECT_FALSE(manager->isRecording());
    }
}

TEST_F(ManagerFixture, AnUnknownDeviceFailsTheStartWithDeviceNotFound) {
    make();
    manager->setInputDevice("nowhere");
    try {
        manager->start();
        FAIL() << "started";
    } catch (const AudioCaptureError& e) {
        EXPECT_EQ(e.code(), AudioCaptureErrorCode::deviceNotFound);
        EXPECT_EQ(e.description(), "Specified audio device not found");
    }
    EXPECT_FALSE(manager->isRecording());
    manager->setInputDevice(std::nullopt);
    manager->start();
    EXPECT_THROW(manager->start(), AudioCaptureError);  // already recording
}

TEST_F(ManagerFixture, ASecondOfExactZerosFromVoiceProcessingFallsBackToTheCaptureSessionOnce) {
    noiseSuppression(true);
    make();
    manager->start();
    ASSERT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::voiceProcessingEngine);
    // Eleven 4096-frame zero buffers are 45056 frames, under a second at 48 kHz; the twelfth reaches it.
    for (int i = 0; i < 11; ++i) engine->push(constant({48000, 1}, 4096, 0.0f));
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 11; }));
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::voiceProcessingEngine);
    engine->push(constant({48000, 1}, 4096, 0.0f));
    ASSERT_TRUE(sink.waitFor([&] { return session->isRunning(); }));
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::captureSession);
    EXPECT_EQ(manager->voiceProcessingFallbackReason(), "vp_silent_input_fallback");
    EXPECT_EQ(session->uid, "builtin");  // the default input: nothing was selected
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->isVoiceProcessingEnabled());
    EXPECT_FALSE(manager->isVoiceProcessingActive());
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    // The writer's verdict later changes nothing: the fallback ran.
    manager->requestVoiceProcessingSilenceFallback();
    EXPECT_EQ(session->starts, 1);
}

TEST_F(ManagerFixture, ZerosThenSpeechKeepVoiceProcessing) {
    noiseSuppression(true);
    make();
    manager->start();
    for (int i = 0; i < 10; ++i) engine->push(constant({48000, 1}, 4096, 0.0f));
    for (int i = 0; i < 10; ++i) engine->push(constant({48000, 1}, 4096, 0.1f));
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 20; }));
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::voiceProcessingEngine);
    EXPECT_EQ(session->starts, 0);
}

TEST_F(ManagerFixture, AFailedFallbackReportsDegradedAndRecovers) {
    noiseSuppression(true);
    make();
    manager->start();
    session->failuresLeft = 1;  // the fallback's own start fails; the first recovery attempt succeeds
    manager->requestVoiceProcessingSilenceFallback();
    ASSERT_TRUE(sink.waitFor([&] { return sink.events.size() >= 2; }));
    {
        std::lock_guard g(sink.m);
        EXPECT_EQ(sink.errors, std::vector<std::string>{"Cannot add audio input to capture session"});
        EXPECT_EQ(sink.events, (std::vector<std::string>{"lost:microphone", "back:microphone"}));
        EXPECT_EQ(sink.healthWhenLost, DeviceHealthState::degraded);
    }
    EXPECT_TRUE(manager->isRecording());
    EXPECT_EQ(manager->captureBackend(), MicrophoneCaptureBackend::captureSession);
    EXPECT_EQ(manager->voiceProcessingFallbackReason(), "vp_silent_output_fallback");
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    EXPECT_EQ(session->starts, 2);
    // Audio flows again through the recovered session (past its format gate).
    for (int i = 0; i < 4; ++i) session->push(constant({48000, 2}, 480, 0.25f));
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 1; }));
}

TEST_F(ManagerFixture, AFallbackThatNeverFindsADeviceEndsFailedNotRecordingFine) {
    noiseSuppression(true);
    make();
    std::atomic<int> failedAttempts{0};
    manager->setOnRecoveryFailed([&](const std::string&, int n) { sink.note([&] { failedAttempts = n; }); });
    manager->start();
    session->failuresLeft = 100;
    manager->requestVoiceProcessingSilenceFallback();
    ASSERT_TRUE(sink.waitFor([&] { return failedAttempts == 3; }));
    EXPECT_EQ(manager->healthState(), DeviceHealthState::failed);
    EXPECT_TRUE(manager->isRecording());  // the session decides when to stop
}

TEST_F(ManagerFixture, CaptureSessionFormatGate) {
    struct Case {
        std::vector<int> channels;  // format of each buffer, by channel count
        std::vector<bool> delivered;
    };
    const std::vector<Case> cases = {
        {{2, 2, 2, 2, 2, 1, 2},
         {false, false, false, true, true, true, true}},                 // later changes do not close it
        {{2, 2, 1, 1, 1, 1}, {false, false, false, false, true, true}},  // a change restarts the count
    };
    for (const auto& c : cases) {
        session = std::make_shared<FakeSession>();
        sink.buffers.clear();
        make();
        manager->setInputDevice("usb");
        manager->start();
        for (size_t i = 0; i < c.channels.size(); ++i)
            session->push(constant({48000, c.channels[i]}, 480, 0.5f, double(i)));
        const size_t expected = size_t(std::count(c.delivered.begin(), c.delivered.end(), true));
        ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == expected; }));
        manager->stop();  // drains
        std::lock_guard g(sink.m);
        ASSERT_EQ(sink.buffers.size(), expected);
        size_t k = 0;
        for (size_t i = 0; i < c.delivered.size(); ++i)
            if (c.delivered[i]) {
                EXPECT_EQ(sink.buffers[k++].pts.seconds(), double(i));
            }
    }
}

TEST_F(ManagerFixture, GainIsClampedAndScalesEverySampleAndLevelsAreInDecibels) {
    make();
    manager->setInputGain(5);
    EXPECT_EQ(manager->inputGain(), 4.0f);
    manager->setInputGain(-1);
    EXPECT_EQ(manager->inputGain(), 0.0f);

    engine->format = {48000, 2};
    manager->start();
    manager->setInputGain(0.5f);
    engine->push(constant({48000, 2}, 1024, 0.8f));
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 1; }));  // gain applies per buffer
    manager->setInputGain(1.0f);
    engine->push(constant({48000, 2}, 1024, 1.0f));
    engine->push(constant({48000, 2}, 1024, 0.0f));
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 3 && sink.levels.size() == 3; }));
    std::lock_guard g(sink.m);
    for (float v : sink.buffers[0].samples) ASSERT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(sink.buffers[0].format, (AudioFormat{48000, 2}));
    EXPECT_EQ(sink.pcm.size(), 3u);
    EXPECT_NEAR(sink.levels[1].first, 0.0f, 1e-4);  // full scale
    EXPECT_NEAR(sink.levels[1].second, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(sink.levels[2].first, -80.0f);  // digital silence: the floor
    EXPECT_FLOAT_EQ(sink.levels[2].second, -80.0f);
}

TEST_F(ManagerFixture, MonoInputIsDuplicatedIntoBothChannels) {
    make();
    manager->start();
    auto mono = constant({48000, 1}, 4, 0);
    mono.samples = {0.1f, 0.2f, 0.3f, 0.4f};
    engine->push(mono);
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 1; }));
    std::lock_guard g(sink.m);
    EXPECT_EQ(sink.buffers[0].samples, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.4f, 0.4f}));
    EXPECT_EQ(sink.buffers[0].pts, mono.pts);
}

TEST_F(ManagerFixture, MutedDeliversNothingButTheSilenceCheckStillListens) {
    noiseSuppression(true);
    make();
    manager->start();
    manager->setMuted(true);
    // The fallback runs on the twelfth buffer, so once the session runs all twelve were handled muted.
    for (int i = 0; i < 12; ++i) engine->push(constant({48000, 1}, 4096, 0.0f));
    ASSERT_TRUE(sink.waitFor([&] { return session->isRunning(); }));
    EXPECT_EQ(manager->voiceProcessingFallbackReason(), "vp_silent_input_fallback");
    std::lock_guard g(sink.m);
    EXPECT_TRUE(sink.buffers.empty());
    EXPECT_TRUE(sink.pcm.empty());
    EXPECT_TRUE(sink.levels.empty());
}

TEST_F(ManagerFixture, MutedEngineBuffersAreDroppedUntilUnmuted) {
    make();
    manager->start();
    manager->setMuted(true);
    EXPECT_TRUE(manager->isMuted());
    for (int i = 0; i < 3; ++i) engine->push(constant({48000, 1}, 1024, 0.5f));
    manager->stop();  // drains the buffer queue
    {
        std::lock_guard g(sink.m);
        EXPECT_TRUE(sink.buffers.empty() && sink.pcm.empty() && sink.levels.empty());
    }
    manager->setMuted(false);
    manager->start();
    engine->push(constant({48000, 1}, 1024, 0.5f));
    ASSERT_TRUE(sink.waitFor([&] { return sink.buffers.size() == 1 && sink.levels.size() == 1; }));
}

TEST_F(ManagerFixture, EncodedPacketsOfTheWrongFormatAreDropped) {
    make(true);
    std::vector<const EncodedAudioPacket*> received;
    manager->setOnEncodedBuffer([&](const EncodedAudioPacket& p) { received.push_back(&p); });
    auto encoder = AudioEncoder::create(48000, 2, 128000);
    struct Case {
        double rate;
        int channels;
        bool empty, delivered;
    };
    for (const auto& c : std::vector<Case>{{48000, 2, false, true},
                                           {44100, 2, false, false},
                                           {48000, 1, false, false},
                                           {48000, 2, true, false}}) {
        auto description = std::make_shared<AACFormatDescription>();
        description->sampleRate = c.rate;
        description->channels = c.channels;
        EncodedAudioPacket packet;
        packet.formatDescription = description;
        if (!c.empty) packet.data = {0x21, 0x10};
        received.clear();
        manager->audioEncoderDidEncode(*encoder, packet);
        ASSERT_EQ(received.size(), c.delivered ? 1u : 0u) << c.rate << " Hz " << c.channels << "ch";
        if (c.delivered) {
            EXPECT_EQ(received[0], &packet);  // unchanged: the very packet
        }
    }
}
