// The timestamp-aligned mixer: which buffers meet, where they land in the mix, gains and the peak
// ceiling, stale and final flushes.
#include "Audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace doziv;

namespace {

AudioBuffer constant(size_t frames, float value, AudioFormat format = {48000, 2}) {
    AudioBuffer b;
    b.format = format;
    b.samples.assign(frames * static_cast<size_t>(format.channels), value);
    return b;
}
MediaTime at(double seconds) {
    return MediaTime::fromSeconds(seconds, 48000);
}

struct Delivered {
    std::vector<std::pair<AudioBuffer, double>> buffers;
    void attach(AudioMixer& mixer) {
        mixer.setOnMixedBuffer(
            [this](const AudioBuffer& b, MediaTime t) { buffers.emplace_back(b, t.seconds()); });
    }
};

struct TwoSources : ::testing::Test {
    AudioMixer mixer{48000, 2};
    Delivered delivered;
    void SetUp() override {
        mixer.addInput({"system", 1, false});
        mixer.addInput({"mic", 1, false});
        delivered.attach(mixer);
    }
};

}  // namespace

TEST(AudioMixer, SourcesThatAreUnknownMutedOrAloneNeedNoPartner) {
    AudioMixer mixer(48000, 2);
    Delivered delivered;
    delivered.attach(mixer);
    mixer.processBuffer(constant(480, 0.5f), "nobody", at(0));
    mixer.addInput({"system", 0.5f, false});
    mixer.addInput({"mic", 1, true});
    mixer.processBuffer(constant(480, 0.5f), "mic", at(0));  // muted: dropped
    EXPECT_TRUE(delivered.buffers.empty());
    // "system" is the only active source: delivered at once, scaled, with its own time stamp.
    mixer.processBuffer(constant(480, 0.8f, {24000, 1}), "system", at(1));
    ASSERT_EQ(delivered.buffers.size(), 1u);
    const auto& [buffer, time] = delivered.buffers[0];
    EXPECT_EQ(buffer.format, (AudioFormat{48000, 2}));
    EXPECT_NEAR(static_cast<double>(buffer.frameCount()), 960, 2);  // 24 kHz mono converted
    EXPECT_NEAR(buffer.samples[400], 0.4f, 0.01f);
    EXPECT_DOUBLE_EQ(time, 1);
}

TEST_F(TwoSources, BuffersAreAlignedByTheirTimeStamps) {
    mixer.processBuffer(constant(1024, 0.1f), "mic", at(0));
    EXPECT_TRUE(delivered.buffers.empty());  // waits for a partner
    mixer.processBuffer(constant(1024, 0.2f), "system", at(0.010));
    ASSERT_EQ(delivered.buffers.size(), 1u);
    const auto& mix = delivered.buffers[0].first;
    EXPECT_DOUBLE_EQ(delivered.buffers[0].second, 0);
    ASSERT_EQ(mix.frameCount(), 1504u);  // 480 + 1024
    const auto left = [&](size_t frame) { return mix.samples[frame * 2]; };
    EXPECT_FLOAT_EQ(left(0), 0.1f);
    EXPECT_FLOAT_EQ(left(479), 0.1f);
    EXPECT_FLOAT_EQ(left(480), 0.3f);   // "system" starts at frame 480
    EXPECT_FLOAT_EQ(left(1024), 0.2f);  // "mic" ended
    mixer.flushAllBuffers();            // both were consumed
    EXPECT_EQ(delivered.buffers.size(), 1u);
}

TEST_F(TwoSources, APendingBufferIsTakenWhenCloseInStartOrWithinTheToleranceOfItsEnd) {
    struct Case {
        double pendingStart, pendingSeconds, newStart;
        bool taken;
    };
    const Case cases[] = {
        {0.0, 1024 / 48000.0, 0.25, true},  // ranges apart, starts 0.25 s apart
        {0.0, 0.1, 0.35, true},             // its end plus the tolerance reaches the new start
        {0.0, 0.1, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newStart);
        AudioMixer fresh(48000, 2);
        fresh.addInput({"system", 1, false});
        fresh.addInput({"mic", 1, false});
        Delivered seen;
        seen.attach(fresh);
        fresh.processBuffer(constant(static_cast<size_t>(c.pendingSeconds * 48000), 0.1f), "mic",
                            at(c.pendingStart));
        fresh.processBuffer(constant(1024, 0.1f), "system", at(c.newStart));
        EXPECT_EQ(seen.buffers.size(), c.taken ? 1u : 0u);
    }
}

TEST_F(TwoSources, AnUnmatchedBufferGoesOnAloneOnceOlderThanTheStaleAge) {
    for (int i = 0; i <= 6; ++i) mixer.processBuffer(constant(480, 0.1f), "system", at(i * 0.1));
    EXPECT_TRUE(delivered.buffers.empty());  // 0.6 s old is not stale yet
    mixer.processBuffer(constant(480, 0.1f), "system", at(0.7));
    ASSERT_EQ(delivered.buffers.size(), 1u);
    EXPECT_DOUBLE_EQ(delivered.buffers[0].second, 0);
    mixer.processBuffer(constant(480, 0.1f), "system", at(0.8));
    EXPECT_EQ(delivered.buffers.size(), 2u);  // exactly one old buffer per arrival
}

TEST_F(TwoSources, AFullQueueDropsItsOldestBuffer) {
    for (int i = 0; i < 12; ++i) mixer.processBuffer(constant(1024, 0.1f), "system", at(i * 1024 / 48000.0));
    EXPECT_TRUE(delivered.buffers.empty());
    mixer.flushAllBuffers();  // ten were left, the two oldest dropped
    ASSERT_EQ(delivered.buffers.size(), 10u);
    EXPECT_DOUBLE_EQ(delivered.buffers[0].second, 2 * 1024 / 48000.0);
}

TEST_F(TwoSources, MixLengthAndPeakCeiling) {
    struct Case {
        float first, second;
        size_t firstFrames, secondFrames;
        double secondStart;
        size_t length;
        float largest;  // the mix's largest left sample
    };
    const Case cases[] = {
        {0.9f, 0.9f, 1024, 1024, 0.0, 1024, 0.9f},       // 1.8 scaled by 0.5
        {-0.75f, -0.75f, 1024, 1024, 0.0, 1024, -1.5f},  // below -0.9 but largest is not above 0.9
        {0.1f, 0.1f, 1024, 512, 0.05, 2912, 0.1f},       // 0.05 s × 48000 + 512
    };
    for (const auto& c : cases) {
        const std::vector<AudioMixer::MixEntry> entries = {
            {"mic", constant(c.firstFrames, c.first), at(0)},
            {"system", constant(c.secondFrames, c.second), at(c.secondStart)}};
        const auto mixed = mixer.mixBuffers(entries);
        ASSERT_TRUE(mixed);
        EXPECT_EQ(mixed->first.frameCount(), c.length);
        float largest = mixed->first.samples[0];
        for (size_t f = 0; f < mixed->first.frameCount(); ++f)
            largest = std::max(largest, mixed->first.samples[f * 2]);
        EXPECT_FLOAT_EQ(largest, c.largest);
    }
    mixer.setMuted(true, "mic");
    mixer.setMuted(true, "system");
    EXPECT_FALSE(
        mixer.mixBuffers({{"mic", constant(10, 0.1f), at(0)}, {"system", constant(10, 0.1f), at(0)}}));
    EXPECT_FALSE(mixer.mixBuffers({}));
}

TEST_F(TwoSources, VolumesAndInputs) {
    mixer.setVolume(2, "mic");
    EXPECT_EQ(mixer.getInput("mic")->volume, 1);
    mixer.setVolume(-1, "mic");
    EXPECT_EQ(mixer.getInput("mic")->volume, 0);
    mixer.setVolume(std::nanf(""), "mic");
    EXPECT_EQ(mixer.getInput("mic")->volume, 1);
    mixer.addInput({"loud", 2, false});
    EXPECT_EQ(mixer.getInput("loud")->volume, 2);
    mixer.setVolume(0.5f, "nobody");
    EXPECT_FALSE(mixer.getInput("nobody"));

    mixer.processBuffer(constant(480, 0.1f), "mic", at(0));
    mixer.removeInput("mic");  // its pending buffer goes without delivery
    mixer.flushAllBuffers();
    EXPECT_TRUE(delivered.buffers.empty());
}

TEST_F(TwoSources, TheFinalFlushDeliversWhatWaitsAndEmptiesTheMixer) {
    mixer.flushAllBuffers();  // nothing pending
    EXPECT_TRUE(delivered.buffers.empty());
    mixer.setVolume(0.5f, "mic");
    mixer.processBuffer(constant(480, 0.2f), "mic", at(0.2));
    mixer.processBuffer(constant(480, 0.2f), "mic", at(0));  // late arrival, earlier stamp
    EXPECT_TRUE(delivered.buffers.empty());
    mixer.flushAllBuffers();
    ASSERT_EQ(delivered.buffers.size(), 2u);  // one source: never mixed with itself
    EXPECT_DOUBLE_EQ(delivered.buffers[0].second, 0);
    EXPECT_DOUBLE_EQ(delivered.buffers[1].second, 0.2);
    EXPECT_FLOAT_EQ(delivered.buffers[0].first.samples[0], 0.1f);
    mixer.flushAllBuffers();
    EXPECT_EQ(delivered.buffers.size(), 2u);
    EXPECT_THROW(AudioMixer(0, 2), std::invalid_argument);
    EXPECT_THROW(AudioMixer(std::nan(""), 2), std::invalid_argument);
}
