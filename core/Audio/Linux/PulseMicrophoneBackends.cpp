#include "Audio/Linux/PulseMicrophoneBackends.h"

#include "Audio/Linux/PulseAudioDeviceDirectory.h"
#include "Protocols/AudioCaptureService.h"
#include "Utilities/SerialQueue.h"

namespace doziv {

namespace {
// Callbacks of the sound server's thread must not call back into it; they hop here.
SerialQueue& eventQueue() {
    static SerialQueue queue("com.doziv.audio-events");
    return queue;
}

std::optional<PulseContext::SourceInfo> sourceById(PulseContext& c, AudioDeviceID id) {
    for (auto& s : c.sources())
        if (s.index + 1 == id) return s;
    return std::nullopt;
}
}  // namespace

// MARK: engine

PulseMicrophoneEngine::PulseMicrophoneEngine(std::shared_ptr<PulseContext> context)
    : context_(std::move(context)) {}

PulseMicrophoneEngine::~PulseMicrophoneEngine() {
    if (eventToken_) context_->removeEventHandler(eventToken_);
    stop();
}

std::string PulseMicrophoneEngine::sourceName() {
    std::lock_guard g(mutex_);
    if (voiceProcessingSource_) return *voiceProcessingSource_;
    return {};
}

AudioFormat PulseMicrophoneEngine::inputFormat() {
    auto name = sourceName();
    if (name.empty()) name = context_->serverInfo().defaultSourceName;
    auto s = name.empty() ? std::nullopt : context_->source(name);
    if (!s) return {0, 0};
    return {static_cast<double>(s->rate), s->channels};
}

bool PulseMicrophoneEngine::hasInputs() {
    return inputFormat().channels > 0;
}

void PulseMicrophoneEngine::installTap(std::function<void(AudioBuffer)> tap) {
    std::lock_guard g(mutex_);
    tap_ = std::move(tap);
}

void PulseMicrophoneEngine::removeTap() {
    std::lock_guard g(mutex_);
    tap_ = nullptr;
}

void PulseMicrophoneEngine::start() {
    {
        std::lock_guard g(mutex_);
        if (stream_) {
            stream_->setCorked(false);
            return;
        }
    }
    const auto format = inputFormat();
    if (format.channels <= 0) throw Error("No input source is available");
    PulseRecordStream::Options options;
    options.sourceName = sourceName();
    options.rate = static_cast<uint32_t>(format.sampleRate);
    options.channels = format.channels;
    options.streamName = "Doziv microphone";
    auto stream = std::make_unique<PulseRecordStream>(
        context_, options,
        [this, format](const float* samples, size_t frames, MediaTime host) {
            std::function<void(AudioBuffer)> tap;
            {
                std::lock_guard g(mutex_);
                tap = tap_;
            }
            if (!tap) return;
            tap(AudioBuffer::copyOf(format, samples, frames, host));
        },
        [this](PulseRecordStream::Status status) {
            if (status == PulseRecordStream::Status::suspended ||
                status == PulseRecordStream::Status::resumed)
                return;
            std::function<void()> handler;
            {
                std::lock_guard g(mutex_);
                handler = onChange_;
            }
            if (handler) eventQueue().async(handler);
        });
    stream->start();  // PulseError derives from Error
    std::lock_guard g(mutex_);
    stream_ = std::move(stream);
    streamFormat_ = format;
}

void PulseMicrophoneEngine::stop() {
    std::unique_ptr<PulseRecordStream> stream;
    {
        std::lock_guard g(mutex_);
        stream = std::move(stream_);
    }
    if (stream) stream->stop();
}

void PulseMicrophoneEngine::pause() {
    std::lock_guard g(mutex_);
    if (stream_) stream_->setCorked(true);
}

bool PulseMicrophoneEngine::isRunning() {
    std::lock_guard g(mutex_);
    return stream_ && stream_->isRunning();
}

void PulseMicrophoneEngine::setVoiceProcessingEnabled(bool enabled) {
    if (!enabled) {
        std::lock_guard g(mutex_);
        voiceProcessingSource_.reset();
        return;
    }
    // Voice processing is a filter source (module-echo-cancel) whose master is the device.
    std::string master;
    {
        std::lock_guard g(mutex_);
        if (boundDevice_) master = *boundDevice_;
    }
    if (master.empty()) master = context_->serverInfo().defaultSourceName;
    for (const auto& s : context_->sources()) {
        auto it = s.properties.find("device.master_device");
        if (s.driver.find("echo-cancel") != std::string::npos && it != s.properties.end() &&
            it->second == master) {
            std::lock_guard g(mutex_);
            voiceProcessingSource_ = s.name;
            return;
        }
    }
}

bool PulseMicrophoneEngine::isVoiceProcessingEnabled() {
    std::lock_guard g(mutex_);
    return voiceProcessingSource_.has_value();
}

bool PulseMicrophoneEngine::setInputDevice(AudioDeviceID device) {
    auto s = sourceById(*context_, device);
    if (!s) return false;
    std::lock_guard g(mutex_);
    boundDevice_ = s->name;
    return true;
}

std::optional<AudioDeviceID> PulseMicrophoneEngine::inputDevice() {
    std::string name;
    {
        std::lock_guard g(mutex_);
        if (!boundDevice_) return std::nullopt;
        name = *boundDevice_;
    }
    auto s = context_->source(name);
    if (!s) return std::nullopt;
    return s->index + 1;
}

void PulseMicrophoneEngine::setConfigurationChangeHandler(std::function<void()> handler) {
    {
        std::lock_guard g(mutex_);
        onChange_ = handler;
    }
    if (eventToken_) {
        context_->removeEventHandler(eventToken_);
        eventToken_ = 0;
    }
    if (!handler) return;
    // A change of the default input reconfigures the engine, as a hardware change would.
    lastDefault_ = context_->serverInfo().defaultSourceName;
    auto ctx = std::weak_ptr<PulseContext>(context_);
    auto last = std::make_shared<std::pair<std::mutex, std::string>>();
    last->second = lastDefault_;
    eventToken_ = context_->addEventHandler([handler, ctx, last](const PulseContext::Event& e) {
        if (e.facility != PulseContext::EventFacility::server) return;
        eventQueue().async([handler, ctx, last] {
            auto c = ctx.lock();
            if (!c) return;
            auto now = c->serverInfo().defaultSourceName;
            std::lock_guard g(last->first);
            if (now == last->second) return;
            last->second = now;
            handler();
        });
    });
}

// MARK: capture session

PulseMicrophoneCaptureSession::PulseMicrophoneCaptureSession(std::shared_ptr<PulseContext> context)
    : context_(std::move(context)) {}

PulseMicrophoneCaptureSession::~PulseMicrophoneCaptureSession() {
    stopRunning();
}

void PulseMicrophoneCaptureSession::openStream() {
    PulseRecordStream::Options options;
    options.sourceName = uid_;
    options.rate = static_cast<uint32_t>(rate_);
    options.channels = channels_;
    options.dontMove = true;
    options.streamName = "Doziv microphone";
    const AudioFormat format{rate_, channels_};
    auto stream = std::make_unique<PulseRecordStream>(
        context_, options,
        [this, format](const float* samples, size_t frames, MediaTime host) {
            std::function<void(AudioBuffer)> cb;
            {
                std::lock_guard g(mutex_);
                cb = onBuffer_;
            }
            if (!cb) return;
            cb(AudioBuffer::copyOf(format, samples, frames, host));
        },
        [this](PulseRecordStream::Status status) {
            if (status != PulseRecordStream::Status::failed &&
                status != PulseRecordStream::Status::terminated)
                return;
            std::function<void()> handler;
            {
                std::lock_guard g(mutex_);
                handler = onDisconnect_;
            }
            if (handler) eventQueue().async(handler);
        });
    stream->start();
    std::lock_guard g(mutex_);
    stream_ = std::move(stream);
}

void PulseMicrophoneCaptureSession::start(const std::string& uid, double rate, int channels,
                                          std::function<void(AudioBuffer)> onBuffer) {
    auto s = context_->source(uid);
    if (!s || s->isMonitor) throw AudioCaptureError(AudioCaptureErrorCode::deviceNotFound);
    {
        std::lock_guard g(mutex_);
        uid_ = uid;
        rate_ = rate;
        channels_ = channels;
        onBuffer_ = std::move(onBuffer);
    }
    try {
        openStream();
    } catch (const PulseError&) {
        throw AudioCaptureError(AudioCaptureErrorCode::cannotAddInput);
    }
}

void PulseMicrophoneCaptureSession::stopRunning() {
    std::unique_ptr<PulseRecordStream> stream;
    {
        std::lock_guard g(mutex_);
        stream = std::move(stream_);
    }
    if (stream) stream->stop();
}

void PulseMicrophoneCaptureSession::startRunning() {
    {
        std::lock_guard g(mutex_);
        if (stream_ && stream_->isRunning()) return;
    }
    stopRunning();
    try {
        openStream();
    } catch (const std::exception&) {
    }
}

bool PulseMicrophoneCaptureSession::isRunning() {
    std::lock_guard g(mutex_);
    return stream_ && stream_->isRunning();
}

bool PulseMicrophoneCaptureSession::inputIsConnected() {
    std::string uid;
    {
        std::lock_guard g(mutex_);
        uid = uid_;
    }
    return !uid.empty() && context_->source(uid).has_value();
}

void PulseMicrophoneCaptureSession::setDisconnectHandler(std::function<void()> handler) {
    std::lock_guard g(mutex_);
    onDisconnect_ = std::move(handler);
}

}  // namespace doziv
