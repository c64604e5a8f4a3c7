#include "Models/RecordingConfiguration.h"

namespace doziv {

RecordingConfiguration RecordingConfiguration::commandDefaults(std::filesystem::path outputURL,
                                                               CaptureMode mode) {
    RecordingConfiguration configuration;
    configuration.outputURL = std::move(outputURL);
    configuration.mode = mode;
    configuration.videoWidth = 1920;
    configuration.videoHeight = 1080;
    configuration.frameRate = 30;
    configuration.videoBitRate = 8'000'000;
    configuration.audioBitRate = 128'000;
    configuration.audioSampleRate = 48000.0;
    configuration.audioChannels = 2;
    configuration.captureSystemAudio = true;
    configuration.captureMicrophone = true;
    configuration.captureScreen = true;
    configuration.fileType = fileTypeMP4;
    configuration.includeCamera = false;
    configuration.showCursor = true;
    configuration.enableMultiDisplay = false;
    configuration.enableSegmentedRecording = true;
    configuration.enableDriftCorrection = true;
    configuration.microphoneVolume = 1.0f;
    configuration.systemAudioVolume = 0.5f;
    configuration.studioMode = false;
    configuration.includeWatermark = false;
    return configuration;
}

bool RecordingConfiguration::recordsMasterVideo() const {
    if (mode == CaptureMode::camera) return true;
    // Outside camera mode the camera goes to its own sidecar file, never into the master.
    return captureScreen;
}

RecordingConfiguration::ValidationResult RecordingConfiguration::validate() const {
    ValidationResult result;
    switch (mode) {
        case CaptureMode::screen:
            break;
        case CaptureMode::window:
            if (!windowId) result.errors.emplace_back("Window capture mode requires windowId");
            break;
        case CaptureMode::region:
            if (!region) {
                result.errors.emplace_back("Region capture mode requires region coordinates");
            } else if (!region->validate()) {
                result.errors.emplace_back("Region dimensions must be positive and even");
            }
            break;
        case CaptureMode::camera:
            if (!cameraId) result.errors.emplace_back("Camera mode requires cameraId");
            break;
    }
    // An audio-only session would be accepted, record for its whole length and then fail at stop with
    // no video frames; refuse it up front instead.
    if (!recordsMasterVideo()) {
        result.errors.emplace_back("Audio-only recording is not supported: capture the screen or the camera");
    }
    if (videoWidth % 2 != 0) result.errors.emplace_back("Video width must be even");
    if (videoHeight % 2 != 0) result.errors.emplace_back("Video height must be even");
    result.valid = result.errors.empty();
    return result;
}

}  // namespace doziv
