#pragma once
// Reading a recorded master's audio back for checks on real takes.
#include "Video/AssetReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <numbers>
#include <vector>

namespace doziv::test {

// The amplitude of `frequency` in a block of mono samples (Goertzel), about the tone's own amplitude.
inline double toneAmplitude(const std::vector<float>& block, double frequency, double sampleRate) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0, beforePrevious = 0;
    for (float sample : block) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(block.size());
}

// The first channel of a master's audio track.
struct MasterAudio {
    std::vector<float> channel;
    double sampleRate = 0;
    double startSeconds = -1;  // presentation time of the first sample

    explicit MasterAudio(const std::filesystem::path& url) {
        AssetReader reader(url, false, true);
        while (auto buffer = reader.nextAudioBuffer()) {
            sampleRate = buffer->format.sampleRate;
            if (startSeconds < 0) startSeconds = buffer->pts.seconds();
            const auto channels = static_cast<size_t>(buffer->format.channels);
            for (size_t i = 0; i < buffer->samples.size(); i += channels)
                channel.push_back(buffer->samples[i]);
        }
    }

    // Tenth-second blocks from `offset` seconds after the first sample.
    std::vector<std::vector<float>> blocks(double offset) const {
        std::vector<std::vector<float>> result;
        if (sampleRate <= 0) return result;
        const auto block = static_cast<size_t>(sampleRate / 10);
        for (auto at = static_cast<size_t>(std::max(0.0, offset) * sampleRate); at + block <= channel.size();
             at += block)
            result.emplace_back(channel.begin() + static_cast<std::ptrdiff_t>(at),
                                channel.begin() + static_cast<std::ptrdiff_t>(at + block));
        return result;
    }
};

}  // namespace doziv::test
