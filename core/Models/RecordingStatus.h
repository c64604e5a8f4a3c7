#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// The live status of a recording as the coordinator publishes it: a snapshot copied under its lock.
struct RecordingStatus {
    bool isRecording = false;  // also while paused
    double duration = 0;       // seconds
    std::optional<std::filesystem::path> outputURL;
    int64_t videoFramesWritten = 0;
    int64_t audioSamplesWritten = 0;  // sample buffers appended
    std::vector<std::string> errors;
    bool isDegraded = false;
    std::vector<std::string> degradedSources;  // "camera", "microphone", "display"
    bool isPaused = false;
    float microphoneLevel = 0;
    float systemAudioLevel = 0;

    friend bool operator==(const RecordingStatus&, const RecordingStatus&) = default;
};

}  // namespace doziv
