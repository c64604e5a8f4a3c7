#include "Models/RecordingError.h"

#include <fmt/format.h>

#include <cctype>

namespace doziv {

std::string_view RecordingError::fixedDescription(RecordingErrorCode code) {
    switch (code) {
        case RecordingErrorCode::alreadyRecording:
            return "Recording is already in progress";
        case RecordingErrorCode::notRecording:
            return "No recording is currently active";
        case RecordingErrorCode::outputURLInvalid:
            return "Invalid output file URL";
        case RecordingErrorCode::writerStalled:
            return "Video writer stalled and stopped responding";
        case RecordingErrorCode::noVideoInput:
            return "Video input not available";
        case RecordingErrorCode::noAudioInput:
            return "Audio input not available";
        case RecordingErrorCode::diskSpaceCritical:
            return "Disk space critically low, recording may fail";
        case RecordingErrorCode::writerCancelled:
            return "Recording was cancelled";
        case RecordingErrorCode::cannotPause:
            return "Cannot pause recording in current state";
        case RecordingErrorCode::cannotResume:
            return "Cannot resume recording in current state";
        case RecordingErrorCode::noFramesWritten:
            return "Recording failed: no video frames were captured";
        case RecordingErrorCode::finalizationTimeout:
            return "Recording finalization is taking longer than expected. The file may still finish saving "
                   "in "
                   "the background.";
        default:
            return {};
    }
}

std::string RecordingError::capitalized(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool startOfWord = true;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (std::isspace(byte)) {
            startOfWord = true;
            result.push_back(c);
            continue;
        }
        // Only ASCII letters change case; other bytes (UTF-8 sequences) pass through untouched.
        if (byte < 0x80) {
            result.push_back(static_cast<char>(startOfWord ? std::toupper(byte) : std::tolower(byte)));
        } else {
            result.push_back(c);
        }
        startOfWord = false;
    }
    return result;
}

RecordingError::RecordingError(RecordingErrorCode code, std::string description)
    : TypedError<RecordingErrorCode>(code, description) {}

RecordingError::RecordingError(RecordingErrorCode code)
    : RecordingError(code, [&] {
          std::string_view text = fixedDescription(code);
          // A payload case built without its payload still describes itself rather than saying nothing.
          return text.empty() ? std::string("Recording error") : std::string(text);
      }()) {}

RecordingError RecordingError::writerSetupFailed(const std::string& underlyingDescription,
                                                 std::exception_ptr underlying) {
    RecordingError error(RecordingErrorCode::writerSetupFailed,
                         "Failed to setup video writer: " + underlyingDescription);
    error.message_ = underlyingDescription;
    error.underlying_ = underlying;
    return error;
}

RecordingError RecordingError::writerStartFailed(const std::string& underlyingDescription,
                                                 std::exception_ptr underlying) {
    RecordingError error(RecordingErrorCode::writerStartFailed,
                         "Failed to start video writer: " + underlyingDescription);
    error.message_ = underlyingDescription;
    error.underlying_ = underlying;
    return error;
}

RecordingError RecordingError::writerFinishFailed(const std::string& underlyingDescription,
                                                  std::exception_ptr underlying) {
    RecordingError error(RecordingErrorCode::writerFinishFailed,
                         "Failed to finish video writing: " + underlyingDescription);
    error.message_ = underlyingDescription;
    error.underlying_ = underlying;
    return error;
}

RecordingError RecordingError::encodingFailed(const std::string& underlyingDescription,
                                              std::exception_ptr underlying) {
    RecordingError error(RecordingErrorCode::encodingFailed, "Encoding failed: " + underlyingDescription);
    error.message_ = underlyingDescription;
    error.underlying_ = underlying;
    return error;
}

RecordingError RecordingError::insufficientDiskSpace(const std::string& message) {
    RecordingError error(RecordingErrorCode::insufficientDiskSpace, message);
    error.message_ = message;
    return error;
}

RecordingError RecordingError::invalidVideoConfiguration(const std::string& message) {
    RecordingError error(RecordingErrorCode::invalidVideoConfiguration,
                         "Invalid video configuration: " + message);
    error.message_ = message;
    return error;
}

RecordingError RecordingError::invalidAudioConfiguration(const std::string& message) {
    RecordingError error(RecordingErrorCode::invalidAudioConfiguration,
                         "Invalid audio configuration: " + message);
    error.message_ = message;
    return error;
}

RecordingError RecordingError::frameDropRateExceeded(double dropRate) {
    RecordingError error(RecordingErrorCode::frameDropRateExceeded,
                         fmt::format("Frame drop rate exceeded threshold: {:.1f}%", dropRate * 100.0));
    error.dropRate_ = dropRate;
    return error;
}

RecordingError RecordingError::deviceDisconnected(const std::string& deviceType,
                                                  const std::string& deviceId) {
    RecordingError error(RecordingErrorCode::deviceDisconnected,
                         capitalized(deviceType) + " disconnected: " + deviceId);
    error.deviceType_ = deviceType;
    error.deviceId_ = deviceId;
    return error;
}

RecordingError RecordingError::deviceRecoveryFailed(const std::string& deviceType,
                                                    const std::string& deviceId, int64_t attempts) {
    RecordingError error(RecordingErrorCode::deviceRecoveryFailed,
                         fmt::format("{} recovery failed for {} after {} attempts", capitalized(deviceType),
                                     deviceId, attempts));
    error.deviceType_ = deviceType;
    error.deviceId_ = deviceId;
    error.attempts_ = attempts;
    return error;
}

RecordingError RecordingError::permissionDenied(const std::string& message) {
    RecordingError error(RecordingErrorCode::permissionDenied, message);
    error.message_ = message;
    return error;
}

}  // namespace doziv
