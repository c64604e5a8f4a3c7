#pragma once
#include "Composition/ZoomComposition.h"
#include "Utilities/Error.h"

#include <string_view>

namespace doziv {

// When a dub outlasts the edited content, the last frame is held until the dub completes (at most
// 30 s) and the audio is trimmed to the held end; when the hold cannot be made the composition keeps
// the content duration with its audio trimmed to it.
class ZoomTailHold {
public:
    enum class TailHoldError { noMediaSegment, missingSource };
    class Failure : public Error {
    public:
        explicit Failure(TailHoldError kind);
        TailHoldError kind() const { return kind_; }

    private:
        TailHoldError kind_;
    };

    static constexpr std::string_view featureFlagKey = "enableDubTailHold";
    static constexpr double maxTailHoldSeconds = 30;
    static constexpr double minimumOverrunSeconds = 0.05;

    static bool isEnabled();
    static double extensionSeconds(double contentDuration, double dubDuration, double maxHold,
                                   double minimumOverrun);
    static MediaTime audioInsertDuration(const MediaTime& dubDuration, const MediaTime& masterDuration,
                                         bool enabled);
    // Appends the last frame of the track's last media segment, played over `holdDuration`.
    static void appendFrozenTail(ZoomCompositionTrack& track, const MediaTime& holdDuration);
    static void trimAudioTracks(ZoomComposition& composition, const MediaTime& end);
    // The delivered duration: the content duration, or longer by the held tail.
    static MediaTime extendCompositionIfNeeded(ZoomComposition& composition, const MediaTime& contentDuration,
                                               bool enabled);
};

}  // namespace doziv
