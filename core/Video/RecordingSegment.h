#pragma once
// One file of a segmented recording: a recording that went on in a new file after a failure.
#include "Utilities/MediaTime.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace doziv {

class RecordingSegment {
public:
    enum class SegmentStatus { recording, completed, failed, merged };

    RecordingSegment(int64_t segmentNumber, std::filesystem::path fileURL, MediaTime startTime);

    const std::string& id() const { return id_; }
    int64_t segmentNumber() const { return segmentNumber_; }
    const std::filesystem::path& fileURL() const { return fileURL_; }
    MediaTime startTime() const { return startTime_; }
    std::optional<MediaTime> endTime() const { return endTime_; }
    int64_t videoFramesWritten() const { return videoFramesWritten_; }
    int64_t audioSamplesWritten() const { return audioSamplesWritten_; }
    SegmentStatus status() const { return status_; }
    std::chrono::system_clock::time_point createdAt() const { return createdAt_; }
    // End minus start in seconds; none while the segment has no end.
    std::optional<double> duration() const;

    void setEndTime(std::optional<MediaTime> endTime) { endTime_ = endTime; }
    void setVideoFramesWritten(int64_t frames) { videoFramesWritten_ = frames; }
    void setAudioSamplesWritten(int64_t samples) { audioSamplesWritten_ = samples; }
    void setStatus(SegmentStatus status) { status_ = status; }

private:
    std::string id_;
    int64_t segmentNumber_;
    std::filesystem::path fileURL_;
    MediaTime startTime_;
    std::optional<MediaTime> endTime_;
    int64_t videoFramesWritten_ = 0;
    int64_t audioSamplesWritten_ = 0;
    SegmentStatus status_ = SegmentStatus::recording;
    std::chrono::system_clock::time_point createdAt_;
};

}  // namespace doziv
