#include "Audio/AudioCaptureManager.h"

#include "Models/NoiseSuppressionDefaults.h"
#include "Utilities/Clock.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace doziv {

namespace {
std::mutex generationLock;
int64_t voiceProcessingGeneration = 0;
AudioLogThrottle gateLog;

std::string describe(const AudioFormat& f) {
    return fmt::format("{}Hz/{}ch", f.sampleRate, f.channels);
}
}  // namespace

std::shared_ptr<AudioCaptureManager> AudioCaptureManager::create(
    double sampleRate, uint32_t channels, bool enableEncoding, MicrophoneBackendFactory backends,
    std::shared_ptr<AudioInterruptionHandler> interruptions) {
    if (!interruptions) {
        auto devices = backends.makeDeviceEvents ? backends.makeDeviceEvents() : nullptr;
        interruptions = AudioInterruptionHandler::create(std::move(devices), SystemSleepEvents::system());
    }
    std::shared_ptr<AudioCaptureManager> m(
        new AudioCaptureManager(sampleRate, channels, enableEncoding, std::move(backends)));
    m->interruptionHandler_ = interruptions;
    interruptions->setDelegate(m);
    interruptions->startObserving();
    return m;
}

AudioCaptureManager::AudioCaptureManager(double sampleRate, uint32_t channels, bool enableEncoding,
                                         MicrophoneBackendFactory backends)
    : targetSampleRate_(sampleRate),
      targetChannels_(channels),
      enableEncoding_(enableEncoding),
      backends_(std::move(backends)),
      queries_(backends_.directory) {
    if (backends_.makeEngine) engine_ = backends_.makeEngine();
}

AudioCaptureManager::~AudioCaptureManager() {
    if (interruptionHandler_) interruptionHandler_->stopObserving();
}

bool AudioCaptureManager::isRecording() const {
    std::lock_guard g(recordingLock_);
    return isRecording_;
}
void AudioCaptureManager::setOnError(ErrorCallback cb) {
    std::lock_guard g(callbackLock_);
    onError_ = std::move(cb);
}
void AudioCaptureManager::setOnAudioBuffer(AudioBufferCallback cb) {
    std::lock_guard g(callbackLock_);
    onAudioBuffer_ = std::move(cb);
}
void AudioCaptureManager::setOnAudioLevel(std::function<void(float, float)> cb) {
    std::lock_guard g(callbackLock_);
    onAudioLevel_ = std::move(cb);
}
void AudioCaptureManager::setOnPCMBuffer(std::function<void(const AudioBuffer&)> cb) {
    std::lock_guard g(callbackLock_);
    onPCMBuffer_ = std::move(cb);
}
void AudioCaptureManager::setOnEncodedBuffer(std::function<void(const EncodedAudioPacket&)> cb) {
    std::lock_guard g(callbackLock_);
    onEncodedBuffer_ = std::move(cb);
}
void AudioCaptureManager::setOnDeviceDisconnected(std::function<void(const std::string&)> cb) {
    std::lock_guard g(callbackLock_);
    onDeviceDisconnected_ = std::move(cb);
}
void AudioCaptureManager::setOnDeviceReconnected(std::function<void(const std::string&)> cb) {
    std::lock_guard g(callbackLock_);
    onDeviceReconnected_ = std::move(cb);
}
void AudioCaptureManager::setOnRecoveryFailed(std::function<void(const std::string&, int)> cb) {
    std::lock_guard g(callbackLock_);
    onRecoveryFailed_ = std::move(cb);
}

void AudioCaptureManager::setInputDevice(std::optional<std::string> deviceId) {
    std::lock_guard g(stateLock_);
    selectedDeviceId_ = std::move(deviceId);
}
void AudioCaptureManager::setMuted(bool muted) {
    std::lock_guard g(muteLock_);
    isMuted_ = muted;
}
bool AudioCaptureManager::isMuted() const {
    std::lock_guard g(muteLock_);
    return isMuted_;
}
void AudioCaptureManager::setInputGain(float gain) {
    std::lock_guard g(gainLock_);
    inputGain_ = std::clamp(gain, 0.0f, 4.0f);
}
float AudioCaptureManager::inputGain() const {
    std::lock_guard g(gainLock_);
    return inputGain_;
}

MicrophoneCaptureBackend AudioCaptureManager::captureBackend() const {
    std::lock_guard g(stateLock_);
    return captureBackend_;
}
std::optional<std::string> AudioCaptureManager::voiceProcessingFallbackReason() const {
    std::lock_guard g(stateLock_);
    return voiceProcessingFallbackReason_;
}
std::optional<std::string> AudioCaptureManager::voiceProcessingBusDescription() const {
    std::lock_guard g(stateLock_);
    return voiceProcessingBusDescription_;
}
double AudioCaptureManager::detectedInputSampleRate() const {
    std::lock_guard g(stateLock_);
    return detectedInputSampleRate_;
}
int AudioCaptureManager::detectedInputChannels() const {
    std::lock_guard g(stateLock_);
    return detectedInputChannels_;
}

void AudioCaptureManager::requestPermission(std::function<void(bool)> completion) {
    // The sound server grants any local client; there is nobody to ask.
    if (completion) completion(true);
}

void AudioCaptureManager::reportError(const Error& error) {
    if (auto cb = callback(onError_)) cb(error);
}

std::string AudioCaptureManager::deviceText() const {
    std::lock_guard g(stateLock_);
    return disconnectedDeviceId_.value_or("microphone");
}

// MARK: start and stop

void AudioCaptureManager::start() {
    {
        std::lock_guard g(recordingLock_);
        if (isRecording_) throw AudioCaptureError(AudioCaptureErrorCode::alreadyRecording);
    }
    auto& defaults = UserDefaults::standard();
    std::optional<std::string> selected;
    {
        std::lock_guard g(stateLock_);
        captureBackend_ = MicrophoneCaptureBackend::none;
        voiceProcessingFallbackReason_.reset();
        voiceProcessingBusDescription_.reset();
        selected = selectedDeviceId_;
    }
    vpSilenceMonitor_ = {};
    vpSilenceFallbackKillSwitchEngaged_ = defaults.boolean(std::string(vpSilenceFallbackKillSwitchKey));
    {
        std::lock_guard g(recordingLock_);
        vpSilenceFallbackAttempted_ = vpFallbackOwnsEngineTeardown_ = false;
    }
    auto setReason = [this](std::optional<std::string> r) {
        std::lock_guard g(stateLock_);
        voiceProcessingFallbackReason_ = std::move(r);
    };
    auto setBackend = [this](MicrophoneCaptureBackend b) {
        std::lock_guard g(stateLock_);
        captureBackend_ = b;
    };

    if (selected) {
        const bool wanted = defaults.boolean(std::string(NoiseSuppressionDefaults::key));
        const bool killed = defaults.boolean(std::string(voiceProcessingKillSwitchKey));
        bool done = false;
        if (wanted && killed) {
            setReason("kill_switch_engaged");
            logInfo("AudioCaptureManager",
                    "ℹ️ Voice processing kill switch engaged - using {} capture session", backends_.name);
        } else if (wanted) {
            auto id = queries_.audioDeviceID(*selected);
            VoiceProcessingVerdict verdict = id ? queries_.voiceProcessingEligibility(*id)
                                                : VoiceProcessingVerdict{false, "uid_translation_failed"};
            if (!verdict.eligible) {
                setReason(verdict.reason);
                logInfo("AudioCaptureManager",
                        "ℹ️ Voice processing skipped ({}) - using {} capture session",
                        verdict.reason.value_or("ineligible"), backends_.name);
            } else {
                try {
                    startVoiceProcessingEngine(*selected);
                    logInfo("AudioCaptureManager",
                            "✅ Voice processing (noise suppression) active for device: {}", *selected);
                    done = true;
                } catch (const std::exception& e) {
                    const auto text = dynamic_cast<const Error*>(&e)
                                          ? static_cast<const Error&>(e).description()
                                          : e.what();
                    {
                        std::lock_guard g(stateLock_);
                        if (!voiceProcessingFallbackReason_)
                            voiceProcessingFallbackReason_ = "engine_start_failed: " + text;
                    }
                    logWarning(
                        "AudioCaptureManager",
                        "⚠️ Voice processing path failed ({}) - falling back to {} capture session", text,
                        backends_.name);
                    cleanupFailedVoiceProcessingStart();
                }
            }
        }
        if (!done) {
            startCaptureSession(*selected);
            setBackend(MicrophoneCaptureBackend::captureSession);
        }
    } else {
        try {
            startPlainEngine();
            setBackend(isVoiceProcessingActive_ ? MicrophoneCaptureBackend::voiceProcessingEngine
                                                : MicrophoneCaptureBackend::audioEngine);
        } catch (const std::exception& e) {
            if (!isVoiceProcessingActive_) throw;
            const auto text = e.what();
            {
                std::lock_guard g(stateLock_);
                if (!voiceProcessingFallbackReason_)
                    voiceProcessingFallbackReason_ = std::string("engine_start_failed: ") + text;
            }
            logWarning("AudioCaptureManager",
                       "⚠️ Voice processing path failed on default device ({}) - falling back to {} "
                       "capture session",
                       text, backends_.name);
            cleanupFailedVoiceProcessingStart();
            auto uid = backends_.directory ? backends_.directory->defaultInputDeviceUID() : std::nullopt;
            if (!uid) throw;
            startCaptureSession(*uid);
            setBackend(MicrophoneCaptureBackend::captureSession);
        }
    }
    std::lock_guard g(recordingLock_);
    isRecording_ = true;
}

void AudioCaptureManager::applyOutputFormatRule(const AudioFormat& bus) {
    const int target = static_cast<int>(targetChannels_);
    const int outChannels = bus.channels == 1 ? target : std::min(target, bus.channels);
    if (outChannels <= 0 || !(targetSampleRate_ > 0))
        throw AudioCaptureError(AudioCaptureErrorCode::noInputAvailable);
    AudioFormat out{targetSampleRate_, outChannels};
    std::shared_ptr<AudioResampler> converter;
    if (targetSampleRate_ != bus.sampleRate || outChannels != bus.channels)
        converter = std::make_shared<AudioResampler>(bus.sampleRate, targetSampleRate_, outChannels);
    std::shared_ptr<AudioEncoder> encoder;
    if (enableEncoding_) {
        encoder = AudioEncoder::create(targetSampleRate_, static_cast<uint32_t>(outChannels), 128000);
        encoder->setDelegate(weak_from_this());
        encoder->configure(out);  // its error aborts the start
    }
    {
        std::lock_guard g(stateLock_);
        inputFormat_ = bus;
        outputFormat_ = out;
        converter_ = converter;
        audioEncoder_ = encoder;
        detectedInputSampleRate_ = bus.sampleRate;
        detectedInputChannels_ = bus.channels;
    }
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    engine_->installTap([weak](AudioBuffer buffer) {
        auto self = weak.lock();
        if (!self) return;
        // Nothing but a queue hop on the audio thread.
        self->bufferQueue_.async([weak, buffer = std::move(buffer)]() mutable {
            if (auto s = weak.lock()) s->processEngineBuffer(std::move(buffer));
        });
    });
}

void AudioCaptureManager::startVoiceProcessingEngine(const std::string& uid) {
    auto id = queries_.audioDeviceID(uid);
    if (!id) throw AudioCaptureError(AudioCaptureErrorCode::deviceNotFound);
    logInfo("AudioCaptureManager", "Starting {} engine + voice processing for device UID: {}", backends_.name,
            uid);
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    engine_->setConfigurationChangeHandler([weak] {
        if (auto s = weak.lock()) s->handleEngineConfigurationChange();
    });
    if (!engine_->setInputDevice(*id))
        throw AudioCaptureError::engineStartFailed(AudioCaptureDomainError::deviceOverrideFailed());
    engine_->setVoiceProcessingEnabled(true);
    if (!engine_->isVoiceProcessingEnabled())
        throw AudioCaptureError::engineStartFailed(AudioCaptureDomainError::voiceProcessingNotActive());
    isVoiceProcessingActive_ = true;
    {
        std::lock_guard g(generationLock);
        ++voiceProcessingGeneration;
    }
    const auto bus = engine_->inputFormat();
    const int deviceChannels = queries_.inputChannelCount(*id);
    auto bound = engine_->inputDevice();
    std::string binding = !bound          ? "bound=unreadable"
                          : *bound == *id ? "bound=requested"
                                          : fmt::format("bound={} requested={}", *bound, *id);
    checkVoiceProcessingBus(bus, deviceChannels, binding, true);
    logInfo("AudioCaptureManager", "Voice-processed input format: {}Hz, {}ch", bus.sampleRate, bus.channels);
    startEngineWithBus(bus);
    std::lock_guard g(stateLock_);
    usingCaptureSession_ = false;
    captureBackend_ = MicrophoneCaptureBackend::voiceProcessingEngine;
}

void AudioCaptureManager::checkVoiceProcessingBus(const AudioFormat& bus, int deviceChannels,
                                                  const std::string& binding,
                                                  bool missingInputIsUnavailable) {
    auto description = fmt::format("{}Hz/{}ch device={}ch {}", static_cast<int64_t>(bus.sampleRate),
                                   bus.channels, deviceChannels, binding);
    {
        std::lock_guard g(stateLock_);
        voiceProcessingBusDescription_ = description;
    }
    logInfo("AudioCaptureManager", "Voice-processing input bus: {}", description);
    auto verdict = MicrophoneDeviceQueries::busFormatVerdict(bus.channels, bus.sampleRate, deviceChannels);
    if (verdict.eligible) return;
    {
        std::lock_guard g(stateLock_);
        voiceProcessingFallbackReason_ = verdict.reason;
    }
    if (missingInputIsUnavailable && verdict.reason == "vp_bus_no_input")
        throw AudioCaptureError(AudioCaptureErrorCode::noInputAvailable);
    throw AudioCaptureError::engineStartFailed(AudioCaptureDomainError::busFormatRejected(verdict.reason));
}

void AudioCaptureManager::tearDownEngine() {
    engine_->removeTap();
    engine_->stop();
    if (isVoiceProcessingActive_.exchange(false)) {
        try {
            engine_->setVoiceProcessingEnabled(false);
        } catch (...) {
        }
    }
    engine_->setConfigurationChangeHandler(nullptr);
}

void AudioCaptureManager::startEngineWithBus(const AudioFormat& bus) {
    applyOutputFormatRule(bus);
    try {
        engine_->start();
    } catch (const std::exception& e) {
        engine_->removeTap();
        throw AudioCaptureError::engineStartFailed(e);
    }
}

void AudioCaptureManager::startPlainEngine() {
    if (!engine_) throw AudioCaptureError(AudioCaptureErrorCode::noInputAvailable);
    logInfo("AudioCaptureManager", "Starting {} engine with default device", backends_.name);
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    engine_->setConfigurationChangeHandler([weak] {
        if (auto s = weak.lock()) s->handleEngineConfigurationChange();
    });
    auto& defaults = UserDefaults::standard();
    if (defaults.boolean(std::string(NoiseSuppressionDefaults::key))) {
        auto defaultId = queries_.defaultInputDeviceID();
        if (defaults.boolean(std::string(voiceProcessingKillSwitchKey))) {
            std::lock_guard g(stateLock_);
            voiceProcessingFallbackReason_ = "kill_switch_engaged";
            logInfo("AudioCaptureManager",
                    "ℹ️ Voice processing kill switch engaged - using plain engine capture");
        } else if (!defaultId || !queries_.voiceProcessingEligibility(*defaultId).eligible) {
            auto reason = defaultId ? queries_.voiceProcessingEligibility(*defaultId).reason
                                    : std::optional<std::string>("default_device_unresolved");
            {
                std::lock_guard g(stateLock_);
                voiceProcessingFallbackReason_ = reason;
            }
            logInfo("AudioCaptureManager",
                    "ℹ️ Voice processing skipped on default device ({}) - using plain engine capture",
                    reason.value_or("ineligible"));
        } else {
            try {
                engine_->setVoiceProcessingEnabled(true);
                if (engine_->isVoiceProcessingEnabled()) {
                    isVoiceProcessingActive_ = true;
                    std::lock_guard g(generationLock);
                    ++voiceProcessingGeneration;
                    logInfo("AudioCaptureManager",
                            "Voice processing (noise suppression) enabled and verified");
                } else {
                    std::lock_guard g(stateLock_);
                    voiceProcessingFallbackReason_ = "vp_enable_not_verified";
                    logWarning("AudioCaptureManager",
                               "WARNING: Voice processing requested but not active on this device");
                }
            } catch (const std::exception& e) {
                std::lock_guard g(stateLock_);
                voiceProcessingFallbackReason_ = std::string("engine_start_failed: ") + e.what();
                logWarning("AudioCaptureManager", "Failed to enable voice processing: {}", e.what());
            }
        }
    }
    const auto bus = engine_->inputFormat();
    if (isVoiceProcessingActive_) {
        auto defaultId = queries_.defaultInputDeviceID();
        const int deviceChannels = defaultId ? queries_.inputChannelCount(*defaultId) : 0;
        checkVoiceProcessingBus(bus, deviceChannels, "(default device)", false);
    }
    if (bus.channels <= 0) throw AudioCaptureError(AudioCaptureErrorCode::noInputAvailable);
    startEngineWithBus(bus);
    std::lock_guard g(stateLock_);
    usingCaptureSession_ = false;
}

void AudioCaptureManager::startCaptureSession(const std::string& uid) {
    if (!backends_.makeCaptureSession) throw AudioCaptureError(AudioCaptureErrorCode::deviceNotFound);
    bool known = false;
    std::vector<AudioInputDeviceRecord> devices;
    if (backends_.directory) devices = backends_.directory->inputDevices();
    for (auto& d : devices) known |= d.uid == uid;
    if (!known) {
        logError("AudioCaptureManager", "ERROR: Device not found: {}", uid);
        logInfo("AudioCaptureManager", "Available devices:");
        for (auto& d : devices)
            if (!d.isMonitor) logInfo("AudioCaptureManager", "  - {} (ID: {})", d.name, d.uid);
        throw AudioCaptureError(AudioCaptureErrorCode::deviceNotFound);
    }
    logInfo("AudioCaptureManager", "Starting {} capture session with device: {}", backends_.name, uid);
    auto session = backends_.makeCaptureSession();
    const int channels = std::min<int>(static_cast<int>(targetChannels_), 2);
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    {
        std::lock_guard g(stateLock_);
        captureSessionSampleCount_ = consecutiveStableFormatCount_ = 0;
        lastSeenFormat_.reset();
        isFormatStabilized_ = false;
    }
    session->setDisconnectHandler([weak] {
        if (auto s = weak.lock()) s->audioRouteDidChange(AudioRouteChangeReason::oldDeviceUnavailable);
    });
    session->start(uid, targetSampleRate_, static_cast<int>(targetChannels_), [weak](AudioBuffer buffer) {
        auto self = weak.lock();
        if (!self) return;
        self->captureQueue_.async([weak, buffer = std::move(buffer)]() mutable {
            if (auto s = weak.lock()) s->processCaptureSessionBuffer(std::move(buffer));
        });
    });
    std::lock_guard g(stateLock_);
    captureSession_ = session;
    usingCaptureSession_ = true;
    detectedInputSampleRate_ = 48000;
    detectedInputChannels_ = 2;
    outputFormat_ = AudioFormat{targetSampleRate_, channels};
    if (enableEncoding_)
        logInfo("AudioCaptureManager", "Encoding enabled - will configure encoder on first sample");
    logInfo("AudioCaptureManager", "{} capture session started successfully", backends_.name);
}

void AudioCaptureManager::cleanupFailedVoiceProcessingStart() {
    if (engine_) {
        engine_->stop();
        engine_->removeTap();
    }
    if (isVoiceProcessingActive_.exchange(false)) {
        int64_t generation;
        {
            std::lock_guard g(generationLock);
            generation = voiceProcessingGeneration;
        }
        std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
        recoveryQueue_.asyncAfter(std::chrono::milliseconds(1500), [weak, generation] {
            MainThread::post([weak, generation] {
                auto self = weak.lock();
                if (!self) return;
                {
                    std::lock_guard g(generationLock);
                    if (voiceProcessingGeneration != generation) return;
                }
                if (!self->isVoiceProcessingActive_ && self->engine_->isVoiceProcessingEnabled()) {
                    try {
                        self->engine_->setVoiceProcessingEnabled(false);
                    } catch (...) {
                    }
                }
            });
        });
    }
    if (engine_) engine_->setConfigurationChangeHandler(nullptr);
    std::shared_ptr<AudioEncoder> encoder;
    {
        std::lock_guard g(stateLock_);
        encoder = std::move(audioEncoder_);
        outputFormat_.reset();
        inputFormat_.reset();
        converter_.reset();
    }
    if (encoder) encoder->teardown();
}

void AudioCaptureManager::stop() {
    bool fallbackOwnsEngine;
    {
        std::lock_guard g(recordingLock_);
        if (!isRecording_) return;
        isRecording_ = false;
        fallbackOwnsEngine = vpFallbackOwnsEngineTeardown_;
    }
    std::shared_ptr<MicrophoneCaptureSession> session;
    {
        std::lock_guard g(stateLock_);
        session = std::move(captureSession_);
        usingCaptureSession_ = false;
        captureSessionSampleCount_ = consecutiveStableFormatCount_ = 0;
        lastSeenFormat_.reset();
        isFormatStabilized_ = false;
    }
    if (session) session->stopRunning();
    if (!fallbackOwnsEngine && engine_) {
        tearDownEngine();
    }
    {
        std::lock_guard g(rebuildLock_);
        isRebuildingAudioGraph_ = false;
    }
    // Buffers already queued finish before the encoder is flushed.
    bufferQueue_.sync([] {});
    std::shared_ptr<AudioEncoder> encoder;
    {
        std::lock_guard g(stateLock_);
        encoder = std::move(audioEncoder_);
        outputFormat_.reset();
        inputFormat_.reset();
        converter_.reset();
    }
    if (encoder) {
        encoder->flush();
        encoder->teardown();
    }
}

// MARK: data path

std::optional<bool> AudioCaptureManager::isExactDigitalZero(const AudioBuffer& buffer) {
    if (buffer.frameCount() == 0 || buffer.format.channels <= 0) return std::nullopt;
    for (float s : buffer.samples)
        if (std::fabs(s) > 0) return false;
    return true;
}

AudioBuffer AudioCaptureManager::upmixMonoToStereo(const AudioBuffer& mono) {
    AudioBuffer out;
    out.format = {mono.format.sampleRate, 2};
    out.pts = mono.pts;
    out.samples.resize(mono.samples.size() * 2);
    for (size_t i = 0; i < mono.samples.size(); ++i)
        out.samples[2 * i] = out.samples[2 * i + 1] = mono.samples[i];
    return out;
}

size_t AudioCaptureManager::conversionCapacity(double targetRate, double sourceRate, size_t frames) {
    return static_cast<size_t>(targetRate / sourceRate * static_cast<double>(frames)) + 1;
}

std::pair<float, float> AudioCaptureManager::applyGainAndMeasure(AudioBuffer& buffer, float gain) {
    if (gain != 1.0f)
        for (auto& s : buffer.samples) s *= gain;
    const int c = std::max(1, buffer.format.channels);
    const size_t frames = buffer.frameCount();
    double sum = 0;
    float peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float s = buffer.samples[i * c];
        sum += double(s) * s;
        peak = std::max(peak, std::fabs(s));
    }
    const float rms = frames ? static_cast<float>(std::sqrt(sum / double(frames))) : 0.0f;
    auto db = [](float v) { return 20.0f * std::log10(std::max(v, 0.0001f)); };
    return {db(rms), db(peak)};
}

bool AudioCaptureManager::runSilenceCheck(const AudioBuffer& buffer) {
    auto& m = vpSilenceMonitor_;
    if (vpSilenceFallbackKillSwitchEngaged_) {
        m.isConcluded = true;
        return false;
    }
    const auto frames = static_cast<int64_t>(buffer.frameCount());
    if (frames == 0) return false;
    auto zero = isExactDigitalZero(buffer);
    if (!zero) {
        m.isConcluded = true;
        return false;
    }
    const double rate = buffer.format.sampleRate > 0 ? buffer.format.sampleRate : targetSampleRate_;
    if (m.isConcluded || !(rate > 0)) return false;
    m.framesSeen += frames;
    if (*zero) {
        m.consecutiveSignalFrames = m.consecutiveSignalBuffers = 0;
        m.consecutiveZeroFrames += frames;
        if (double(m.consecutiveZeroFrames) >= rate * 1.0) {
            m.isConcluded = true;
            logWarning("AudioCaptureManager",
                       "🚨 Voice processing delivered {:.1f}s of exact digital silence — unit presumed dead, "
                       "falling back to {} capture session",
                       1.0, backends_.name);
            attemptSilenceFallback("vp_silent_input_fallback");
            return true;
        }
        if (double(m.framesSeen) >= rate * 3) m.isConcluded = true;
        return false;
    }
    m.consecutiveZeroFrames = 0;
    m.consecutiveSignalFrames += frames;
    m.consecutiveSignalBuffers += 1;
    if ((double(m.consecutiveSignalFrames) >= rate * 0.25 && m.consecutiveSignalBuffers > 2) ||
        double(m.framesSeen) >= rate * 3)
        m.isConcluded = true;
    return false;
}

void AudioCaptureManager::processEngineBuffer(AudioBuffer buffer) {
    if (!isRecording()) return;
    std::optional<AudioFormat> out;
    std::shared_ptr<AudioResampler> converter;
    std::shared_ptr<AudioEncoder> encoder;
    {
        std::lock_guard g(stateLock_);
        if (usingCaptureSession_) return;
        out = outputFormat_;
        converter = converter_;
        encoder = audioEncoder_;
    }
    if (isVoiceProcessingActive_ && !vpSilenceMonitor_.isConcluded && runSilenceCheck(buffer)) return;
    if (isMuted() || !out) return;
    const MediaTime pts = buffer.pts.isNumeric() ? buffer.pts : Clock::system()->hostTime();
    if (converter) {
        // Channels first (duplicate mono, keep the first channels), then the stateful rate change.
        AudioBuffer mapped;
        if (buffer.format.channels == out->channels) {
            mapped = std::move(buffer);
        } else if (buffer.format.channels == 1) {
            mapped = upmixMonoToStereo(buffer);
            if (out->channels != 2) return;
        } else {
            mapped.format = {buffer.format.sampleRate, out->channels};
            const size_t f = buffer.frameCount();
            mapped.samples.resize(f * out->channels);
            for (size_t i = 0; i < f; ++i)
                for (int c = 0; c < out->channels; ++c)
                    mapped.samples[i * out->channels + c] = buffer.samples[i * buffer.format.channels + c];
        }
        AudioBuffer converted;
        converted.format = *out;
        if (mapped.format.sampleRate == out->sampleRate) {
            converted.samples = std::move(mapped.samples);
        } else {
            converted.samples.reserve(
                conversionCapacity(out->sampleRate, mapped.format.sampleRate, mapped.frameCount()) *
                out->channels);
            converter->convert(mapped.samples.data(), mapped.frameCount(), converted.samples);
        }
        if (converted.samples.empty()) return;
        buffer = std::move(converted);
    } else if (buffer.format.channels == 1 && out->channels == 2) {
        buffer = upmixMonoToStereo(buffer);
    }
    buffer.pts = pts;
    auto [level, peak] = applyGainAndMeasure(buffer, inputGain());
    if (auto cb = callback(onAudioLevel_))
        MainThread::post([cb, level = level, peak = peak] { cb(level, peak); });
    if (auto cb = callback(onPCMBuffer_)) cb(buffer);
    if (encoder) {
        encoder->encode(buffer, pts);
        return;
    }
    if (auto cb = callback(onAudioBuffer_)) cb(buffer);
}

void AudioCaptureManager::processCaptureSessionBuffer(AudioBuffer buffer) {
    if (!isRecording() || isMuted()) return;
    if (enableEncoding_) {
        std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
        bufferQueue_.async([weak, buffer = std::move(buffer)]() mutable {
            auto self = weak.lock();
            if (!self || !self->isRecording() || self->isMuted()) return;
            const AudioFormat target{self->targetSampleRate_, static_cast<int>(self->targetChannels_)};
            if (!(buffer.format == target)) {
                logError("AudioCaptureManager", "❌ ERROR: Buffer format mismatch - buffer: {}",
                         describe(buffer.format));
                return;
            }
            auto [level, peak] = applyGainAndMeasure(buffer, self->inputGain());
            if (auto cb = self->callback(self->onAudioLevel_))
                MainThread::post([cb, level = level, peak = peak] { cb(level, peak); });
            std::shared_ptr<AudioEncoder> encoder;
            {
                std::lock_guard g(self->stateLock_);
                encoder = self->audioEncoder_;
            }
            if (!encoder) {
                encoder = AudioEncoder::create(self->targetSampleRate_, self->targetChannels_, 128000);
                encoder->setDelegate(weak);
                try {
                    encoder->configure(buffer.format);
                } catch (const std::exception& e) {
                    logError("AudioCaptureManager", "❌ ERROR: Failed to configure encoder: {}", e.what());
                    return;
                }
                std::lock_guard g(self->stateLock_);
                self->audioEncoder_ = encoder;
            }
            encoder->encode(buffer, buffer.pts);
        });
        return;
    }
    {
        std::lock_guard g(stateLock_);
        if (!isFormatStabilized_) {
            if (lastSeenFormat_ && *lastSeenFormat_ == buffer.format)
                ++consecutiveStableFormatCount_;
            else {
                consecutiveStableFormatCount_ = 0;
                lastSeenFormat_ = buffer.format;
            }
            ++captureSessionSampleCount_;
            if (captureSessionSampleCount_ < 4 || consecutiveStableFormatCount_ < 2) {
                if (gateLog.shouldLog())
                    logDebug("AudioCaptureManager", "Dropping sample #{} (32-bit float, stable: {}/2)",
                             captureSessionSampleCount_, consecutiveStableFormatCount_);
                return;
            }
            isFormatStabilized_ = true;
            logInfo("AudioCaptureManager", "Format stabilized after {} samples (stable count: {})",
                    captureSessionSampleCount_, consecutiveStableFormatCount_);
        }
    }
    if (auto cb = callback(onAudioBuffer_)) cb(buffer);
}

void AudioCaptureManager::audioEncoderDidEncode(AudioEncoder&, const EncodedAudioPacket& packet) {
    if (!packet.formatDescription || packet.data.empty()) {
        logError("AudioCaptureManager", "❌ ERROR: Encoder produced invalid sample buffer, dropping");
        return;
    }
    if (packet.formatDescription->sampleRate != targetSampleRate_) {
        logError("AudioCaptureManager",
                 "❌ ERROR: Encoder produced wrong sample rate ({}), expected {}, dropping",
                 packet.formatDescription->sampleRate, targetSampleRate_);
        return;
    }
    if (packet.formatDescription->channels != static_cast<int>(targetChannels_)) {
        logError("AudioCaptureManager",
                 "❌ ERROR: Encoder produced wrong channel count ({}), expected {}, dropping",
                 packet.formatDescription->channels, targetChannels_);
        return;
    }
    if (auto cb = callback(onEncodedBuffer_)) cb(packet);
}

void AudioCaptureManager::audioEncoderDidEncounterError(AudioEncoder&, const AudioEncoderError& error) {
    logError("AudioCaptureManager", "❌ Encoder error: {}", error.description());
    reportError(error);
}

// MARK: fallback, interruptions and recovery

void AudioCaptureManager::requestVoiceProcessingSilenceFallback() {
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    bufferQueue_.async([weak] {
        auto self = weak.lock();
        if (!self || !self->isRecording() || self->vpSilenceFallbackKillSwitchEngaged_) return;
        if (self->captureBackend() != MicrophoneCaptureBackend::voiceProcessingEngine) return;
        self->vpSilenceMonitor_.isConcluded = true;
        logWarning("AudioCaptureManager",
                   "🚨 Writer-side digital-silence verdict on the voice-processing backend — falling back to "
                   "{} capture session",
                   self->backends_.name);
        self->attemptSilenceFallback("vp_silent_output_fallback");
    });
}

void AudioCaptureManager::attemptSilenceFallback(const std::string& reason) {
    {
        std::lock_guard g(recordingLock_);
        if (!isRecording_ || vpSilenceFallbackAttempted_) return;
        vpSilenceFallbackAttempted_ = vpFallbackOwnsEngineTeardown_ = true;
    }
    tearDownEngine();
    std::optional<std::string> uid;
    {
        std::lock_guard g(stateLock_);
        converter_.reset();
        inputFormat_.reset();
        voiceProcessingFallbackReason_ = reason;
        uid = selectedDeviceId_;
    }
    if (!uid && backends_.directory) uid = backends_.directory->defaultInputDeviceUID();
    auto degrade = [this] {
        // Recording with no back end is not "fine": say so and let the recovery loop try again.
        healthState_ = DeviceHealthState::degraded;
        isDisconnected_ = true;
        recoveryAttempts_ = 0;
        if (auto cb = callback(onDeviceDisconnected_)) cb(deviceText());
        attemptMicrophoneRecovery();
    };
    if (!uid) {
        logError("AudioCaptureManager", "❌ Silence fallback failed: could not resolve a device UID");
        reportError(AudioCaptureError(AudioCaptureErrorCode::deviceNotFound));
        {
            std::lock_guard g(stateLock_);
            captureBackend_ = MicrophoneCaptureBackend::captureSession;
        }
        degrade();
        return;
    }
    try {
        startCaptureSession(*uid);
    } catch (const Error& e) {
        logError("AudioCaptureManager", "❌ Silence fallback failed: {}", e.description());
        reportError(e);
        {
            std::lock_guard g(stateLock_);
            captureBackend_ = MicrophoneCaptureBackend::captureSession;
            selectedDeviceId_ = selectedDeviceId_ ? selectedDeviceId_ : uid;
        }
        degrade();
        return;
    }
    {
        std::lock_guard g(stateLock_);
        captureBackend_ = MicrophoneCaptureBackend::captureSession;
    }
    logInfo("AudioCaptureManager", "✅ Silence fallback complete — {} capture session capturing on device {}",
            backends_.name, *uid);
    if (!isRecording()) {
        std::shared_ptr<MicrophoneCaptureSession> session;
        {
            std::lock_guard g(stateLock_);
            session = std::move(captureSession_);
            usingCaptureSession_ = false;
            outputFormat_.reset();
            converter_.reset();
            inputFormat_.reset();
        }
        if (session) session->stopRunning();
    }
}

void AudioCaptureManager::audioInterruptionDidBegin() {
    if (!isRecording()) return;
    std::shared_ptr<MicrophoneCaptureSession> session;
    std::shared_ptr<AudioEncoder> encoder;
    {
        std::lock_guard g(stateLock_);
        session = captureBackend_ == MicrophoneCaptureBackend::captureSession ? captureSession_ : nullptr;
        encoder = audioEncoder_;
    }
    if (session)
        session->stopRunning();
    else if (engine_)
        engine_->pause();
    if (encoder) encoder->flush();
}

void AudioCaptureManager::audioInterruptionDidEnd(bool shouldResume) {
    if (!shouldResume || !isRecording()) return;
    if (captureBackend() == MicrophoneCaptureBackend::captureSession) {
        performMicrophoneRecovery();
        return;
    }
    if (!engine_->hasInputs()) {
        reportError(
            AudioCaptureError::engineStartFailed(AudioCaptureDomainError::graphInvalidAfterInterruption()));
        return;
    }
    try {
        engine_->start();
    } catch (const std::exception& e) {
        reportError(AudioCaptureError::engineStartFailed(e));
    }
}

void AudioCaptureManager::audioRouteDidChange(AudioRouteChangeReason reason) {
    if (!isRecording()) return;
    bool usingSession;
    std::shared_ptr<MicrophoneCaptureSession> session;
    {
        std::lock_guard g(stateLock_);
        usingSession = usingCaptureSession_;
        session = captureSession_;
    }
    if (reason == AudioRouteChangeReason::newDeviceAvailable) {
        if (!usingSession) {
            logInfo("AudioCaptureManager",
                    "🔄 New device available - letting configurationChangeNotification handle rebuild");
            return;
        }
        if (isDisconnected_) performMicrophoneRecovery();
        return;
    }
    if (reason != AudioRouteChangeReason::oldDeviceUnavailable) return;
    if (!usingSession) {
        logWarning("AudioCaptureManager",
                   "🔌 Device unplugged - graceful degradation, letting configurationChangeNotification "
                   "handle rebuild");
        isDisconnected_ = true;
        healthState_ = DeviceHealthState::disconnected;
        if (auto cb = callback(onDeviceDisconnected_)) cb(deviceText());
        return;
    }
    if (session && session->inputIsConnected() && session->isRunning()) return;
    if (isDisconnected_ && healthState_ != DeviceHealthState::healthy) return;  // already counting attempts
    logWarning("AudioCaptureManager", "🔌 Selected capture-session input unavailable - scheduling recovery");
    isDisconnected_ = true;
    healthState_ = DeviceHealthState::disconnected;
    recoveryAttempts_ = 0;
    {
        std::lock_guard g(stateLock_);
        disconnectedDeviceId_ = "microphone";
    }
    if (auto cb = callback(onDeviceDisconnected_)) cb("microphone");
    attemptMicrophoneRecovery();
}

void AudioCaptureManager::resetHealth() {
    healthState_ = DeviceHealthState::healthy;
    isDisconnected_ = false;
    recoveryAttempts_ = 0;
    std::lock_guard g(stateLock_);
    disconnectedDeviceId_.reset();
}

void AudioCaptureManager::attemptMicrophoneRecovery() {
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    recoveryQueue_.asyncAfter(recoveryDelay_.load(), [weak] {
        auto self = weak.lock();
        if (!self || !self->isDisconnected_ || !self->isRecording() ||
            self->recoveryAttempts_ >= maxRecoveryAttempts)
            return;
        const int attempts = ++self->recoveryAttempts_;
        self->healthState_ = DeviceHealthState::recovering;
        if (attempts == maxRecoveryAttempts) {
            self->healthState_ = DeviceHealthState::failed;
            if (auto cb = self->callback(self->onRecoveryFailed_)) cb(self->deviceText(), attempts);
            return;
        }
        self->performMicrophoneRecovery();
    });
}

void AudioCaptureManager::performMicrophoneRecovery() {
    if (!isRecording()) return;
    std::shared_ptr<MicrophoneCaptureSession> session;
    std::optional<std::string> uid;
    MicrophoneCaptureBackend backend;
    {
        std::lock_guard g(stateLock_);
        session = captureSession_;
        uid = selectedDeviceId_;
        backend = captureBackend_;
    }
    auto reconnected = [this] {
        isDisconnected_ = false;
        healthState_ = DeviceHealthState::healthy;
        recoveryAttempts_ = 0;
        {
            std::lock_guard g(stateLock_);
            disconnectedDeviceId_.reset();
        }
        if (auto cb = callback(onDeviceReconnected_)) cb("microphone");
    };
    if (backend != MicrophoneCaptureBackend::captureSession) {
        const auto bus = engine_->inputFormat();
        if (bus.channels == 0) {
            attemptMicrophoneRecovery();
            return;
        }
        try {
            engine_->start();
            logInfo("AudioCaptureManager",
                    "🔌 Microphone recovery: engine.start() succeeded (backend: {}, native: {})",
                    rawValue(backend), describe(bus));
            reconnected();
        } catch (const std::exception& e) {
            logWarning("AudioCaptureManager",
                       "🔌 Microphone recovery: engine.start() failed (backend: {}): {}", rawValue(backend),
                       e.what());
            attemptMicrophoneRecovery();
        }
        return;
    }
    if (!session) {
        // A failed fallback left no session: try to open one now.
        if (uid) {
            try {
                startCaptureSession(*uid);
                reconnected();
                return;
            } catch (const std::exception&) {
            }
        }
        isDisconnected_ = true;
        healthState_ = DeviceHealthState::disconnected;
        attemptMicrophoneRecovery();
        return;
    }
    if (!session->inputIsConnected()) {
        isDisconnected_ = true;
        healthState_ = DeviceHealthState::disconnected;
        attemptMicrophoneRecovery();
        return;
    }
    if (!session->isRunning()) session->startRunning();
    if (!isRecording()) {
        session->stopRunning();
        return;
    }
    if (session->isRunning()) {
        reconnected();
    } else {
        isDisconnected_ = true;
        healthState_ = DeviceHealthState::disconnected;
        attemptMicrophoneRecovery();
    }
}

void AudioCaptureManager::handleEngineConfigurationChange() {
    logWarning("AudioCaptureManager", "⚠️ Audio engine configuration changed - device hot-plug detected");
    {
        std::lock_guard g(stateLock_);
        if (usingCaptureSession_) {
            logInfo("AudioCaptureManager", "Using {} capture session - ignoring engine config change",
                    backends_.name);
            return;
        }
    }
    if (!isRecording()) return;
    {
        std::lock_guard g(rebuildLock_);
        if (isRebuildingAudioGraph_) return;
        isRebuildingAudioGraph_ = true;
    }
    std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
    bufferQueue_.async([weak] {
        if (auto s = weak.lock()) s->rebuildAudioGraph();
    });
}

void AudioCaptureManager::rebuildAudioGraph() {
    auto done = [this] {
        std::lock_guard g(rebuildLock_);
        isRebuildingAudioGraph_ = false;
    };
    if (!isRecording()) {
        logInfo("AudioCaptureManager", "Rebuild aborted - recording already stopped");
        done();
        return;
    }
    logInfo("AudioCaptureManager", "🔧 Rebuilding audio graph...");
    engine_->stop();
    engine_->removeTap();
    std::optional<AudioFormat> bus;
    for (int poll = 1; poll <= 5; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        auto f = engine_->inputFormat();
        if (f.channels >= 1 && f.sampleRate > 0) {
            bus = f;
            break;
        }
        logInfo("AudioCaptureManager", "⏳ Waiting for audio input... attempt {}/5", poll);
    }
    if (!bus) {
        logError("AudioCaptureManager", "❌ No valid audio input after 5 attempts");
        healthState_ = DeviceHealthState::disconnected;
        isDisconnected_ = true;
        attemptMicrophoneRecovery();
        done();
        return;
    }
    logInfo("AudioCaptureManager", "📊 New format: {}Hz, {}ch", bus->sampleRate, bus->channels);
    std::shared_ptr<AudioEncoder> keptEncoder;
    {
        std::lock_guard g(stateLock_);
        keptEncoder = audioEncoder_;
    }
    try {
        // The encoder is not touched by a rebuild.
        const int target = static_cast<int>(targetChannels_);
        const int outChannels = bus->channels == 1 ? target : std::min(target, bus->channels);
        {
            std::lock_guard g(stateLock_);
            inputFormat_ = *bus;
            detectedInputSampleRate_ = bus->sampleRate;
            detectedInputChannels_ = bus->channels;
            outputFormat_ = AudioFormat{targetSampleRate_, outChannels};
            converter_ =
                (targetSampleRate_ != bus->sampleRate || outChannels != bus->channels)
                    ? std::make_shared<AudioResampler>(bus->sampleRate, targetSampleRate_, outChannels)
                    : nullptr;
        }
        std::weak_ptr<AudioCaptureManager> weak = weak_from_this();
        engine_->installTap([weak](AudioBuffer buffer) {
            auto self = weak.lock();
            if (!self) return;
            self->bufferQueue_.async([weak, buffer = std::move(buffer)]() mutable {
                if (auto s = weak.lock()) s->processEngineBuffer(std::move(buffer));
            });
        });
        engine_->start();
        healthState_ = DeviceHealthState::healthy;
        isDisconnected_ = false;
        logInfo("AudioCaptureManager", "✅ Audio graph rebuilt successfully after device change");
        MainThread::post([weak] {
            if (auto s = weak.lock())
                if (auto cb = s->callback(s->onDeviceReconnected_)) cb("microphone");
        });
    } catch (const std::exception& e) {
        logError("AudioCaptureManager", "❌ Failed to restart engine: {}", e.what());
        healthState_ = DeviceHealthState::failed;
        engine_->removeTap();
        attemptMicrophoneRecovery();
    }
    done();
}

}  // namespace doziv
