#pragma once
#include "Audio/Linux/PulseRecordStream.h"
#include "Audio/MicrophoneBackends.h"

#include <mutex>

namespace doziv {

// The default input, or the echo-cancel/noise-suppression source filtering the bound device when
// voice processing is on.
class PulseMicrophoneEngine : public MicrophoneEngine {
public:
    explicit PulseMicrophoneEngine(std::shared_ptr<PulseContext> context);
    ~PulseMicrophoneEngine() override;
    AudioFormat inputFormat() override;
    bool hasInputs() override;
    void installTap(std::function<void(AudioBuffer)> tap) override;
    void removeTap() override;
    void start() override;
    void stop() override;
    void pause() override;
    bool isRunning() override;
    void setVoiceProcessingEnabled(bool enabled) override;
    bool isVoiceProcessingEnabled() override;
    bool setInputDevice(AudioDeviceID device) override;
    std::optional<AudioDeviceID> inputDevice() override;
    void setConfigurationChangeHandler(std::function<void()> handler) override;

private:
    std::string sourceName();  // what the stream records from; empty: the default
    std::shared_ptr<PulseContext> context_;
    std::mutex mutex_;
    std::function<void(AudioBuffer)> tap_;
    std::function<void()> onChange_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::optional<std::string> boundDevice_;
    std::optional<std::string> voiceProcessingSource_;
    AudioFormat streamFormat_;
    uint64_t eventToken_ = 0;
    std::string lastDefault_;
};

class PulseMicrophoneCaptureSession : public MicrophoneCaptureSession {
public:
    explicit PulseMicrophoneCaptureSession(std::shared_ptr<PulseContext> context);
    ~PulseMicrophoneCaptureSession() override;
    void start(const std::string& uid, double rate, int channels,
               std::function<void(AudioBuffer)> onBuffer) override;
    void stopRunning() override;
    void startRunning() override;
    bool isRunning() override;
    bool inputIsConnected() override;
    void setDisconnectHandler(std::function<void()> handler) override;

private:
    void openStream();
    std::shared_ptr<PulseContext> context_;
    std::mutex mutex_;
    std::string uid_;
    double rate_ = 48000;
    int channels_ = 2;
    std::function<void(AudioBuffer)> onBuffer_;
    std::function<void()> onDisconnect_;
    std::unique_ptr<PulseRecordStream> stream_;
};

}  // namespace doziv
