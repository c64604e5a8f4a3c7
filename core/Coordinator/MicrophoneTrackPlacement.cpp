#include "Coordinator/MicrophoneTrackPlacement.h"

#include "Audio/PCMAudioContinuityWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {

// Guards the rounding of sample counts against the last bit of a time's conversion.
constexpr double sampleEpsilon = 1e-6;

bool usable(const AudioFormat& format) {
    return std::isfinite(format.sampleRate) && format.sampleRate > 0 && format.channels > 0;
}

MediaTime durationOfFrames(int64_t frames, double rate) {
    if (rate == std::floor(rate) && rate <= std::numeric_limits<int32_t>::max())
        return MediaTime(frames, static_cast<int32_t>(rate));
    return MediaTime::fromSeconds(static_cast<double>(frames) / rate, 1'000'000'000);
}

}  // namespace

std::optional<AudioBuffer> MicrophoneTrackPlacement::place(const AudioBuffer& buffer,
                                                           const std::optional<MediaTime>& trackEnd,
                                                           const std::optional<MediaTime>& sessionStart,
                                                           const std::optional<MediaTime>& limit) {
    const auto frames = static_cast<int64_t>(buffer.frameCount());
    if (frames == 0 || !buffer.pts.isNumeric()) return std::nullopt;
    // A buffer whose length cannot be known is left as it is for the writer to judge.
    if (!usable(buffer.format)) return buffer;
    const double rate = buffer.format.sampleRate;
    auto offsetOf = [&](const MediaTime& time) { return (time - buffer.pts).seconds(); };

    double keepFrom = 0;  // seconds into the buffer
    if (sessionStart && sessionStart->isNumeric()) keepFrom = std::max(keepFrom, offsetOf(*sessionStart));
    std::optional<double> end;
    if (trackEnd && trackEnd->isNumeric()) {
        end = offsetOf(*trackEnd);
        if (*end > overlapToleranceSeconds) keepFrom = std::max(keepFrom, *end);
    }
    const int64_t skip =
        std::clamp<int64_t>(static_cast<int64_t>(std::ceil(keepFrom * rate - sampleEpsilon)), 0, frames);
    int64_t kept = frames - skip;
    if (kept <= 0) return std::nullopt;

    if (limit && limit->isNumeric()) {
        // The continuity writer moves a start close to the track's end onto it: cut from there.
        double placedAt = static_cast<double>(skip) / rate;
        if (end && placedAt - *end <= PCMAudioContinuityWriter::gapToleranceSeconds) placedAt = *end;
        const double room = offsetOf(*limit) - placedAt;
        kept = std::min(kept, static_cast<int64_t>(std::floor(room * rate + sampleEpsilon)));
        if (kept <= 0) return std::nullopt;
    }
    if (skip == 0 && kept == frames) return buffer;
    const auto channels = static_cast<size_t>(buffer.format.channels);
    return AudioBuffer::copyOf(buffer.format, buffer.samples.data() + static_cast<size_t>(skip) * channels,
                               static_cast<size_t>(kept), buffer.pts + durationOfFrames(skip, rate));
}

std::vector<AudioBuffer> MicrophoneTrackPlacement::silence(const AudioFormat& format, const MediaTime& from,
                                                           const MediaTime& to, double pieceSeconds) {
    std::vector<AudioBuffer> pieces;
    if (!usable(format) || !from.isNumeric() || !to.isNumeric()) return pieces;
    const double rate = format.sampleRate;
    const auto total = static_cast<int64_t>(std::floor((to - from).seconds() * rate + sampleEpsilon));
    const int64_t pieceFrames = std::max<int64_t>(1, static_cast<int64_t>(std::floor(pieceSeconds * rate)));
    for (int64_t done = 0; done < total;) {
        const int64_t frames = std::min(pieceFrames, total - done);
        AudioBuffer piece;
        piece.format = format;
        piece.samples.assign(static_cast<size_t>(frames) * static_cast<size_t>(format.channels), 0.0f);
        piece.pts = from + durationOfFrames(done, rate);
        pieces.push_back(std::move(piece));
        done += frames;
    }
    return pieces;
}

}  // namespace doziv
