#pragma once
// The contract of a microphone source: the interface a recording session drives, its errors and the
// names of the capture paths.
#include "Utilities/Error.h"
#include "Video/AudioBuffer.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class AudioCaptureErrorCode {
    engineStartFailed,
    fileCreationFailed,
    alreadyRecording,
    notRecording,
    noInputAvailable,
    permissionDenied,
    deviceDisconnected,
    deviceReconfigured,
    deviceNotFound,
    cannotAddInput,
    cannotAddOutput,
};

class AudioCaptureError : public TypedError<AudioCaptureErrorCode> {
public:
    // Cases carrying an underlying error keep it (and its text) for callers that inspect it.
    static AudioCaptureError engineStartFailed(const std::exception& underlying);
    static AudioCaptureError fileCreationFailed(const std::exception& underlying);
    explicit AudioCaptureError(AudioCaptureErrorCode code);

    // The underlying error's description, for the two cases that carry one.
    const std::optional<std::string>& underlyingDescription() const { return underlying_; }
    // The underlying error when it was one of ours (e.g. an AudioCaptureDomainError), else null.
    std::exception_ptr underlying() const { return underlyingPtr_; }

private:
    AudioCaptureError(AudioCaptureErrorCode code, std::string description, std::string underlying,
                      std::exception_ptr ptr);
    std::optional<std::string> underlying_;
    std::exception_ptr underlyingPtr_;
};

// A platform-style error of the domain "AudioCapture" that the manager raises itself as the
// underlying error of engineStartFailed.
class AudioCaptureDomainError : public Error {
public:
    static constexpr std::string_view domain = "AudioCapture";
    AudioCaptureDomainError(int code, const std::string& localizedDescription)
        : Error(localizedDescription), code_(code) {}
    int code() const { return code_; }

    static AudioCaptureDomainError deviceOverrideFailed();                                       // 235
    static AudioCaptureDomainError voiceProcessingNotActive();                                   // 236
    static AudioCaptureDomainError busFormatRejected(const std::optional<std::string>& reason);  // -22
    static AudioCaptureDomainError graphInvalidAfterInterruption();                              // -1

private:
    int code_;
};

// The capture path in use; the raw values go into diagnostics and usage events.
enum class MicrophoneCaptureBackend { none, captureSession, audioEngine, voiceProcessingEngine };
std::string_view rawValue(MicrophoneCaptureBackend backend);
std::optional<MicrophoneCaptureBackend> microphoneCaptureBackendFromRawValue(std::string_view raw);

// A microphone source as the recording session drives it.
class AudioCaptureService {
public:
    using ErrorCallback = std::function<void(const Error& error)>;
    using AudioBufferCallback = std::function<void(const AudioBuffer& buffer)>;

    virtual ~AudioCaptureService() = default;
    virtual bool isRecording() const = 0;
    virtual void setOnError(ErrorCallback callback) = 0;
    virtual void setOnAudioBuffer(AudioBufferCallback callback) = 0;
    virtual void start() = 0;  // throws
    virtual void stop() = 0;
    virtual void requestPermission(std::function<void(bool granted)> completion) = 0;
};

}  // namespace doziv
