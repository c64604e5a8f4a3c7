#pragma once
// Keeps one uncompressed audio track continuous: each buffer starts where the previous one ended,
// and a real gap is filled with digital silence first.
#include "Video/AudioBuffer.h"

#include <optional>

namespace doziv {

class PCMAudioContinuityWriter {
public:
    // The writer input a track is appended to.
    class Input {
    public:
        virtual ~Input() = default;
        virtual bool isReadyForMoreMediaData() const = 0;
        virtual bool append(const AudioBuffer& buffer) = 0;
    };

    static constexpr double gapToleranceSeconds = 0.05;
    static constexpr double silencePieceSeconds = 0.25;
    // Beyond this a time stamp is taken as broken rather than as a real gap: the buffer is kept,
    // placed after the bridged part.
    static constexpr double maximumBridgedGapSeconds = 600;

    bool append(const AudioBuffer& buffer, Input& input);
    const std::optional<MediaTime>& nextPTS() const { return nextPTS_; }

    static bool isEligible(const AudioBuffer& buffer);
    static MediaTime durationOf(const AudioBuffer& buffer);

private:
    std::optional<MediaTime> nextPTS_;
};

}  // namespace doziv
