#pragma once
// Where a microphone buffer goes on the master's microphone track. The microphone delivers late and
// in lumps (a burst when it connects, a last lump when it stops), so each buffer is placed by its own
// time: the part that lies before what the track already holds, before the session start or past a
// limit (the pause or the stop) is cut off. Small overlaps from time-stamp jitter are left for the
// continuity writer to absorb; only an overlap that would push every later buffer back is cut.
#include "Utilities/MediaTime.h"
#include "Video/AudioBuffer.h"

#include <optional>

namespace doziv {

class MicrophoneTrackPlacement {
public:
    // Overlap with the track's end that is absorbed rather than cut (time-stamp jitter).
    static constexpr double overlapToleranceSeconds = 0.02;
    // A gap at the track's head longer than this is filled with silence from the session start.
    static constexpr double headGapToleranceSeconds = 0.05;

    // The part of `buffer` (stamped on the recording timeline) that belongs on a track whose audio ends
    // at `trackEnd`, starting no earlier than `sessionStart` and ending no later than `limit`; nothing
    // when no part of it does.
    static std::optional<AudioBuffer> place(const AudioBuffer& buffer,
                                            const std::optional<MediaTime>& trackEnd,
                                            const std::optional<MediaTime>& sessionStart,
                                            const std::optional<MediaTime>& limit);

    // Digital silence in `format` from `from` to `to`, in pieces of at most `pieceSeconds`; empty when
    // `to` is not after `from` by at least one sample.
    static std::vector<AudioBuffer> silence(const AudioFormat& format, const MediaTime& from,
                                            const MediaTime& to, double pieceSeconds = 0.25);
};

}  // namespace doziv
