#pragma once
#include "Video/AudioBuffer.h"
#include "ZoomTimeline/ZoomAudioEdit.h"

#include <optional>
#include <vector>

namespace doziv {

// The volume envelope a render applies to its audio: the export volume from the start, and for each
// muted or lowered range a short fade down at its start and back up at its end. Every audio track of
// the render gets the same envelope.
class ZoomAudioMix {
public:
    static constexpr double rampDuration = 0.02;

    struct Ramp {
        double start = 0, duration = 0;  // seconds of the render's time line
        float from = 1, to = 1;
        friend bool operator==(const Ramp&, const Ramp&) = default;
    };

    // None when nothing would change: no edit, a neutral edit, or no audio to change.
    static std::optional<ZoomAudioMix> build(double durationSeconds, int audioTrackCount,
                                             const std::optional<ZoomAudioEdit>& edit);

    float volume() const { return volume_; }
    const std::vector<Ramp>& ramps() const { return ramps_; }
    // The gain at a time: the volume, inside a ramp its linear value, after it its end value.
    float gain(double seconds) const;
    // Multiplies every sample by the gain at its time: the buffer's time plus `timeOffset` seconds.
    void apply(AudioBuffer& buffer, double timeOffset = 0) const;

private:
    float volume_ = 1;
    std::vector<Ramp> ramps_;
};

}  // namespace doziv
