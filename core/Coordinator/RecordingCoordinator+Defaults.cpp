// The Linux collaborators the coordinator uses when its host supplies none: the FFmpeg master writer,
// the microphone manager over PulseAudio, the X11 screen stream, system audio from the default sink's
// monitor, the V4L2 cameras with their sidecar writer, and the free-space monitor.
#include "Audio/AudioCaptureManager.h"
#include "Audio/SystemAudioCapture.h"
#include "Camera/CameraCaptureManager.h"
#include "Camera/CameraSidecarWriter.h"
#include "Coordinator/MonitoredDiskSpace.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Log.h"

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
    explicit AssetWriterAdapter(const std::filesystem::path& url)
        : writer(std::make_unique<AssetWriter>(url)) {}
    std::filesystem::path outputURL() const override { return writer->outputURL(); }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeVideoInput(
        const VideoOutputSettings& s) override {
        return std::make_shared<AssetWriterInputAdapter>(writer->makeVideoInput(s));
    }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeAudioInput(
        const AudioOutputSettings& s) override {
        return std::make_shared<AssetWriterInputAdapter>(writer->makeAudioInput(s));
    }
    bool canAdd(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) const override {
        auto adapter = std::dynamic_pointer_cast<AssetWriterInputAdapter>(input);
        return adapter && writer->canAdd(adapter->input);
    }
    void add(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) override {
        if (auto adapter = std::dynamic_pointer_cast<AssetWriterInputAdapter>(input))
            writer->add(adapter->input);
    }
    void setMovieFragmentInterval(MediaTime interval) override { writer->setMovieFragmentInterval(interval); }
    MediaTime movieFragmentInterval() const override { return writer->movieFragmentInterval(); }
    bool startWriting() override { return writer->startWriting(); }
    void startSession(MediaTime t) override { writer->startSession(t); }
    void endSession(MediaTime t) override { writer->endSession(t); }
    void finishWriting(std::function<void()> completion) override {
        writer->finishWriting(std::move(completion));
    }
    void cancelWriting() override { writer->cancelWriting(); }
    AssetWriterStatus status() const override { return writer->status(); }
    std::optional<std::string> errorDescription() const override {
        auto error = writer->error();
        if (!error) return std::nullopt;
        return error->description();
    }
    std::unique_ptr<AssetWriter> writer;
};

// The camera's own file beside the master, written by CameraSidecarWriter.
class CameraSidecarAdapter final : public RecordingCoordinator::CameraSidecar {
public:
    explicit CameraSidecarAdapter(std::shared_ptr<CameraSidecarWriter> writer) : writer(std::move(writer)) {}
    void start() override {
        // The coordinator sets onFailure after making us and before the start.
        writer->onFailure = onFailure;
        writer->start();
    }
    void append(const std::shared_ptr<VideoFrame>& frame) override { writer->append(frame); }
    bool finish(std::optional<MediaTime> masterSessionStart, std::chrono::seconds timeout) override {
        return writer->finish(masterSessionStart, static_cast<double>(timeout.count())).get();
    }
    void cancel() override { writer->cancel(); }
    void waitForQueuedWork() override { writer->waitForQueuedWork(); }
    std::shared_ptr<CameraSidecarWriter> writer;
};

// The monitor of the default sink through SystemAudioCapture. The adapter is the capture's delegate;
// a delivery and stop() exclude each other so no buffer follows the stop.
class SystemAudioCaptureAdapter final : public RecordingCoordinator::SystemAudioSource,
                                        public SystemAudioCaptureDelegate,
                                        public std::enable_shared_from_this<SystemAudioCaptureAdapter> {
public:
    void start(int sampleRate, int channelCount, BufferHandler onBuffer, StopHandler onStop) override {
        {
            std::lock_guard guard(lock_);
            onBuffer_ = std::move(onBuffer);
            onStop_ = std::move(onStop);
        }
        capture_->setDelegate(weak_from_this());
        capture_->startCapture({}, sampleRate, channelCount);
    }
    void stop() override {
        capture_->stopCapture();
        std::lock_guard guard(lock_);
        onBuffer_ = nullptr;
        onStop_ = nullptr;
    }
    void systemAudioCaptureDidOutput(SystemAudioCapture&, const AudioBuffer& buffer) override {
        std::lock_guard guard(lock_);
        if (onBuffer_) onBuffer_(buffer);
    }
    void systemAudioCaptureDidEncounterError(SystemAudioCapture&, const Error& error) override {
        StopHandler handler;
        {
            std::lock_guard guard(lock_);
            handler = std::move(onStop_);
            onStop_ = nullptr;
            onBuffer_ = nullptr;
        }
        if (handler) handler(error);
    }

private:
    std::shared_ptr<SystemAudioCapture> capture_ = SystemAudioCapture::create();
    std::mutex lock_;
    BufferHandler onBuffer_;
    StopHandler onStop_;
};

// The cameras of the machine's camera layer (V4L2 with udev hot-plug); none when it offers none.
std::shared_ptr<CameraCaptureService> makeDefaultCameraManager() {
    try {
        return CameraCaptureManager::make();
    } catch (const std::exception& error) {
        logWarning("Coordinator", "⚠️ Camera capture unavailable: {}", error.what());
        return nullptr;
    }
}

}  // namespace

void RecordingCoordinator::installDefaultEnvironment(Environment& env) {
    if (!env.makeWriter) {
        env.makeWriter = [](const Path& url, const std::string&) -> std::shared_ptr<MasterWriter> {
            return std::make_shared<AssetWriterAdapter>(url);
        };
    }
    if (!env.makeAudioCaptureManager) {
        env.makeAudioCaptureManager =
            [](double rate, uint32_t channels,
               std::optional<std::string> device) -> std::shared_ptr<AudioCaptureService> {
            // The coordinator writes PCM itself: no encoder of the manager's own.
            auto manager = AudioCaptureManager::create(rate, channels, false);
            manager->setInputDevice(std::move(device));
            return manager;
        };
    }
    if (!env.screenCaptureManager) {
        try {
            env.screenCaptureManager = ScreenCaptureManager::make();
        } catch (const std::exception& error) {
            logWarning("Coordinator", "⚠️ Screen capture unavailable: {}", error.what());
        }
    }
    if (!env.makeSystemAudioSource) {
        env.makeSystemAudioSource = []() -> std::shared_ptr<SystemAudioSource> {
            return std::make_shared<SystemAudioCaptureAdapter>();
        };
    }
    if (!env.cameraCaptureManager) env.cameraCaptureManager = makeDefaultCameraManager();
    if (!env.makeCameraSidecar) {
        env.makeCameraSidecar =
            [](const Path& url, int width, int height, int frameRate,
               std::shared_ptr<TimestampSynchronizer> synchronizer,
               std::optional<RecordingProjectStorage::Reference> expected) -> std::shared_ptr<CameraSidecar> {
            return std::make_shared<CameraSidecarAdapter>(CameraSidecarWriter::make(
                url, width, height, frameRate, std::move(synchronizer), std::move(expected)));
        };
    }
    if (!env.diskSpace) env.diskSpace = MonitoredDiskSpace::make();
    if (!env.screenCapturePermission) {
        std::weak_ptr<ScreenCaptureService> weak = env.screenCaptureManager;
        env.screenCapturePermission = [weak] {
            auto manager = weak.lock();
            return manager && manager->requestPermission();
        };
    }
}

}  // namespace doziv
