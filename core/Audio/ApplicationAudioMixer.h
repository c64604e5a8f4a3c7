#pragma once
// Sums the live audio of several applications, each recorded on its own stream, into one gap-free
// stream like an output's monitor. Buffers are placed by their capture time on a frame grid anchored
// at the first capture time seen; a block is emitted once the clock is `delay` past its end, with
// silence where no application played. Audio that arrives after its block went out is dropped and
// counted. Not thread-safe: the owner serialises calls.
#include "Video/AudioBuffer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace doziv {

class ApplicationAudioMixer {
public:
    // Capture-time jitter absorbed by placing a buffer right after its stream's previous one.
    static constexpr double continuityTolerance = 0.02;
    // The most audio held ahead of the emitted position; what lies beyond is dropped.
    static constexpr double maximumHeldSeconds = 10.0;

    ApplicationAudioMixer(AudioFormat format, std::chrono::nanoseconds delay);

    // Interleaved samples of one stream in the mixer's format, captured at `hostTime`.
    void feed(uint64_t streamId, const float* samples, size_t frames, MediaTime hostTime);
    // The stream ended; its placed audio stays in the mix.
    void removeStream(uint64_t streamId);
    // Everything due at `now` (host time), as one buffer stamped with its capture time; none when
    // nothing is due. The first call anchors the grid when no audio came yet.
    std::optional<AudioBuffer> emitDue(MediaTime now);

    int64_t emittedFrames() const { return emitted_; }
    int64_t lateFrames() const { return late_; }

private:
    int64_t frameAt(MediaTime hostTime) const;
    MediaTime timeOfFrame(int64_t frame) const;

    AudioFormat format_;
    std::chrono::nanoseconds delay_;
    std::optional<int64_t> anchorNs_;
    int64_t emitted_ = 0;                    // frames emitted so far; the held mix starts here
    std::deque<float> held_;                 // interleaved sums from frame emitted_ on
    std::map<uint64_t, int64_t> nextFrame_;  // where each stream's last buffer ended
    int64_t late_ = 0;
};

}  // namespace doziv
