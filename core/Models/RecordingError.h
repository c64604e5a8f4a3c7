#pragma once
#include "Utilities/Error.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// Every failure the recording engine reports. The order is the engine's own.
enum class RecordingErrorCode {
    writerSetupFailed,
    writerStartFailed,
    writerFinishFailed,
    encodingFailed,
    insufficientDiskSpace,
    invalidVideoConfiguration,
    invalidAudioConfiguration,
    frameDropRateExceeded,
    deviceDisconnected,
    deviceRecoveryFailed,
    permissionDenied,
    alreadyRecording,
    notRecording,
    outputURLInvalid,
    writerStalled,
    noVideoInput,
    noAudioInput,
    diskSpaceCritical,
    writerCancelled,
    cannotPause,
    cannotResume,
    noFramesWritten,
    finalizationTimeout,
};

// A recording failure with its fixed English description (shown to the user as is). Cases with a
// payload are made through the named constructors; the payload stays readable for callers that
// branch on it.
class RecordingError : public TypedError<RecordingErrorCode> {
public:
    // Cases without payload.
    explicit RecordingError(RecordingErrorCode code);

    // Cases carrying an underlying error. The description of the underlying error is kept as text,
    // and the error itself (when there is one) for callers that need its type.
    static RecordingError writerSetupFailed(const std::string& underlyingDescription,
                                            std::exception_ptr underlying = nullptr);
    static RecordingError writerStartFailed(const std::string& underlyingDescription,
                                            std::exception_ptr underlying = nullptr);
    static RecordingError writerFinishFailed(const std::string& underlyingDescription,
                                             std::exception_ptr underlying = nullptr);
    static RecordingError encodingFailed(const std::string& underlyingDescription,
                                         std::exception_ptr underlying = nullptr);
    static RecordingError insufficientDiskSpace(const std::string& message);
    static RecordingError invalidVideoConfiguration(const std::string& message);
    static RecordingError invalidAudioConfiguration(const std::string& message);
    static RecordingError frameDropRateExceeded(double dropRate);
    static RecordingError deviceDisconnected(const std::string& deviceType, const std::string& deviceId);
    static RecordingError deviceRecoveryFailed(const std::string& deviceType, const std::string& deviceId,
                                               int64_t attempts);
    static RecordingError permissionDenied(const std::string& message);

    // The same text as description(); named as the callers know it.
    std::string errorDescription() const { return description(); }

    // Payloads (empty / absent for cases without them).
    const std::string& message() const { return message_; }
    const std::string& underlyingDescription() const { return message_; }
    std::exception_ptr underlying() const { return underlying_; }
    std::optional<double> dropRate() const { return dropRate_; }
    const std::string& deviceType() const { return deviceType_; }
    const std::string& deviceId() const { return deviceId_; }
    std::optional<int64_t> attempts() const { return attempts_; }

    // The text of a case without payload; empty for payload cases.
    static std::string_view fixedDescription(RecordingErrorCode code);
    // Foundation's capitalised form: the first letter of each whitespace-separated word upper case,
    // the rest lower case ("camera" gives "Camera").
    static std::string capitalized(std::string_view text);

private:
    RecordingError(RecordingErrorCode code, std::string description);

    std::string message_;
    std::exception_ptr underlying_;
    std::optional<double> dropRate_;
    std::string deviceType_;
    std::string deviceId_;
    std::optional<int64_t> attempts_;
};

}  // namespace doziv
