// The Linux collaborators the coordinator uses when its host supplies none: the FFmpeg master writer,
// a PulseAudio microphone, the X11 screen stream and a statvfs free-space check.
#include "Audio/Linux/PulseContext.h"
#include "Audio/Linux/PulseRecordStream.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Log.h"

#include <sys/statvfs.h>

namespace doziv {
namespace {

class AssetWriterInputAdapter final : public RecordingCoordinator::MasterWriterInput {
public:
    explicit AssetWriterInputAdapter(std::shared_ptr<AssetWriterInput> input) : input(std::move(input)) {}
    AssetWriterInput::MediaType mediaType() const override { return input->mediaType(); }
    bool isReadyForMoreMediaData() const override { return input->isReadyForMoreMediaData(); }
    bool append(std::shared_ptr<const VideoFrame> frame) override { return input->append(std::move(frame)); }
    bool append(const AudioBuffer& buffer) override { return input->append(buffer); }
    void markAsFinished() override { input->markAsFinished(); }
    std::shared_ptr<AssetWriterInput> input;
};

class AssetWriterAdapter final : public RecordingCoordinator::MasterWriter {
public:
    explicit AssetWriterAdapter(const std::filesystem::path& url) : writer(std::make_unique<AssetWriter>(url)) {}
    std::filesystem::path outputURL() const override { return writer->outputURL(); }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeVideoInput(const VideoOutputSettings& s) override {
        return std::make_shared<AssetWriterInputAdapter>(writer->makeVideoInput(s));
    }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeAudioInput(const AudioOutputSettings& s) override {
        return std::make_shared<AssetWriterInputAdapter>(writer->makeAudioInput(s));
    }
    bool canAdd(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) const override {
        auto adapter = std::dynamic_pointer_cast<AssetWriterInputAdapter>(input);
        return adapter && writer->canAdd(adapter->input);
    }
    void add(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) override {
        if (auto adapter = std::dynamic_pointer_cast<AssetWriterInputAdapter>(input)) writer->add(adapter->input);
    }
    void setMovieFragmentInterval(MediaTime interval) override { writer->setMovieFragmentInterval(interval); }
    MediaTime movieFragmentInterval() const override { return writer->movieFragmentInterval(); }
    bool startWriting() override { return writer->startWriting(); }
    void startSession(MediaTime t) override { writer->startSession(t); }
    void endSession(MediaTime t) override { writer->endSession(t); }
    void finishWriting(std::function<void()> completion) override { writer->finishWriting(std::move(completion)); }
    void cancelWriting() override { writer->cancelWriting(); }
    AssetWriterStatus status() const override { return writer->status(); }
    std::optional<std::string> errorDescription() const override {
        auto error = writer->error();
        if (!error) return std::nullopt;
        return error->description();
    }
    std::unique_ptr<AssetWriter> writer;
};

// The microphone over one PulseAudio record stream. Data arrives on the sound server's thread and is
// handed to a queue of its own, so the coordinator never runs on the main-loop thread.
class PulseMicrophone final : public AudioCaptureService {
public:
    PulseMicrophone(double sampleRate, uint32_t channels, std::optional<std::string> deviceId)
        : sampleRate_(sampleRate), channels_(static_cast<int>(channels)), deviceId_(std::move(deviceId)) {}
    ~PulseMicrophone() override { stop(); }

    bool isRecording() const override { return stream_ && stream_->isRunning(); }
    void setOnError(ErrorCallback callback) override {
        std::lock_guard guard(lock_);
        onError_ = std::move(callback);
    }
    void setOnAudioBuffer(AudioBufferCallback callback) override {
        std::lock_guard guard(lock_);
        onAudioBuffer_ = std::move(callback);
    }
    void start() override {
        if (isRecording()) throw AudioCaptureError(AudioCaptureErrorCode::alreadyRecording);
        std::shared_ptr<PulseContext> context;
        try {
            context = PulseContext::shared();
        } catch (const std::exception& error) {
            throw AudioCaptureError::engineStartFailed(error);
        }
        PulseRecordStream::Options options;
        options.sourceName = deviceId_.value_or("");
        options.rate = static_cast<uint32_t>(sampleRate_);
        options.channels = channels_;
        options.dontMove = deviceId_.has_value();
        options.streamName = "Doziv microphone";
        auto format = AudioFormat{static_cast<double>(options.rate), channels_};
        auto queue = queue_;
        auto self = this;
        stream_ = std::make_unique<PulseRecordStream>(
            context, options,
            [queue, format, self](const float* samples, size_t frames, MediaTime hostTime) {
                AudioBuffer buffer;
                buffer.format = format;
                buffer.samples.assign(samples, samples + frames * static_cast<size_t>(format.channels));
                buffer.pts = hostTime;
                queue->async([self, buffer = std::move(buffer)] { self->deliver(buffer); });
            },
            [queue, self](PulseRecordStream::Status status) {
                if (status != PulseRecordStream::Status::failed && status != PulseRecordStream::Status::terminated)
                    return;
                queue->async([self] { self->fail(); });
            });
        try {
            stream_->start();
        } catch (const std::exception& error) {
            stream_.reset();
            throw AudioCaptureError::engineStartFailed(error);
        }
    }
    void stop() override {
        if (!stream_) return;
        stream_->stop();
        // No delivery may run once stop() returns: the owner may go away next.
        queue_->sync([] {});
        stream_.reset();
    }
    void requestPermission(std::function<void(bool)> completion) override {
        bool granted = true;
        try {
            PulseContext::shared();
        } catch (...) {
            granted = false;
        }
        if (completion) completion(granted);
    }

private:
    void deliver(const AudioBuffer& buffer) {
        AudioBufferCallback callback;
        {
            std::lock_guard guard(lock_);
            callback = onAudioBuffer_;
        }
        if (callback) callback(buffer);
    }
    void fail() {
        ErrorCallback callback;
        {
            std::lock_guard guard(lock_);
            callback = onError_;
        }
        if (callback) callback(AudioCaptureError(AudioCaptureErrorCode::deviceDisconnected));
    }

    double sampleRate_;
    int channels_;
    std::optional<std::string> deviceId_;
    std::mutex lock_;
    ErrorCallback onError_;
    AudioBufferCallback onAudioBuffer_;
    std::shared_ptr<SerialQueue> queue_ = std::make_shared<SerialQueue>("com.doziv.microphone");
    std::unique_ptr<PulseRecordStream> stream_;
};

class StatvfsDiskSpace final : public RecordingCoordinator::DiskSpace {
public:
    Check canStartRecording(const std::optional<std::filesystem::path>& folder) override {
        return evaluate(available(folder));
    }
    void startMonitoring(std::chrono::seconds interval, const std::optional<std::filesystem::path>& folder) override {
        std::lock_guard guard(lock_);
        timer_.reset();
        timer_ = std::make_unique<RepeatingTimer>(queue_, interval, [folder] {
            auto check = evaluate(available(folder));
            if (check.level != Level::ok) printLog("[DiskSpaceMonitor] {}", check.message);
        }, interval);
    }
    void stopMonitoring() override {
        std::lock_guard guard(lock_);
        timer_.reset();
    }

private:
    static std::optional<uint64_t> available(const std::optional<std::filesystem::path>& folder) {
        if (!folder) return std::nullopt;
        struct statvfs info {};
        if (::statvfs(folder->c_str(), &info) != 0) return std::nullopt;
        return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    }
    std::mutex lock_;
    SerialQueue queue_{"com.doziv.diskspace"};
    std::unique_ptr<RepeatingTimer> timer_;
};

}  // namespace

RecordingCoordinator::DiskSpace::Check RecordingCoordinator::DiskSpace::evaluate(std::optional<uint64_t> availableBytes,
                                                                               double warningGB, double criticalGB,
                                                                               double minimumGB) {
    if (!availableBytes) return {false, Level::insufficient, "Unable to check disk space"};
    double gb = static_cast<double>(*availableBytes) / static_cast<double>(1ULL << 30);
    if (gb < minimumGB)
        return {false, Level::insufficient,
                fmt::format("Insufficient disk space. Need at least {:.1f} GB, have {:.1f} GB", minimumGB, gb)};
    if (gb < criticalGB)
        return {true, Level::critical,
                fmt::format("Warning: Only {:.1f} GB available. Recording may stop unexpectedly.", gb)};
    if (gb < warningGB) return {true, Level::warning, fmt::format("Low disk space: {:.1f} GB available", gb)};
    return {true, Level::ok, fmt::format("{:.1f} GB available", gb)};
}

void RecordingCoordinator::installDefaultEnvironment(Environment& env) {
    if (!env.makeWriter) {
        env.makeWriter = [](const Path& url, const std::string&) -> std::shared_ptr<MasterWriter> {
            return std::make_shared<AssetWriterAdapter>(url);
        };
    }
    if (!env.makeAudioCaptureManager) {
        env.makeAudioCaptureManager = [](double rate, uint32_t channels, std::optional<std::string> device) {
            return std::make_shared<PulseMicrophone>(rate, channels, std::move(device));
        };
    }
    if (!env.screenCaptureManager) {
        try {
            env.screenCaptureManager = ScreenCaptureManager::make();
        } catch (const std::exception& error) {
            printLog("[Coordinator] ⚠️ Screen capture unavailable: {}", error.what());
        }
    }
    if (!env.diskSpace) env.diskSpace = std::make_shared<StatvfsDiskSpace>();
    if (!env.screenCapturePermission) {
        std::weak_ptr<ScreenCaptureService> weak = env.screenCaptureManager;
        env.screenCapturePermission = [weak] {
            auto manager = weak.lock();
            return manager && manager->requestPermission();
        };
    }
}

}  // namespace doziv
