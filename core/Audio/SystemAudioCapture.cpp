#include "Audio/SystemAudioCapture.h"

#include "Audio/SystemAudioBackendRegistry.h"
#include "Utilities/Log.h"

namespace doziv {

SystemAudioCaptureError SystemAudioCaptureError::captureFailed(const std::exception& underlying) {
    const auto* error = dynamic_cast<const Error*>(&underlying);
    return {
        SystemAudioCaptureErrorCode::captureFailed,
        "System audio capture failed: " + (error ? error->description() : std::string(underlying.what()))};
}
SystemAudioCaptureError SystemAudioCaptureError::alreadyCapturing() {
    return {SystemAudioCaptureErrorCode::alreadyCapturing, "System audio capture is already active"};
}
SystemAudioCaptureError SystemAudioCaptureError::noDisplayAvailable() {
    return {SystemAudioCaptureErrorCode::noDisplayAvailable, "No display available for audio capture"};
}
SystemAudioCaptureError SystemAudioCaptureError::notAvailable() {
    return {SystemAudioCaptureErrorCode::notAvailable,
            "System audio capture requires a PulseAudio or PipeWire sound server"};
}

std::shared_ptr<SystemAudioCapture> SystemAudioCapture::create(BackendFactory makeBackend) {
    return std::shared_ptr<SystemAudioCapture>(new SystemAudioCapture(std::move(makeBackend)));
}

SystemAudioCapture::SystemAudioCapture(BackendFactory makeBackend) : makeBackend_(std::move(makeBackend)) {}

SystemAudioCapture::~SystemAudioCapture() {
    std::shared_ptr<SystemAudioStreamBackend> stream;
    {
        std::lock_guard g(stateLock_);
        stream = std::move(stream_);
    }
    if (stream) stream->stop();
}

void SystemAudioCapture::setDelegate(std::weak_ptr<SystemAudioCaptureDelegate> delegate) {
    std::lock_guard g(stateLock_);
    delegate_ = std::move(delegate);
}

bool SystemAudioCapture::isCapturing() const {
    std::lock_guard g(captureLock_);
    return isCapturing_;
}

bool SystemAudioCapture::isAvailable() {
    return SystemAudioBackendRegistry::isAvailable();
}

void SystemAudioCapture::setSinkName(std::optional<std::string> sinkName) {
    std::lock_guard g(stateLock_);
    sinkName_ = std::move(sinkName);
}

std::string SystemAudioCapture::currentSourceName() const {
    std::shared_ptr<SystemAudioStreamBackend> stream;
    {
        std::lock_guard g(stateLock_);
        stream = stream_;
    }
    return stream && isCapturing() ? stream->currentSourceName() : std::string();
}

void SystemAudioCapture::startCapture(const std::vector<std::string>& excludingApps, int sampleRate,
                                      int channelCount) {
    {
        // A start in progress counts as capturing, so overlapping starts cannot both pass.
        std::lock_guard g(captureLock_);
        if (isCapturing_ || isStarting_) throw SystemAudioCaptureError::alreadyCapturing();
        isStarting_ = true;
    }
    struct StartingGuard {
        SystemAudioCapture& self;
        ~StartingGuard() {
            std::lock_guard g(self.captureLock_);
            self.isStarting_ = false;
        }
    } startingGuard{*this};

    SystemAudioStreamBackend::Options options;
    // Matched exactly; a name that matches no running application leaves nothing out.
    options.excludedApplications = excludingApps;
    options.sampleRate = sampleRate;
    options.channelCount = channelCount;
    {
        std::lock_guard g(stateLock_);
        options.sinkName = sinkName_;
    }
    logInfo("SystemAudioCapture", "✅ Configured: {} Hz, {} channels", sampleRate, channelCount);

    auto stream = makeBackend_();
    if (!stream) throw SystemAudioCaptureError::notAvailable();
    {
        // Replaces an earlier stream, which is stopped already (stopCapture or its own stop).
        std::lock_guard g(stateLock_);
        stream_ = stream;
    }
    std::weak_ptr<SystemAudioCapture> weak = weak_from_this();
    stream->start(
        options,
        [weak](AudioBuffer buffer) {
            auto self = weak.lock();
            if (!self) return;
            self->captureQueue_.async([weak, buffer = std::move(buffer)] {
                if (auto self = weak.lock()) self->deliver(buffer);
            });
        },
        [weak](const Error& error) {
            if (auto self = weak.lock()) self->streamDidStop(error);
        });

    std::lock_guard g(captureLock_);
    isCapturing_ = true;
}

void SystemAudioCapture::stopCapture() {
    {
        std::lock_guard g(captureLock_);
        if (!isCapturing_) return;
        isCapturing_ = false;
    }
    std::shared_ptr<SystemAudioStreamBackend> stream;
    {
        std::lock_guard g(stateLock_);
        stream = std::move(stream_);
    }
    if (stream) stream->stop();
}

void SystemAudioCapture::streamDidStop(const Error& error) {
    {
        std::lock_guard g(captureLock_);
        isCapturing_ = false;
    }
    std::shared_ptr<SystemAudioCaptureDelegate> delegate;
    {
        std::lock_guard g(stateLock_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->systemAudioCaptureDidEncounterError(*this, error);
}

void SystemAudioCapture::deliver(const AudioBuffer& buffer) {
    {
        // Buffers queued before a stop are not delivered after it; those of a start in progress are.
        std::lock_guard g(captureLock_);
        if (!isCapturing_ && !isStarting_) return;
    }
    std::shared_ptr<SystemAudioCaptureDelegate> delegate;
    {
        std::lock_guard g(stateLock_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->systemAudioCaptureDidOutput(*this, buffer);
}

}  // namespace doziv
