#pragma once
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// One track of an edited composition as an edit list: consecutive segments on the composition's
// clock, each showing a span of one source track (played faster or slower when the two lengths
// differ) or nothing. A renderer reads which source moment plays at any composition time from it.
class ZoomCompositionTrack {
public:
    enum class MediaType { video, audio };

    struct Segment {
        MediaTime targetStart;
        MediaTime targetDuration;
        // Absent for an empty segment.
        std::optional<std::filesystem::path> source;
        int sourceTrack = 0;  // stream index in the source file
        MediaTime sourceStart;
        MediaTime sourceDuration;

        bool isEmpty() const { return !source.has_value(); }
        MediaTime targetEnd() const { return targetStart + targetDuration; }
        MediaTime sourceEnd() const { return sourceStart + sourceDuration; }
        // The source moment at a composition time inside the segment (linear through a scaled one).
        double sourceSeconds(double targetSeconds) const;
    };

    explicit ZoomCompositionTrack(MediaType mediaType, int32_t trackID = 1)
        : mediaType_(mediaType), trackID_(trackID) {}

    MediaType mediaType() const { return mediaType_; }
    // What the video composition's instructions call the track.
    int32_t trackID() const { return trackID_; }
    const std::vector<Segment>& segments() const { return segments_; }
    // The end of the track's time range; zero when empty.
    MediaTime end() const;
    // The segment playing at a composition time; nothing past the end.
    const Segment* segmentAt(double seconds) const;
    // The source moment playing at a composition time; nothing in an empty segment or past the end.
    std::optional<double> sourceSecondsAt(double seconds) const;

    // Inserts a source span at a composition time, moving what follows later. Inserting past the end
    // leaves an empty segment up to it.
    void insert(const std::filesystem::path& source, int sourceTrack, const MediaTime& sourceStart,
                const MediaTime& sourceDuration, const MediaTime& at);
    // Removes a span of the composition's clock; what follows moves earlier.
    void removeTimeRange(const MediaTime& start, const MediaTime& duration);
    // Removes many spans, given ascending and disjoint as (start, end), in one pass: the same as
    // removing them one by one from the latest.
    void removeTimeRanges(const std::vector<std::pair<MediaTime, MediaTime>>& ranges);
    // Plays a span of the composition's clock over a new length; what follows moves accordingly.
    void scaleTimeRange(const MediaTime& start, const MediaTime& duration, const MediaTime& toDuration);

private:
    // Splits the segment holding `time` strictly inside it, so a segment starts there.
    void splitAt(const MediaTime& time);
    // The part of a segment before and from a time strictly inside it.
    static std::pair<Segment, Segment> split(const Segment& segment, const MediaTime& time);

    MediaType mediaType_;
    int32_t trackID_;
    std::vector<Segment> segments_;
};

}  // namespace doziv
