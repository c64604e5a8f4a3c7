#include "Models/RecordingError.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace doziv;

namespace {

struct DescriptionCase {
    const char* name;
    RecordingError error;
    RecordingErrorCode code;
    const char* description;
};

TEST(RecordingError, EveryCaseDescribesItselfWithTheFixedText) {
    const std::vector<DescriptionCase> cases = {
        {"writerSetupFailed", RecordingError::writerSetupFailed("disk full"),
         RecordingErrorCode::writerSetupFailed, "Failed to setup video writer: disk full"},
        {"writerStartFailed", RecordingError::writerStartFailed("busy"),
         RecordingErrorCode::writerStartFailed, "Failed to start video writer: busy"},
        {"writerFinishFailed", RecordingError::writerFinishFailed("late"),
         RecordingErrorCode::writerFinishFailed, "Failed to finish video writing: late"},
        {"encodingFailed", RecordingError::encodingFailed("x264"), RecordingErrorCode::encodingFailed,
         "Encoding failed: x264"},
        {"insufficientDiskSpace", RecordingError::insufficientDiskSpace("Only 1 GB left"),
         RecordingErrorCode::insufficientDiskSpace, "Only 1 GB left"},
        {"invalidVideoConfiguration", RecordingError::invalidVideoConfiguration("odd"),
         RecordingErrorCode::invalidVideoConfiguration, "Invalid video configuration: odd"},
        {"invalidAudioConfiguration", RecordingError::invalidAudioConfiguration("0 Hz"),
         RecordingErrorCode::invalidAudioConfiguration, "Invalid audio configuration: 0 Hz"},
        {"frameDropRateExceeded", RecordingError::frameDropRateExceeded(0.1234),
         RecordingErrorCode::frameDropRateExceeded, "Frame drop rate exceeded threshold: 12.3%"},
        {"frameDropRateHalf", RecordingError::frameDropRateExceeded(0.5),
         RecordingErrorCode::frameDropRateExceeded, "Frame drop rate exceeded threshold: 50.0%"},
        {"deviceDisconnected", RecordingError::deviceDisconnected("camera", "cam-1"),
         RecordingErrorCode::deviceDisconnected, "Camera disconnected: cam-1"},
        {"deviceRecoveryFailed", RecordingError::deviceRecoveryFailed("camera", "cam-1", 3),
         RecordingErrorCode::deviceRecoveryFailed, "Camera recovery failed for cam-1 after 3 attempts"},
        {"deviceRecoveryFailedOnce", RecordingError::deviceRecoveryFailed("microphone", "mic", 1),
         RecordingErrorCode::deviceRecoveryFailed, "Microphone recovery failed for mic after 1 attempts"},
        {"permissionDenied", RecordingError::permissionDenied("No screen access"),
         RecordingErrorCode::permissionDenied, "No screen access"},
        {"alreadyRecording", RecordingError(RecordingErrorCode::alreadyRecording),
         RecordingErrorCode::alreadyRecording, "Recording is already in progress"},
        {"notRecording", RecordingError(RecordingErrorCode::notRecording), RecordingErrorCode::notRecording,
         "No recording is currently active"},
        {"outputURLInvalid", RecordingError(RecordingErrorCode::outputURLInvalid),
         RecordingErrorCode::outputURLInvalid, "Invalid output file URL"},
        {"writerStalled", RecordingError(RecordingErrorCode::writerStalled),
         RecordingErrorCode::writerStalled, "Video writer stalled and stopped responding"},
        {"noVideoInput", RecordingError(RecordingErrorCode::noVideoInput), RecordingErrorCode::noVideoInput,
         "Video input not available"},
        {"noAudioInput", RecordingError(RecordingErrorCode::noAudioInput), RecordingErrorCode::noAudioInput,
         "Audio input not available"},
        {"diskSpaceCritical", RecordingError(RecordingErrorCode::diskSpaceCritical),
         RecordingErrorCode::diskSpaceCritical, "Disk space critically low, recording may fail"},
        {"writerCancelled", RecordingError(RecordingErrorCode::writerCancelled),
         RecordingErrorCode::writerCancelled, "Recording was cancelled"},
        {"cannotPause", RecordingError(RecordingErrorCode::cannotPause), RecordingErrorCode::cannotPause,
         "Cannot pause recording in current state"},
        {"cannotResume", RecordingError(RecordingErrorCode::cannotResume), RecordingErrorCode::cannotResume,
         "Cannot resume recording in current state"},
        {"noFramesWritten", RecordingError(RecordingErrorCode::noFramesWritten),
         RecordingErrorCode::noFramesWritten, "Recording failed: no video frames were captured"},
        {"finalizationTimeout", RecordingError(RecordingErrorCode::finalizationTimeout),
         RecordingErrorCode::finalizationTimeout,
         "Recording finalization is taking longer than expected. The file may still finish saving in the "
         "background."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_EQ(c.error.errorDescription(), c.description);
        EXPECT_STREQ(c.error.what(), c.description);
    }
}

TEST(RecordingError, CapitalisesEachWordOfTheDeviceTypeLikeFoundation) {
    EXPECT_EQ(RecordingError::capitalized("camera"), "Camera");
    EXPECT_EQ(RecordingError::capitalized("microphone"), "Microphone");
    EXPECT_EQ(RecordingError::capitalized("sYSTEM audio"), "System Audio");
    EXPECT_EQ(RecordingError::capitalized(""), "");
    EXPECT_EQ(RecordingError::deviceDisconnected("DISPLAY", "1").description(), "Display disconnected: 1");
}

TEST(RecordingError, KeepsItsPayloadAndTheUnderlyingError) {
    auto underlying = std::make_exception_ptr(std::runtime_error("No space left on device"));
    auto error = RecordingError::writerSetupFailed("No space left on device", underlying);
    EXPECT_EQ(error.underlyingDescription(), "No space left on device");
    EXPECT_THROW(std::rethrow_exception(error.underlying()), std::runtime_error);

    auto recovery = RecordingError::deviceRecoveryFailed("camera", "cam-1", 3);
    EXPECT_EQ(recovery.deviceType(), "camera");
    EXPECT_EQ(recovery.deviceId(), "cam-1");
    EXPECT_EQ(recovery.attempts(), 3);
    EXPECT_EQ(RecordingError::frameDropRateExceeded(0.25).dropRate(), 0.25);
}

TEST(RecordingError, IsCaughtAsTheLibrarysError) {
    try {
        throw RecordingError(RecordingErrorCode::cannotPause);
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "Cannot pause recording in current state");
    }
}

}  // namespace
