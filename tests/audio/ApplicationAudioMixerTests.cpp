// Summing applications' streams into one continuous stream: placement by capture time, silence where
// nothing played, late audio dropped, and which playback streams are left out.
#include "Audio/ApplicationAudioMixer.h"
#include "Audio/Linux/PulseSinkInputs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

// Host times in milliseconds from an arbitrary origin, on the nanosecond scale.
MediaTime at(double ms) {
    return MediaTime(static_cast<int64_t>(1'000'000'000'000 + ms * 1'000'000), 1'000'000'000);
}

// Mono at 1 kHz: one frame per millisecond keeps the arithmetic readable.
constexpr AudioFormat kFormat{1000, 1};

std::vector<float> emitAll(ApplicationAudioMixer& mixer, double nowMs, MediaTime* firstPts = nullptr) {
    auto buffer = mixer.emitDue(at(nowMs));
    if (!buffer) return {};
    if (firstPts) *firstPts = buffer->pts;
    return buffer->samples;
}

}  // namespace

TEST(ApplicationAudioMixer, PlacesEachStreamByItsCaptureTimeAndSumsThem) {
    ApplicationAudioMixer mixer(kFormat, 100ms);
    mixer.emitDue(at(0));  // anchors the grid at 0 - 100 ms; nothing due yet
    const std::vector<float> a(10, 0.25f), b(5, 0.5f);
    mixer.feed(1, a.data(), a.size(), at(-100));  // frames 0..9 of the grid
    mixer.feed(2, b.data(), b.size(), at(-95));   // frames 5..9
    MediaTime pts;
    const auto out = emitAll(mixer, 120, &pts);  // due up to 20 ms: frames 0..119
    ASSERT_EQ(out.size(), 120u);
    EXPECT_EQ(pts, at(-100));
    for (size_t i = 0; i < out.size(); ++i) {
        const float expected = i < 5 ? 0.25f : i < 10 ? 0.75f : 0.0f;
        EXPECT_FLOAT_EQ(out[i], expected) << "frame " << i;
    }
    EXPECT_EQ(mixer.lateFrames(), 0);
}

TEST(ApplicationAudioMixer, OutputIsContinuousAndAudioPastItsBlockIsDropped) {
    struct Case {
        const char* name;
        double feedAtMs;       // capture time of a 10-frame buffer, after 50 frames went out
        int64_t late;          // frames dropped as late
        size_t firstSounding;  // first frame of the next emission that sounds (SIZE_MAX: none)
    };
    const Case cases[] = {
        {"wholly before the emitted position", -80, 10, SIZE_MAX},
        {"straddling the emitted position", -55, 5, 0},
        {"after the emitted position", -40, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationAudioMixer mixer(kFormat, 100ms);
        mixer.emitDue(at(0));
        EXPECT_EQ(emitAll(mixer, 50).size(), 50u);  // frames 0..49 (times -100..-51 ms)
        const std::vector<float> tone(10, 1.0f);
        mixer.feed(7, tone.data(), tone.size(), at(c.feedAtMs));
        const auto next = emitAll(mixer, 100);
        ASSERT_EQ(next.size(), 50u);  // no gap, no overlap with what went out
        EXPECT_EQ(mixer.lateFrames(), c.late);
        size_t first = SIZE_MAX;
        for (size_t i = 0; i < next.size(); ++i)
            if (next[i] != 0.0f && first == SIZE_MAX) first = i;
        EXPECT_EQ(first, c.firstSounding);
    }
}

TEST(ApplicationAudioMixer, SmallStampJitterIsAbsorbedByTheStreamsContinuity) {
    ApplicationAudioMixer mixer(kFormat, 100ms);
    mixer.emitDue(at(0));
    const std::vector<float> one(10, 0.5f);
    mixer.feed(3, one.data(), one.size(), at(-100));
    mixer.feed(3, one.data(), one.size(), at(-88));  // 2 ms late stamp: joins at frame 10
    mixer.feed(3, one.data(), one.size(), at(-20));  // a real gap: placed by its time
    const auto out = emitAll(mixer, 100);
    ASSERT_EQ(out.size(), 100u);
    for (size_t i = 0; i < out.size(); ++i) {
        const bool sounding = i < 20 || (i >= 80 && i < 90);
        EXPECT_FLOAT_EQ(out[i], sounding ? 0.5f : 0.0f) << "frame " << i;
    }
}

TEST(PulseSinkInputs, LeavesOutThisProcessAndExactlyNamedApplications) {
    PulseSinkInput player;
    player.applicationName = "Tone Player";
    player.applicationId = "org.example.Tones";
    player.processBinary = "pacat";
    player.processId = 4242;
    struct Case {
        std::vector<std::string> excluded;
        int64_t ownProcess;
        bool leftOut;
    };
    const Case cases[] = {
        {{}, 1, false},
        {{}, 4242, true},  // our own stream, even with nothing named
        {{"Tone Player"}, 1, true},
        {{"org.example.Tones"}, 1, true},
        {{"pacat"}, 1, true},
        {{"tone player"}, 1, false},  // names match exactly
        {{"Tone"}, 1, false},
        {{"", "firefox"}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.excluded) + " own " + std::to_string(c.ownProcess));
        EXPECT_EQ(PulseSinkInputs::isLeftOut(player, c.excluded, c.ownProcess), c.leftOut);
    }
    PulseSinkInput anonymous;  // a client that gave no names or process id
    EXPECT_FALSE(PulseSinkInputs::isLeftOut(anonymous, {""}, -1));
}
