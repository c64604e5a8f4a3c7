#include "Video/RecordingSegment.h"

#include "Utilities/Json.h"

namespace doziv {

RecordingSegment::RecordingSegment(int64_t segmentNumber, std::filesystem::path fileURL, MediaTime startTime)
    : id_(makeUuidString()),
      segmentNumber_(segmentNumber),
      fileURL_(std::move(fileURL)),
      startTime_(startTime),
      createdAt_(std::chrono::system_clock::now()) {}

std::optional<double> RecordingSegment::duration() const {
    if (!endTime_) return std::nullopt;
    return (*endTime_ - startTime_).seconds();
}

}  // namespace doziv
