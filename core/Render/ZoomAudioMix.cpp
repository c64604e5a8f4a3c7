#include "Render/ZoomAudioMix.h"

#include <algorithm>
#include <cmath>

namespace doziv {

std::optional<ZoomAudioMix> ZoomAudioMix::build(double durationSeconds, int audioTrackCount,
                                                const std::optional<ZoomAudioEdit>& edit) {
    if (!edit) return std::nullopt;
    const double duration = std::isfinite(durationSeconds) ? durationSeconds : 0;
    const ZoomAudioEdit sanitized = edit->sanitized(duration);
    if (sanitized.mutedRanges.empty() && std::abs(sanitized.volume - 1) <= 0.001) return std::nullopt;
    if (audioTrackCount < 1) return std::nullopt;

    ZoomAudioMix mix;
    mix.volume_ = static_cast<float>(sanitized.volume);
    if (mix.volume_ > 0.001f) {
        for (const auto& range : sanitized.mutedRanges) {
            double level = 0;
            if (range.level) level = std::isnan(*range.level) ? 0 : std::clamp(*range.level, 0.0, 1.0);
            const float target = static_cast<float>(level) * mix.volume_;
            const double ramp = std::min((range.end - range.start) * 0.25, rampDuration);
            const double fade = ramp > 0 ? ramp : 0;
            mix.ramps_.push_back({std::max(range.start, 0.0), fade, mix.volume_, target});
            mix.ramps_.push_back({std::max(range.end - ramp, 0.0), fade, target, mix.volume_});
        }
    }
    return mix;
}

float ZoomAudioMix::gain(double seconds) const {
    float current = volume_;
    for (const auto& ramp : ramps_) {
        if (seconds < ramp.start) break;
        if (ramp.duration > 0 && seconds < ramp.start + ramp.duration) {
            const double f = (seconds - ramp.start) / ramp.duration;
            return static_cast<float>(ramp.from + (ramp.to - ramp.from) * f);
        }
        current = ramp.to;
    }
    return current;
}

void ZoomAudioMix::apply(AudioBuffer& buffer, double timeOffset) const {
    const int channels = buffer.format.channels;
    if (channels <= 0 || !(buffer.format.sampleRate > 0)) return;
    const double start = buffer.pts.seconds() + timeOffset;
    const size_t frames = buffer.frameCount();
    for (size_t i = 0; i < frames; ++i) {
        const float g = gain(start + static_cast<double>(i) / buffer.format.sampleRate);
        float* frame = buffer.samples.data() + i * static_cast<size_t>(channels);
        for (int c = 0; c < channels; ++c) frame[c] *= g;
    }
}

}  // namespace doziv
