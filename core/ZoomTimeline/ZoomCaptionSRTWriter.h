#pragma once
#include "Utilities/Error.h"
#include "ZoomTimeline/ZoomCaptionCue.h"

#include <filesystem>
#include <string>
#include <vector>

namespace doziv {

enum class ZoomCaptionSRTErrorCode { emptyTrack };

class ZoomCaptionSRTError : public TypedError<ZoomCaptionSRTErrorCode> {
public:
    static ZoomCaptionSRTError emptyTrack() {
        return ZoomCaptionSRTError(ZoomCaptionSRTErrorCode::emptyTrack, "No captions to export.");
    }

private:
    using TypedError::TypedError;
};

// Caption cues as a SubRip file: UTF-8, LF line ends, no byte-order mark.
class ZoomCaptionSRTWriter {
public:
    // Empty when no cue has visible text.
    static std::string serialize(const std::vector<ZoomCaptionCue>& cues);
    // Writes "<video base name>.srt" beside the video, atomically; returns its path.
    static std::filesystem::path writeAdjacent(const std::filesystem::path& videoURL,
                                               const std::vector<ZoomCaptionCue>& cues);
    // HH:MM:SS,mmm. Negative and NaN times are 0; positive infinity and times past what the
    // millisecond count holds are written as the largest count instead of wrapping or reading as 0.
    static std::string formatSRTTime(double seconds);
};

}  // namespace doziv
