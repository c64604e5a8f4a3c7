#pragma once
// A coordinator in the middle of a recording, with a fake master writer, fake capture sources, a
// manual clock and a pacing timer the test ticks by hand.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace doziv::samplepaths {

class FakeInput : public RecordingCoordinator::MasterWriterInput {
public:
    explicit FakeInput(AssetWriterInput::MediaType type) : type_(type) {}
    AssetWriterInput::MediaType mediaType() const override { return type_; }
    bool isReadyForMoreMediaData() const override {
        ++readyChecks;
        if (busyChecksLeft > 0) {
            --busyChecksLeft;
            return false;
        }
        return ready.load();
    }
    bool append(std::shared_ptr<const VideoFrame> frame) override {
        if (onAppend) onAppend();
        if (!acceptAppends) return false;
        std::lock_guard guard(lock);
        frameTimes.push_back(frame->pts.seconds());
        frames.push_back(std::move(frame));
        return true;
    }
    bool append(const AudioBuffer& buffer) override {
        if (onAppend) onAppend();
        if (!acceptAppends) return false;
        std::lock_guard guard(lock);
        audio.push_back(buffer);
        return true;
    }
    void markAsFinished() override {}

    std::vector<double> times() {
        std::lock_guard guard(lock);
        return frameTimes;
    }

    std::atomic<bool> ready{true};
    std::atomic<bool> acceptAppends{true};
    mutable std::atomic<int> busyChecksLeft{0};
    mutable std::atomic<int> readyChecks{0};
    std::function<void()> onAppend;
    std::mutex lock;
    std::vector<double> frameTimes;
    std::vector<std::shared_ptr<const VideoFrame>> frames;
    std::vector<AudioBuffer> audio;

private:
    AssetWriterInput::MediaType type_;
};

class FakeWriter : public RecordingCoordinator::MasterWriter {
public:
    using Path = RecordingCoordinator::Path;
    Path outputURL() const override { return "/tmp/fake.mp4"; }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeVideoInput(
        const VideoOutputSettings&) override {
        return std::make_shared<FakeInput>(AssetWriterInput::MediaType::video);
    }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeAudioInput(
        const AudioOutputSettings&) override {
        return std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    }
    bool canAdd(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>&) const override {
        return true;
    }
    void add(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>&) override {}
    void setMovieFragmentInterval(MediaTime) override {}
    MediaTime movieFragmentInterval() const override { return MediaTime::invalid(); }
    bool startWriting() override { return true; }
    void startSession(MediaTime sourceTime) override { sessionStarts.push_back(sourceTime.seconds()); }
    void endSession(MediaTime) override {}
    void finishWriting(std::function<void()> completion) override { completion(); }
    void cancelWriting() override { status_ = AssetWriterStatus::cancelled; }
    AssetWriterStatus status() const override { return status_.load(); }
    std::optional<std::string> errorDescription() const override {
        std::lock_guard guard(lock);
        return error;
    }
    void fail(std::optional<std::string> description) {
        {
            std::lock_guard guard(lock);
            error = std::move(description);
        }
        status_ = AssetWriterStatus::failed;
    }

    std::atomic<AssetWriterStatus> status_{AssetWriterStatus::writing};
    mutable std::mutex lock;
    std::optional<std::string> error;
    std::vector<double> sessionStarts;
};

class FakeScreenSource : public ScreenCaptureService {
public:
    bool isCapturing() const override { return !stopped; }
    void start(const ScreenCaptureConfiguration&) override {}
    void stop() override {
        ++stopCount;
        stopped = true;
    }
    bool requestPermission() override { return true; }
    std::vector<AvailableDisplay> getAvailableDisplays() override { return {}; }
    std::atomic<int> stopCount{0};
    std::atomic<bool> stopped{false};
};

class FakeMicrophone : public AudioCaptureService {
public:
    bool isRecording() const override { return false; }
    void setOnError(ErrorCallback) override {}
    void setOnAudioBuffer(AudioBufferCallback) override {}
    void start() override {}
    void stop() override { ++stopCount; }
    void requestPermission(std::function<void(bool)> completion) override { completion(true); }
    std::atomic<int> stopCount{0};
};

class FakeDiskSpace : public RecordingCoordinator::DiskSpace {
public:
    Check canStartRecording(const std::optional<std::filesystem::path>&) override {
        return {true, Level::ok, {}};
    }
    void startMonitoring(std::chrono::seconds, const std::optional<std::filesystem::path>&) override {}
    void stopMonitoring() override { ++stopCount; }
    std::atomic<int> stopCount{0};
};

class SamplePathFixture : public ::testing::Test {
public:
    static constexpr double epochSeconds = 1000.0;

    void SetUp() override {
        setLogSink([this](std::string_view line) {
            std::lock_guard guard(logLock);
            logLines.emplace_back(line);
        });
        clock = std::make_shared<ManualClock>(std::chrono::seconds(1000));
        screen = std::make_shared<FakeScreenSource>();
        microphone = std::make_shared<FakeMicrophone>();
        disk = std::make_shared<FakeDiskSpace>();
        defaults = UserDefaults::inMemory();
        RecordingCoordinator::Environment env;
        env.clock = clock;
        env.screenCaptureManager = screen;
        auto mic = microphone;
        env.makeAudioCaptureManager = [mic](double, uint32_t, std::optional<std::string>) { return mic; };
        env.diskSpace = disk;
        env.defaults = defaults;
        env.screenCapturePermission = [] { return true; };
        env.scheduleAfter = [](std::chrono::nanoseconds, std::function<void()>) {};
        env.sleep = [this](std::chrono::nanoseconds) { ++sleeps; };
        env.makeFramePacingTimer = [this](std::chrono::nanoseconds interval, std::function<void()> tick) {
            pacingInterval = interval;
            pacingTick = std::move(tick);
            return std::shared_ptr<void>(std::make_shared<int>(0));
        };
        coordinator = RecordingCoordinator::make(std::move(env));
        coordinator->setOnSessionEvent([this](const RecordingSessionEvent& event) {
            std::lock_guard guard(logLock);
            events.push_back(event);
        });

        writer = std::make_shared<FakeWriter>();
        video = std::make_shared<FakeInput>(AssetWriterInput::MediaType::video);
        RecordingConfiguration configuration;
        configuration.frameRate = 30;
        configuration.videoWidth = 64;
        configuration.videoHeight = 32;
        configuration.captureScreen = true;
        configure(configuration);
        setTrack(&MasterWriterPipeline::Tracks::writer, writer);
        setTrack(&MasterWriterPipeline::Tracks::video, video);
        coordinator->synchronizer().initializeEpoch();
        coordinator->forceSessionStateForTesting(RecordingSessionState::recording);
        coordinator->setEffectiveCaptureForTesting(true, std::nullopt);
    }

    void TearDown() override {
        if (coordinator) {
            coordinator->pipeline().stopFramePacing();
            flush();
        }
        setLogSink(nullptr);
    }

    void configure(const RecordingConfiguration& configuration) {
        coordinator->beginTakeForTesting(configuration);
    }
    // Replaces one of the take's tracks (the writer, the video input, an audio input).
    template <typename Track, typename Value>
    void setTrack(Track MasterWriterPipeline::Tracks::*track, Value value) {
        auto tracks = coordinator->pipeline().tracks();
        tracks.*track = std::move(value);
        coordinator->pipeline().installTracks(std::move(tracks));
    }

    // A screen frame captured `seconds` after the recording's start.
    static std::shared_ptr<VideoFrame> frameAt(double seconds, int width = 64, int height = 32) {
        auto frame = VideoFrame::make(PixelFormat::BGRA, width, height);
        frame->pts = MediaTime::fromSeconds(epochSeconds + seconds, 1'000'000'000);
        frame->duration = MediaTime(1, 30);
        return frame;
    }
    static AudioBuffer audioAt(double seconds, std::vector<float> samples = std::vector<float>(960, 0.25f),
                               double rate = 48000) {
        AudioBuffer buffer;
        buffer.format = {rate, 2};
        buffer.samples = std::move(samples);
        buffer.pts = MediaTime::fromSeconds(seconds, 1'000'000'000);
        return buffer;
    }

    void flush() {
        coordinator->pipeline().queue().sync([] {});
    }
    void sendFrame(double seconds) {
        coordinator->pipeline().handleVideoFrame(frameAt(seconds));
        flush();
    }
    void tick() {
        coordinator->pipeline().queue().sync([this] {
            if (pacingTick) pacingTick();
        });
    }
    // Moves the manual clock to `seconds` after the recording's start.
    void setNow(double seconds) {
        clock->set(std::chrono::nanoseconds(static_cast<int64_t>((epochSeconds + seconds) * 1e9 + 0.5)));
    }

    int countLines(const std::string& prefix) {
        std::lock_guard guard(logLock);
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }
    template <typename T>
    std::vector<T> eventsOf() {
        std::lock_guard guard(logLock);
        std::vector<T> found;
        for (const auto& event : events)
            if (auto value = event.as<T>()) found.push_back(*value);
        return found;
    }
    std::vector<std::string> statusErrors() { return coordinator->status().errors; }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeScreenSource> screen;
    std::shared_ptr<FakeMicrophone> microphone;
    std::shared_ptr<FakeDiskSpace> disk;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<RecordingCoordinator> coordinator;
    std::shared_ptr<FakeWriter> writer;
    std::shared_ptr<FakeInput> video;
    std::function<void()> pacingTick;
    std::chrono::nanoseconds pacingInterval{0};
    std::atomic<int> sleeps{0};
    std::mutex logLock;
    std::vector<std::string> logLines;
    std::vector<RecordingSessionEvent> events;
};

}  // namespace doziv::samplepaths
