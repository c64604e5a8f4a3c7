#pragma once
#include "Utilities/Error.h"
#include "Utilities/MediaTime.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// A media file that cannot be opened or has nothing to compose.
class ZoomMediaAssetError : public Error {
public:
    explicit ZoomMediaAssetError(const std::string& description) : Error(description) {}
};

// The facts of a master (or dub) file that a composition build needs, read by libavformat without
// decoding: the file's duration, each track's time range, and of the first video track its picture
// size, display rotation, average rate (`avg_frame_rate`), minimum frame duration (`r_frame_rate`)
// and, on request, real frame-to-frame durations in presentation order.
class ZoomMediaAsset {
public:
    struct Track {
        int streamIndex = 0;
        bool isVideo = false;
        MediaTime start;     // presentation time of the first sample; after zero for a head gap
        MediaTime duration;  // from the first sample to the track's end
        MediaTime end() const { return start + duration; }
    };
    struct VideoFacts {
        int width = 0;
        int height = 0;
        // Clockwise display rotation of the stream's display matrix, in degrees (0, 90, 180, 270).
        int rotationDegrees = 0;
        float nominalFrameRate = 0;
        MediaTime minimumFrameDuration;  // invalid when the stream does not say
    };

    // Throws ZoomMediaAssetError when the file cannot be opened or read.
    static ZoomMediaAsset open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    const MediaTime& duration() const { return duration_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    std::optional<Track> videoTrack() const;
    std::vector<Track> audioTracks() const;
    const std::optional<VideoFacts>& videoFacts() const { return videoFacts_; }

    // Up to `count` differences between consecutive presentation times of the video track from its
    // start; reads packets only.
    std::vector<MediaTime> sampledFrameDurations(int count) const;
    // The presentation span (start, end) of the last frame of a stream that starts before `end`: what a
    // held last frame shows. Nothing when the file or stream has no such frame.
    static std::optional<std::pair<MediaTime, MediaTime>> frameSpanBefore(const std::filesystem::path& path,
                                                                          int streamIndex,
                                                                          const MediaTime& end);
    // The render rate of the video track: the stream's rates, and sampled frame timing when they disagree.
    double resolvedFrameRate() const;

private:
    std::filesystem::path path_;
    MediaTime duration_;
    std::vector<Track> tracks_;
    std::optional<VideoFacts> videoFacts_;
};

}  // namespace doziv
