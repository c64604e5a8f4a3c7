#include "Composition/ZoomAudioTempo.h"
#include "Composition/ZoomMediaAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv::test {
namespace {

AudioBuffer tone(double hertz, double seconds, int channels = 2) {
    AudioBuffer buffer;
    buffer.format.sampleRate = 48000;
    buffer.format.channels = channels;
    const auto frames = static_cast<size_t>(seconds * 48000);
    for (size_t i = 0; i < frames; ++i) {
        const auto value =
            static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * static_cast<double>(i) / 48000));
        for (int c = 0; c < channels; ++c) buffer.samples.push_back(value);
    }
    return buffer;
}

// Upward zero crossings per second of the first channel, away from the ends.
double pitchOf(const AudioBuffer& buffer) {
    const size_t frames = buffer.frameCount();
    const size_t from = frames / 10, to = frames - frames / 10;
    const auto channels = static_cast<size_t>(buffer.format.channels);
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (buffer.samples[(i - 1) * channels] < 0 && buffer.samples[i * channels] >= 0) ++crossings;
    }
    return crossings * buffer.format.sampleRate / static_cast<double>(to - from);
}

TEST(AudioTempo, SpedUpAudioKeepsItsPitch) {
    const AudioBuffer input = tone(440, 2);
    for (const double tempo : {2.0, 4.0, 0.5}) {
        const AudioBuffer output = ZoomAudioTempo::apply(input, tempo);
        EXPECT_NEAR(static_cast<double>(output.frameCount()), 96000 / tempo, 96000 / tempo * 0.03) << tempo;
        EXPECT_NEAR(pitchOf(output), 440, 440 * 0.02) << tempo;
        EXPECT_EQ(output.format, input.format);
    }
    EXPECT_EQ(ZoomAudioTempo::filterDescription(4), "atempo=2,atempo=2");
    EXPECT_EQ(ZoomAudioTempo::filterDescription(0.25), "atempo=0.5,atempo=0.5");
    EXPECT_EQ(ZoomAudioTempo::apply(input, 1).samples, input.samples);
}

TEST(AudioTempo, RefusesTemposThatCannotPlay) {
    const AudioBuffer input = tone(440, 0.1, 1);
    for (const double tempo :
         {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(ZoomAudioTempo::apply(input, tempo), ZoomMediaAssetError) << tempo;
    }
}

}  // namespace
}  // namespace doziv::test
