#pragma once
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <vector>

namespace doziv {

struct AudioFormat {
    double sampleRate = 48000;
    int channels = 2;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Interleaved 32-bit float PCM with its format and the presentation time of its first frame.
struct AudioBuffer {
    AudioFormat format;
    std::vector<float> samples;  // frameCount() * channels values
    MediaTime pts;

    size_t frameCount() const {
        return format.channels > 0 ? samples.size() / static_cast<size_t>(format.channels) : 0;
    }
    MediaTime duration() const;  // frameCount / sampleRate on the sample-rate timescale

    // A buffer holding a copy of `frames` interleaved frames.
    static AudioBuffer copyOf(const AudioFormat& format, const float* samples, size_t frames, MediaTime pts) {
        AudioBuffer buffer;
        buffer.format = format;
        buffer.samples.assign(samples, samples + frames * static_cast<size_t>(format.channels));
        buffer.pts = pts;
        return buffer;
    }
};

}  // namespace doziv
