#pragma once
// The microphone source of a recording: one of three back ends, chosen by device, setting and
// eligibility, with the voice-processing silence fallback and a counted recovery loop.
#include "Audio/AudioEncoder.h"
#include "Audio/AudioInterruptionHandler.h"
#include "Audio/AudioResampler.h"
#include "Audio/MicrophoneBackendRegistry.h"
#include "Audio/MicrophoneBackends.h"
#include "Audio/MicrophoneDeviceQueries.h"
#include "Models/DeviceHealthState.h"
#include "Protocols/AudioCaptureService.h"
#include "Utilities/SerialQueue.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace doziv {

class AudioCaptureManager : public AudioCaptureService,
                            public AudioEncoderDelegate,
                            public AudioInterruptionDelegate,
                            public std::enable_shared_from_this<AudioCaptureManager> {
public:
    struct VoiceProcessingSilenceMonitor {
        int64_t framesSeen = 0, consecutiveZeroFrames = 0, consecutiveSignalFrames = 0,
                consecutiveSignalBuffers = 0;
        bool isConcluded = false;
        friend bool operator==(const VoiceProcessingSilenceMonitor&,
                               const VoiceProcessingSilenceMonitor&) = default;
    };
    static constexpr std::string_view voiceProcessingKillSwitchKey = "voiceProcessingCapturePathDisabled";
    static constexpr std::string_view vpSilenceFallbackKillSwitchKey = "vpSilenceFallbackDisabled";
    static constexpr int maxRecoveryAttempts = 3;

    static std::shared_ptr<AudioCaptureManager> create(
        double sampleRate = 48000, uint32_t channels = 2, bool enableEncoding = true,
        MicrophoneBackendFactory backends = MicrophoneBackendRegistry::make(),
        std::shared_ptr<AudioInterruptionHandler> interruptions = nullptr);
    ~AudioCaptureManager() override;

    // AudioCaptureService
    bool isRecording() const override;
    void setOnError(ErrorCallback callback) override;
    void setOnAudioBuffer(AudioBufferCallback callback) override;
    void start() override;
    void stop() override;
    void requestPermission(std::function<void(bool)> completion) override;

    void setInputDevice(std::optional<std::string> deviceId);
    void setMuted(bool muted);
    bool isMuted() const;
    void setInputGain(float gain);
    float inputGain() const;
    void setOnAudioLevel(std::function<void(float, float)> cb);
    void setOnPCMBuffer(std::function<void(const AudioBuffer&)> cb);
    void setOnEncodedBuffer(std::function<void(const EncodedAudioPacket&)> cb);
    void setOnDeviceDisconnected(std::function<void(const std::string&)> cb);
    void setOnDeviceReconnected(std::function<void(const std::string&)> cb);
    void setOnRecoveryFailed(std::function<void(const std::string&, int)> cb);
    // Tests shorten the one-second recovery delay.
    void setRecoveryDelay(std::chrono::milliseconds delay) { recoveryDelay_ = delay; }

    MicrophoneCaptureBackend captureBackend() const;
    std::optional<std::string> voiceProcessingFallbackReason() const;
    std::optional<std::string> voiceProcessingBusDescription() const;
    bool isVoiceProcessingActive() const { return isVoiceProcessingActive_; }
    DeviceHealthState healthState() const { return healthState_; }
    int recoveryAttempts() const { return recoveryAttempts_; }
    double detectedInputSampleRate() const;
    int detectedInputChannels() const;
    double targetSampleRate() const { return targetSampleRate_; }
    uint32_t targetChannels() const { return targetChannels_; }
    bool enableEncoding() const { return enableEncoding_; }

    void resetHealth();
    void requestVoiceProcessingSilenceFallback();
    static std::optional<bool> isExactDigitalZero(const AudioBuffer& buffer);

    // AudioEncoderDelegate
    void audioEncoderDidEncode(AudioEncoder&, const EncodedAudioPacket& packet) override;
    void audioEncoderDidEncounterError(AudioEncoder&, const AudioEncoderError& error) override;
    // AudioInterruptionDelegate
    void audioInterruptionDidBegin() override;
    void audioInterruptionDidEnd(bool shouldResume) override;
    void audioRouteDidChange(AudioRouteChangeReason reason) override;

    // Conversion helpers of the data path.
    static AudioBuffer upmixMonoToStereo(const AudioBuffer& mono);
    static size_t conversionCapacity(double targetRate, double sourceRate, size_t frames);
    // Gain, then level (rms dB, peak dB) of the first channel.
    static std::pair<float, float> applyGainAndMeasure(AudioBuffer& buffer, float gain);

private:
    AudioCaptureManager(double sampleRate, uint32_t channels, bool enableEncoding,
                        MicrophoneBackendFactory backends);
    void startPlainEngine();
    void startVoiceProcessingEngine(const std::string& uid);
    void startCaptureSession(const std::string& uid);
    void applyOutputFormatRule(const AudioFormat& bus);
    // Records the voice-processing bus for diagnostics and refuses one the engine can't capture from.
    void checkVoiceProcessingBus(const AudioFormat& bus, int deviceChannels, const std::string& binding,
                                 bool missingInputIsUnavailable);
    // Applies the output format and starts the engine; a failed start removes the tap.
    void startEngineWithBus(const AudioFormat& bus);
    // Stops the engine and leaves it without tap, voice processing or change handler.
    void tearDownEngine();
    void cleanupFailedVoiceProcessingStart();
    void processEngineBuffer(AudioBuffer buffer);
    void processCaptureSessionBuffer(AudioBuffer buffer);
    void deliver(AudioBuffer buffer);
    bool runSilenceCheck(const AudioBuffer& buffer);
    void attemptSilenceFallback(const std::string& reason);
    void attemptMicrophoneRecovery();
    void performMicrophoneRecovery();
    void handleEngineConfigurationChange();
    void rebuildAudioGraph();
    void reportError(const Error& error);
    std::string deviceText() const;
    template <typename F>
    F callback(const F& member) const {
        std::lock_guard g(callbackLock_);
        return member;
    }

    const double targetSampleRate_;
    const uint32_t targetChannels_;
    const bool enableEncoding_;
    MicrophoneBackendFactory backends_;
    MicrophoneDeviceQueries queries_;
    std::shared_ptr<MicrophoneEngine> engine_;
    std::shared_ptr<AudioInterruptionHandler> interruptionHandler_;

    // Back end objects, formats and diagnostics: guarded by stateLock_ (written by start/stop on the
    // caller's thread and by the fallback, rebuild and recovery on their queues).
    mutable std::mutex stateLock_;
    std::shared_ptr<MicrophoneCaptureSession> captureSession_;
    std::shared_ptr<AudioEncoder> audioEncoder_;
    std::optional<std::string> selectedDeviceId_;
    std::optional<AudioFormat> inputFormat_, outputFormat_;
    std::shared_ptr<AudioResampler> converter_;
    double detectedInputSampleRate_ = 0;
    int detectedInputChannels_ = 0;
    MicrophoneCaptureBackend captureBackend_ = MicrophoneCaptureBackend::none;
    std::optional<std::string> voiceProcessingFallbackReason_, voiceProcessingBusDescription_;
    bool usingCaptureSession_ = false;
    // Capture-session format gate: only touched on the session's delivery path.
    int captureSessionSampleCount_ = 0, consecutiveStableFormatCount_ = 0;
    std::optional<AudioFormat> lastSeenFormat_;
    bool isFormatStabilized_ = false;

    mutable std::mutex recordingLock_;
    bool isRecording_ = false, vpSilenceFallbackAttempted_ = false, vpFallbackOwnsEngineTeardown_ = false;
    mutable std::mutex muteLock_, gainLock_, rebuildLock_;
    bool isMuted_ = false, isRebuildingAudioGraph_ = false;
    float inputGain_ = 1.0f;
    std::atomic<bool> isVoiceProcessingActive_{false}, vpSilenceFallbackKillSwitchEngaged_{false};
    VoiceProcessingSilenceMonitor vpSilenceMonitor_;  // bufferQueue only (reset by start before buffers flow)

    // Health: atomics, written from the main thread, the buffer queue and the recovery queue.
    std::atomic<DeviceHealthState> healthState_{DeviceHealthState::healthy};
    std::atomic<bool> isDisconnected_{false};
    std::atomic<int> recoveryAttempts_{0};
    std::atomic<std::chrono::milliseconds> recoveryDelay_{std::chrono::milliseconds(1000)};
    std::optional<std::string> disconnectedDeviceId_;  // under stateLock_

    mutable std::mutex callbackLock_;
    ErrorCallback onError_;
    AudioBufferCallback onAudioBuffer_;
    std::function<void(float, float)> onAudioLevel_;
    std::function<void(const AudioBuffer&)> onPCMBuffer_;
    std::function<void(const EncodedAudioPacket&)> onEncodedBuffer_;
    std::function<void(const std::string&)> onDeviceDisconnected_, onDeviceReconnected_;
    std::function<void(const std::string&, int)> onRecoveryFailed_;

    SerialQueue captureQueue_{"com.doziv.audiocapture"};
    SerialQueue bufferQueue_{"com.doziv.audiobuffer"};
    SerialQueue recoveryQueue_{"com.doziv.audio-recovery"};
};

}  // namespace doziv
