#pragma once
// Captures the computer's audio output — what running applications play — and hands each buffer to a
// delegate; it writes nothing itself.
#include "Audio/SystemAudioBackendRegistry.h"
#include "Audio/SystemAudioStreamBackend.h"
#include "Utilities/Error.h"
#include "Utilities/SerialQueue.h"
#include "Video/AudioBuffer.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

enum class SystemAudioCaptureErrorCode { captureFailed, alreadyCapturing, noDisplayAvailable, notAvailable };

class SystemAudioCaptureError : public TypedError<SystemAudioCaptureErrorCode> {
public:
    static SystemAudioCaptureError captureFailed(const std::exception& underlying);
    static SystemAudioCaptureError alreadyCapturing();
    static SystemAudioCaptureError noDisplayAvailable();
    static SystemAudioCaptureError notAvailable();

private:
    using TypedError::TypedError;
};

class SystemAudioCapture;

class SystemAudioCaptureDelegate {
public:
    virtual ~SystemAudioCaptureDelegate() = default;
    virtual void systemAudioCaptureDidOutput(SystemAudioCapture& capture, const AudioBuffer& buffer) = 0;
    // The stream stopped on its own with `error` (the back end's error, not wrapped).
    virtual void systemAudioCaptureDidEncounterError(SystemAudioCapture& capture, const Error& error) = 0;
};

class SystemAudioCapture : public std::enable_shared_from_this<SystemAudioCapture> {
public:
    using BackendFactory = std::function<std::shared_ptr<SystemAudioStreamBackend>()>;

    static std::shared_ptr<SystemAudioCapture> create(
        BackendFactory makeBackend = &SystemAudioBackendRegistry::make);
    ~SystemAudioCapture();  // stops a running stream: its handlers must not outlive us

    void setDelegate(std::weak_ptr<SystemAudioCaptureDelegate> delegate);
    bool isCapturing() const;
    // Whether the machine has a sound server whose output can be captured.
    static bool isAvailable();
    // Record this output's monitor instead of following the default output; applies at the next start.
    void setSinkName(std::optional<std::string> sinkName);
    // The source recorded now, empty when idle.
    std::string currentSourceName() const;

    // Throws alreadyCapturing while running or starting, or the back end's own error.
    void startCapture(const std::vector<std::string>& excludingApps, int sampleRate, int channelCount);
    void stopCapture();
    // The stream stopped on its own: idle, and the delegate hears the error as received.
    void streamDidStop(const Error& error);

private:
    explicit SystemAudioCapture(BackendFactory makeBackend);
    void deliver(const AudioBuffer& buffer);

    BackendFactory makeBackend_;
    mutable std::mutex captureLock_;  // guards the flags below
    bool isCapturing_ = false;
    bool isStarting_ = false;
    mutable std::mutex stateLock_;  // guards the members below
    std::weak_ptr<SystemAudioCaptureDelegate> delegate_;
    std::optional<std::string> sinkName_;
    std::shared_ptr<SystemAudioStreamBackend> stream_;
    SerialQueue captureQueue_{"com.doziv.system-audio-capture"};
};

}  // namespace doziv
