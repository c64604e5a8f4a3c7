#pragma once
#include "Models/CaptureMode.h"
#include "Models/CaptureRegion.h"
#include "Utilities/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

struct PIPConfiguration;

// What to record and how: the one request a caller hands the recording coordinator. A plain value,
// copied freely between threads. Every field is settable; the coordinator's start reads it as given
// (only outside requests are checked with validate()).
struct RecordingConfiguration {
    // Container identifiers are libavformat muxer names.
    static constexpr const char* fileTypeMP4 = "mp4";
    static constexpr const char* fileTypeQuickTime = "mov";

    std::filesystem::path outputURL;
    int64_t videoWidth = 0;
    int64_t videoHeight = 0;
    int64_t frameRate = 0;
    int64_t videoBitRate = 0;
    int64_t audioBitRate = 0;
    double audioSampleRate = 0;
    int64_t audioChannels = 0;
    bool captureSystemAudio = false;
    bool captureMicrophone = false;
    bool captureScreen = false;
    std::optional<uint32_t> displayID;
    std::string fileType = fileTypeMP4;
    CaptureMode mode = CaptureMode::screen;
    std::optional<uint32_t> windowId;
    std::optional<Rect> sourceRect;
    std::optional<CaptureRegion> region;
    std::optional<std::string> cameraId;      // absent: frames come from a shared camera session
    std::optional<std::string> microphoneId;  // absent: the default input
    bool includeCamera = false;
    bool showCursor = false;
    std::optional<std::vector<uint32_t>> multiDisplayIds;  // carried, not read by the session
    bool enableMultiDisplay = false;                       // carried, not read by the session
    bool enableSegmentedRecording = false;                 // carried, not read by the session
    bool enableDriftCorrection = false;
    std::shared_ptr<const PIPConfiguration> pipConfiguration;  // absent when null
    std::optional<std::vector<uint32_t>> excludedWindowIDs;
    float microphoneVolume = 1.0f;
    float systemAudioVolume = 1.0f;
    bool studioMode = false;
    std::optional<std::string> captureIntent;
    bool includeWatermark = false;

    // The request the command protocol builds before applying a command's parameters.
    static RecordingConfiguration commandDefaults(std::filesystem::path outputURL, CaptureMode mode);

    // True when the master gets a video track: the screen (outside camera mode) or the camera in
    // camera mode. Without one the session cannot produce a master file.
    bool recordsMasterVideo() const;

    struct ValidationResult {
        bool valid = true;
        std::vector<std::string> errors;
    };
    // Messages in order: the mode's requirement, a missing video source, odd width, odd height.
    ValidationResult validate() const;
};

}  // namespace doziv
