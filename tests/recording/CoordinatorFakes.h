#pragma once
// Stand-ins for the coordinator's platform: a writer whose finish is released by hand, capture
// sources that start or fail on demand, a disk of chosen free space and a scheduler fired by hand.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/Storage/RecordingLocationPolicy.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

namespace doziv::test {

struct FakeInput : RecordingCoordinator::MasterWriterInput {
    FakeInput(AssetWriterInput::MediaType type, int width, int height, int rate)
        : type(type), width(width), height(height), sampleRate(rate) {}
    AssetWriterInput::MediaType mediaType() const override { return type; }
    bool isReadyForMoreMediaData() const override { return !finished; }
    bool append(std::shared_ptr<const VideoFrame> frame) override {
        if (finished) return false;
        std::lock_guard guard(lock);
        times.push_back(frame->pts.seconds());
        return true;
    }
    bool append(const AudioBuffer& buffer) override {
        if (finished) return false;
        std::lock_guard guard(lock);
        audio.push_back({buffer.pts.seconds(), buffer.pts.seconds() + buffer.duration().seconds()});
        return true;
    }
    // The times of the appended frames, in seconds of the master's timeline.
    std::vector<double> frameTimes() {
        std::lock_guard guard(lock);
        return times;
    }
    // Where each appended audio buffer starts and ends, in seconds of the master's timeline.
    struct AudioSpan {
        double start, end;
    };
    std::vector<AudioSpan> audioSpans() {
        std::lock_guard guard(lock);
        return audio;
    }
    void markAsFinished() override { finished = true; }
    AssetWriterInput::MediaType type;
    int width, height, sampleRate;
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::vector<double> times;
    std::vector<AudioSpan> audio;
};

struct FakeWriter : RecordingCoordinator::MasterWriter {
    explicit FakeWriter(std::filesystem::path url) : url(std::move(url)) {}
    std::filesystem::path outputURL() const override { return url; }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeVideoInput(
        const VideoOutputSettings& s) override {
        return std::make_shared<FakeInput>(AssetWriterInput::MediaType::video, s.width, s.height, 0);
    }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeAudioInput(
        const AudioOutputSettings& s) override {
        return std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio, 0, 0, s.sampleRate);
    }
    bool canAdd(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>&) const override {
        return true;
    }
    void add(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) override {
        inputs.push_back(std::static_pointer_cast<FakeInput>(input));
    }
    void setMovieFragmentInterval(MediaTime interval) override { fragment = interval; }
    MediaTime movieFragmentInterval() const override { return fragment; }
    bool startWriting() override {
        if (failStart) {
            status_ = AssetWriterStatus::failed;
            return false;
        }
        std::ofstream(url, std::ios::binary) << std::string(bytesAtStart, 'x');
        status_ = AssetWriterStatus::writing;
        return true;
    }
    void startSession(MediaTime) override {}
    void endSession(MediaTime time) override {
        std::lock_guard guard(lock);
        sessionEnd = time;
    }
    void finishWriting(std::function<void()> completion) override {
        {
            std::lock_guard guard(lock);
            pendingCompletion = std::move(completion);
        }
        if (autoComplete) completeNow(AssetWriterStatus::completed);
    }
    // Ends the finish with `result` (from the test, on its thread).
    void completeNow(AssetWriterStatus result) {
        status_ = result;
        std::function<void()> completion;
        {
            std::lock_guard guard(lock);
            completion = std::move(pendingCompletion);
            pendingCompletion = nullptr;
        }
        if (completion) completion();
    }
    // Whether finishWriting has been called and waits for completeNow.
    bool finishPending() {
        std::lock_guard guard(lock);
        return pendingCompletion != nullptr;
    }
    void cancelWriting() override {
        status_ = AssetWriterStatus::cancelled;
        std::error_code error;
        std::filesystem::remove(url, error);
    }
    AssetWriterStatus status() const override { return status_; }
    std::optional<std::string> errorDescription() const override { return std::nullopt; }

    std::filesystem::path url;
    std::vector<std::shared_ptr<FakeInput>> inputs;
    MediaTime fragment = MediaTime::invalid();
    std::atomic<AssetWriterStatus> status_{AssetWriterStatus::unknown};
    std::optional<MediaTime> sessionEnd;  // under lock
    bool failStart = false;
    bool autoComplete = true;
    size_t bytesAtStart = 16;
    std::mutex lock;
    std::function<void()> pendingCompletion;
};

struct FakeScreen : ScreenCaptureService {
    bool isCapturing() const override { return capturing; }
    void start(const ScreenCaptureConfiguration& configuration) override {
        last = configuration;
        if (failure) std::rethrow_exception(failure);
        capturing = true;
    }
    void stop() override { capturing = false; }
    bool requestPermission() override { return permission; }
    std::vector<AvailableDisplay> getAvailableDisplays() override { return {}; }
    std::atomic<bool> capturing{false};
    bool permission = true;
    std::exception_ptr failure;
    std::optional<ScreenCaptureConfiguration> last;
};

struct FakeMicrophone : AudioCaptureService {
    bool isRecording() const override { return recording; }
    void setOnError(ErrorCallback) override {}
    void setOnAudioBuffer(AudioBufferCallback callback) override { onBuffer = std::move(callback); }
    void start() override { recording = true; }
    void stop() override { recording = false; }
    void requestPermission(std::function<void(bool)> completion) override { completion(true); }
    std::atomic<bool> recording{false};
    AudioBufferCallback onBuffer;
};

// The sink monitor: counts starts and stops, hands buffers in as the capture thread would.
struct FakeSystemAudio : RecordingCoordinator::SystemAudioSource {
    void start(int rate, int channels, BufferHandler buffer, StopHandler stop) override {
        if (failure) std::rethrow_exception(failure);
        std::lock_guard guard(lock);
        ++starts;
        sampleRate = rate;
        channelCount = channels;
        onBuffer = std::move(buffer);
        onStop = std::move(stop);
        running = true;
    }
    void stop() override {
        std::lock_guard guard(lock);
        if (running) ++stops;
        running = false;
        onBuffer = nullptr;
    }
    void deliver(const AudioBuffer& buffer) {
        BufferHandler handler;
        {
            std::lock_guard guard(lock);
            handler = onBuffer;
        }
        if (handler) handler(buffer);
    }
    std::mutex lock;
    int starts = 0, stops = 0, sampleRate = 0, channelCount = 0;
    bool running = false;
    std::exception_ptr failure;
    BufferHandler onBuffer;
    StopHandler onStop;
};

struct FakeDisk : RecordingCoordinator::DiskSpace {
    Check canStartRecording(const std::optional<std::filesystem::path>&) override {
        return evaluate(available);
    }
    void startMonitoring(std::chrono::seconds interval,
                         const std::optional<std::filesystem::path>&) override {
        monitoringInterval = interval;
    }
    void stopMonitoring() override { monitoringInterval.reset(); }
    std::optional<uint64_t> available = 100ULL << 30;
    std::optional<std::chrono::seconds> monitoringInterval;
};

// Delayed work kept until the test fires it.
struct ManualScheduler {
    struct Item {
        std::chrono::nanoseconds delay;
        std::function<void()> work;
    };
    void schedule(std::chrono::nanoseconds delay, std::function<void()> work) {
        std::lock_guard guard(lock);
        items.push_back({delay, std::move(work)});
    }
    // Fires every item scheduled with at least `delay`; returns how many ran.
    int fire(std::chrono::nanoseconds delay) {
        std::vector<Item> due;
        {
            std::lock_guard guard(lock);
            for (auto it = items.begin(); it != items.end();) {
                if (it->delay >= delay) {
                    due.push_back(std::move(*it));
                    it = items.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& item : due) item.work();
        return static_cast<int>(due.size());
    }
    std::optional<std::chrono::nanoseconds> longest() {
        std::lock_guard guard(lock);
        std::optional<std::chrono::nanoseconds> result;
        for (auto& item : items)
            if (!result || item.delay > *result) result = item.delay;
        return result;
    }
    std::mutex lock;
    std::vector<Item> items;
};

class CoordinatorFixture : public ::testing::Test {
public:
    void SetUp() override {
        RecordingLocationPolicy::setAcceptsTemporaryFileSystems(true);
        auto pattern = (std::filesystem::temp_directory_path() / "doziv-coordinator-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = std::filesystem::canonical(pattern);
        root = base / "Recordings";
        std::filesystem::create_directory(root);
        std::filesystem::create_directory(base / "state");
        ActiveRecordingMarkerStore::setStorageDirectoryOverride(base / "state");
        defaults = UserDefaults::inMemory();
        setLogSink([this](std::string_view line) {
            std::lock_guard guard(logLock);
            logLines.emplace_back(line);
        });
    }
    void TearDown() override {
        coordinator.reset();
        setLogSink(nullptr);
        ActiveRecordingMarkerStore::setStorageDirectoryOverride(std::nullopt);
        std::error_code error;
        std::filesystem::remove_all(base, error);
    }

    // `adjust` changes the fakes' environment before the coordinator is made.
    std::shared_ptr<RecordingCoordinator> makeCoordinator(
        const std::function<void(RecordingCoordinator::Environment&)>& adjust = {}) {
        RecordingCoordinator::Environment env;
        env.clock = clock;
        env.scheduleAfter = [this](std::chrono::nanoseconds delay, std::function<void()> work) {
            scheduler.schedule(delay, std::move(work));
        };
        // The fixed pauses take no time; a test may act inside one.
        env.sleep = [this](std::chrono::nanoseconds delay) {
            if (onSleep) onSleep(delay);
            std::this_thread::yield();
        };
        env.makeWriter = [this](const std::filesystem::path& url, const std::string&) {
            auto writer = std::make_shared<FakeWriter>(url);
            writer->failStart = failWriterStart;
            writer->autoComplete = autoComplete;
            writer->bytesAtStart = writerBytes;
            lastWriter = writer;
            return writer;
        };
        env.makeAudioCaptureManager = [this](double, uint32_t, std::optional<std::string>) {
            microphone = std::make_shared<FakeMicrophone>();
            return microphone;
        };
        env.screenCaptureManager = screen;
        env.makeSystemAudioSource = [this] {
            systemAudio = std::make_shared<FakeSystemAudio>();
            systemAudio->failure = systemAudioFailure;
            return systemAudio;
        };
        env.diskSpace = disk;
        env.screenCapturePermission = [this] { return screen->permission; };
        env.defaults = defaults;
        // Pacing duplicates would arrive on wall-clock time; tests tick it by hand.
        env.makeFramePacingTimer = [this](std::chrono::nanoseconds, std::function<void()> tick) {
            pacingTick = std::move(tick);
            return std::shared_ptr<void>(std::make_shared<int>(0));
        };
        if (adjust) adjust(env);
        coordinator = RecordingCoordinator::make(env);
        coordinator->setOnSessionEvent([this](const RecordingSessionEvent& event) {
            std::lock_guard guard(eventLock);
            events.push_back(std::string(event.name()));
        });
        return coordinator;
    }

    RecordingConfiguration configuration(const std::string& name = "take.mp4") {
        auto c = RecordingConfiguration::commandDefaults(base / name, CaptureMode::screen);
        c.videoWidth = 1280;
        c.videoHeight = 720;
        c.frameRate = 30;
        c.captureScreen = true;
        c.captureMicrophone = false;
        c.captureSystemAudio = false;
        c.audioSampleRate = 48000;
        c.audioChannels = 2;
        return c;
    }

    // A screen frame captured now on the fixture's clock, handed to the coordinator as the stream would.
    void deliverScreenFrame() {
        auto frame = VideoFrame::make(PixelFormat::BGRA, 64, 32);
        frame->pts = clock->hostTime();
        screen->onVideoFrame(frame);
    }

    bool logged(const std::string& text) {
        std::lock_guard guard(logLock);
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    int loggedCount(const std::string& text) {
        std::lock_guard guard(logLock);
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    std::vector<std::string> eventNames() {
        std::lock_guard guard(eventLock);
        return events;
    }

    std::filesystem::path base, root;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualScheduler scheduler;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>();
    std::shared_ptr<FakeMicrophone> microphone;
    std::shared_ptr<FakeSystemAudio> systemAudio;  // the last one made
    std::exception_ptr systemAudioFailure;
    std::shared_ptr<FakeWriter> lastWriter;
    bool failWriterStart = false;
    bool autoComplete = true;
    size_t writerBytes = 16;
    std::shared_ptr<RecordingCoordinator> coordinator;
    std::mutex eventLock;
    std::vector<std::string> events;
    std::function<void(std::chrono::nanoseconds)> onSleep;
    std::function<void()> pacingTick;
    std::mutex logLock;
    std::vector<std::string> logLines;
};

// The error a body threw, as its code, or nullopt.
template <typename Body>
std::optional<RecordingErrorCode> recordingErrorOf(Body&& body, std::string* description = nullptr) {
    try {
        body();
    } catch (const RecordingError& error) {
        if (description) *description = error.description();
        return error.code();
    }
    return std::nullopt;
}

}  // namespace doziv::test
