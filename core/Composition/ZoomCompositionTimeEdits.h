#pragma once
#include "Composition/ZoomComposition.h"
#include "Composition/ZoomSpeedRegion.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

// The edits a build makes to a composition laid out on the master's clock: cuts spliced out of every
// track, speed regions scaled on every track, and a dub laid in as the only audio. Every conversion
// of seconds uses the 600-per-second clock; a cut reaching the master's end ends exactly at it.
class ZoomCompositionTimeEdits {
public:
    using Range = std::pair<double, double>;

    // How far a dub may run past the content (the tail hold covers it), and the shortest dub worth
    // inserting.
    static constexpr double maximumDubOverhangSeconds = 30;
    static constexpr double minimumDubSeconds = 0.01;

    struct DubOutcome {
        // False when the dub has nothing usable: the caller keeps the master's audio and says why.
        bool usable = false;
        MediaTime inserted;
        std::string reason;
    };

    static MediaTime splicedDuration(const MediaTime& masterDuration, const std::vector<Range>& cuts);
    static MediaTime spedDuration(const MediaTime& splicedDuration,
                                  const std::vector<ZoomSpeedRegion>& regions);
    // The cut on the composition's clock: its start at 1/600 s, its end at the master's end when it
    // reaches it.
    static std::pair<MediaTime, MediaTime> cutTimes(const Range& cut, const MediaTime& masterDuration);
    static void applyCutSplice(ZoomComposition& composition, const std::vector<Range>& cuts,
                               const MediaTime& masterDuration);
    // Latest region first, for the same reason.
    static void applySpeedScale(ZoomComposition& composition, const std::vector<ZoomSpeedRegion>& regions);
    // The dub's first audio track from its start, cut at the composition's duration (plus the overhang
    // when allowed), as a new audio track. Throws the build's track error when the dub has no audio.
    static DubOutcome insertReplacementAudio(const std::filesystem::path& dub, ZoomComposition& composition,
                                             const MediaTime& compositionDuration, bool allowTailOverhang);
};

}  // namespace doziv
