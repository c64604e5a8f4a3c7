#pragma once
// Joins the completed segment files of one segmented recording into one file, losslessly: packets are
// copied (no re-encoding), the segments lie back to back in segment order, each as long as its own
// file, with timestamps running on without a jump. A single segment is only moved into place.
#include "Utilities/Error.h"
#include "Video/RecordingSegment.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace doziv {

enum class MuxErrorCode { segmentNotFound, exportFailed, compositionFailed, noSegments };

class MuxError : public TypedError<MuxErrorCode> {
public:
    static MuxError segmentNotFound(const std::filesystem::path& url);
    static MuxError exportFailed(const std::string& underlying);
    static MuxError compositionFailed(const std::string& message);
    static MuxError noSegments();

private:
    using TypedError::TypedError;
};

struct MuxResult {
    std::filesystem::path outputURL;
    double totalDuration = 0;      // seconds
    int64_t totalVideoFrames = 0;  // the segment records' counters, summed
    int64_t totalAudioSamples = 0;
    int64_t segmentsProcessed = 0;
};

class AssetSegmentMuxer {
public:
    // `fileType` is the recording's container ("mp4" gives MPEG-4, anything else a QuickTime movie).
    // Throws MuxError, or the file system's error when a single segment cannot be moved. The output
    // is written beside its place and renamed over it, so a failed join leaves no partial file, and
    // segment files are deleted only after a successful join.
    static MuxResult muxSegments(const std::vector<RecordingSegment>& segments,
                                 const std::filesystem::path& outputURL, const std::string& fileType);
};

}  // namespace doziv
