#pragma once
// The two kinds of microphone back end the manager drives: an "engine" that follows the system
// default input (optionally through a voice-processing source), and a "capture session" bound to one
// named device. The Linux ones sit in Linux/ (chosen by MicrophoneBackendRegistry); tests use
// synthetic ones.
#include "Audio/AudioDeviceDirectory.h"
#include "Audio/AudioInterruptionHandler.h"
#include "Video/AudioBuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

class MicrophoneEngine {
public:
    virtual ~MicrophoneEngine() = default;
    // The input bus format: channels 0 when there is no input.
    virtual AudioFormat inputFormat() = 0;
    virtual bool hasInputs() = 0;
    // Buffers in the bus format, stamped with host time; called on the back end's own thread.
    virtual void installTap(std::function<void(AudioBuffer)> tap) = 0;
    virtual void removeTap() = 0;
    virtual void start() = 0;  // throws Error
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual bool isRunning() = 0;
    virtual void setVoiceProcessingEnabled(bool enabled) = 0;  // throws Error
    virtual bool isVoiceProcessingEnabled() = 0;
    virtual bool setInputDevice(AudioDeviceID device) = 0;
    virtual std::optional<AudioDeviceID> inputDevice() = 0;
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;
};

class MicrophoneCaptureSession {
public:
    virtual ~MicrophoneCaptureSession() = default;
    // Opens `uid` delivering interleaved float at `rate` and `channels`; throws AudioCaptureError
    // (deviceNotFound, cannotAddInput, cannotAddOutput) or the device's own error.
    virtual void start(const std::string& uid, double rate, int channels,
                       std::function<void(AudioBuffer)> onBuffer) = 0;
    virtual void stopRunning() = 0;
    virtual void startRunning() = 0;  // after stopRunning; failures leave it not running
    virtual bool isRunning() = 0;
    virtual bool inputIsConnected() = 0;
    // The device went away under a running session.
    virtual void setDisconnectHandler(std::function<void()> handler) = 0;
};

// One microphone back end: what it is called in log lines and how to make its parts. The machine's
// one comes from MicrophoneBackendRegistry.
struct MicrophoneBackendFactory {
    std::string name = "synthetic";  // "PulseAudio"
    std::shared_ptr<AudioDeviceDirectory> directory;
    std::function<std::shared_ptr<MicrophoneEngine>()> makeEngine;
    std::function<std::shared_ptr<MicrophoneCaptureSession>()> makeCaptureSession;
    // Input hot-plug for the interruption handler; none or null: no hot-plug reports.
    std::function<std::shared_ptr<AudioInputDeviceEvents>()> makeDeviceEvents;
};

}  // namespace doziv
