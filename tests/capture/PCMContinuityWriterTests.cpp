#include "Audio/PCMAudioContinuityWriter.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {
struct RecordingInput : PCMAudioContinuityWriter::Input {
    bool ready = true;
    bool accept = true;
    std::vector<AudioBuffer> appended;
    bool isReadyForMoreMediaData() const override { return ready; }
    bool append(const AudioBuffer& b) override {
        if (!accept) return false;
        appended.push_back(b);
        return true;
    }
};
AudioBuffer at(double seconds, size_t frames = 480, float value = 0.5f, double rate = 48000) {
    AudioBuffer b;
    b.format = {rate, 2};
    b.samples.assign(frames * 2, value);
    b.pts = MediaTime::fromSeconds(seconds, 48000);
    return b;
}
}  // namespace

TEST(PCMContinuityWriter, FirstBufferKeepsItsTimeAndLaterOnesCloseSmallGapsAndOverlaps) {
    PCMAudioContinuityWriter w;
    RecordingInput in;
    ASSERT_TRUE(w.append(at(1.0), in));
    EXPECT_EQ(in.appended[0].pts, MediaTime(48000, 48000));
    EXPECT_EQ(*w.nextPTS(), MediaTime(48480, 48000));
    ASSERT_TRUE(w.append(at(1.01 + 0.02), in));  // 20 ms late
    EXPECT_EQ(in.appended[1].pts, MediaTime(48480, 48000));
    ASSERT_TRUE(w.append(at(1.02 - 0.01), in));  // 10 ms early
    EXPECT_EQ(in.appended[2].pts, MediaTime(48960, 48000));
    EXPECT_EQ(in.appended.size(), 3u);
}

TEST(PCMContinuityWriter, GapIsBridgedWithSilencePieces) {
    PCMAudioContinuityWriter w;
    RecordingInput in;
    w.append(at(0.0), in);
    ASSERT_TRUE(w.append(at(0.01 + 0.3), in));
    ASSERT_EQ(in.appended.size(), 4u);
    EXPECT_EQ(in.appended[1].frameCount(), 12000u);
    EXPECT_EQ(in.appended[2].frameCount(), 2400u);
    for (float s : in.appended[1].samples) ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(in.appended[3].pts, MediaTime(480 + 14400, 48000));
}

TEST(PCMContinuityWriter, LongGapIsBridgedAndTheRealBufferIsKept) {
    PCMAudioContinuityWriter w;
    RecordingInput in;
    w.append(at(0.0), in);
    ASSERT_TRUE(w.append(at(0.01 + 10.0), in));
    ASSERT_EQ(in.appended.size(), 1u + 40u + 1u);
    EXPECT_EQ(in.appended.back().samples[0], 0.5f);
    EXPECT_EQ(in.appended.back().pts, MediaTime(480 + 480000, 48000));
}

TEST(PCMContinuityWriter, IneligibleOrUntimedBuffersAndRefusals) {
    PCMAudioContinuityWriter w;
    RecordingInput in;
    auto odd = at(5.0);
    odd.format.sampleRate = 0;  // nothing to keep continuous: straight through
    EXPECT_TRUE(w.append(odd, in));
    EXPECT_FALSE(w.nextPTS().has_value());
    auto untimed = at(0);
    untimed.pts = MediaTime::invalid();
    EXPECT_FALSE(w.append(untimed, in));
    in.ready = false;
    EXPECT_FALSE(w.append(at(0), in));
    in.ready = true;
    in.accept = false;
    EXPECT_FALSE(w.append(at(0), in));
    EXPECT_FALSE(w.nextPTS().has_value());
}
