#include "Audio/SimpleAudioMixer.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

AudioBuffer constant(size_t frames, float value, int channels = 2, double rate = 48000) {
    AudioBuffer b;
    b.format = {rate, channels};
    b.samples.assign(frames * static_cast<size_t>(channels), value);
    return b;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](std::string_view line) {
            std::lock_guard g(mutex);
            lines.emplace_back(line);
        });
    }
    void TearDown() override {
        if (mixer) mixer->stop();
        setLogSink(nullptr);
    }
    void make(SimpleAudioMixer::Configuration config = {}) {
        mixer = SimpleAudioMixer::create(config, clock);
        mixer->setOnMixedAudio([this](const AudioBuffer& b) {
            std::lock_guard g(mutex);
            out.push_back(b);
        });
    }
    void advanceBlocks(int blocks) {
        clock->advance(std::chrono::nanoseconds(static_cast<int64_t>(blocks * 1024 * 1e9 / 48000) + 1));
        mixer->runDueCycles();
    }
    std::vector<AudioBuffer> output() {
        std::lock_guard g(mutex);
        return out;
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimpleAudioMixer> mixer;
    std::mutex mutex;
    std::vector<AudioBuffer> out;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(MixerTest, BlocksAreStampedOnAGapFreeTimelineFromTheEpoch) {
    make();
    mixer->start();
    mixer->setEpochStartTime(MediaTime(10 * 48000, 48000));
    mixer->runDueCycles();
    advanceBlocks(5);
    auto o = output();
    ASSERT_EQ(o.size(), 6u);
    // The first block may predate the epoch; the rest follow it exactly.
    for (size_t k = 1; k < o.size(); ++k) {
        EXPECT_EQ(o[k].pts, MediaTime(10 * 48000 + int64_t(k) * 1024, 48000)) << k;
        EXPECT_EQ(o[k].pts.timescale, 48000);
        EXPECT_EQ(o[k].frameCount(), 1024u);
    }
    {
        std::lock_guard g(mutex);
        bool found = false;
        for (auto& l : lines) found |= l == "[SimpleAudioMixer] ✅ Started (interval: 21.33ms)";
        EXPECT_TRUE(found);
    }
}

TEST_F(MixerTest, CatchesUpByElapsedTimeNotOneBlockPerTick) {
    make();
    mixer->start();
    mixer->runDueCycles();
    advanceBlocks(10);  // one late tick owes ten blocks
    EXPECT_EQ(output().size(), 11u);
    EXPECT_EQ(mixer->outputSampleCount(), 11 * 1024);
}

TEST_F(MixerTest, MixValuesVolumesClipAndMute) {
    struct Case {
        float micVolume, sysVolume;
        bool muted;
        float expected;
    };
    const Case cases[] = {{1.0f, 1.0f, false, 1.0f},
                          {1.0f, 0.5f, false, 1.0f},
                          {0.5f, 0.5f, false, 0.7f},
                          {1.0f, 0.5f, true, 0.3f}};
    for (const auto& c : cases) {
        out.clear();
        make({48000, 2, 1024, c.micVolume, c.sysVolume});
        mixer->setMicrophoneMuted(c.muted);
        mixer->start();
        mixer->runDueCycles();
        mixer->feedMicrophoneAudio(constant(1024, 0.8f));
        mixer->feedSystemAudio(constant(1024, 0.6f));
        advanceBlocks(1);
        auto o = output();
        ASSERT_EQ(o.size(), 2u);
        EXPECT_NEAR(o[1].samples[0], c.expected, 1e-6);
        EXPECT_NEAR(o[1].samples[2047], c.expected, 1e-6);
        EXPECT_GT(mixer->currentMicLevel(), 0.2f);  // the raw input, muted or not
        mixer->stop();
    }
}

TEST_F(MixerTest, NoInputGivesSilenceAndMonoIsDuplicated) {
    make();
    mixer->start();
    mixer->runDueCycles();
    AudioBuffer mono;
    mono.format = {48000, 1};
    for (int i = 0; i < 1024; ++i) mono.samples.push_back(float(i) / 2048.0f);
    mixer->feedMicrophoneAudio(mono);
    advanceBlocks(2);
    auto o = output();
    ASSERT_EQ(o.size(), 3u);
    for (int i = 0; i < 1024; ++i) {
        ASSERT_EQ(o[1].samples[2 * i], o[1].samples[2 * i + 1]);
        ASSERT_NEAR(o[1].samples[2 * i], float(i) / 2048.0f, 1e-6);
    }
    for (float s : o[2].samples) ASSERT_EQ(s, 0.0f);
}

TEST_F(MixerTest, OverflowKeepsTheNewestTwelveSecondsAndCountsTheDrop) {
    make();
    mixer->start();
    mixer->runDueCycles();
    auto old = constant(8 * 48000, 0.1f);
    auto fresh = constant(6 * 48000, 0.2f);
    mixer->feedMicrophoneAudio(old);
    mixer->feedMicrophoneAudio(fresh);
    EXPECT_EQ(mixer->micBuffer().availableSamples(), 12 * 48000 * 2);
    EXPECT_EQ(mixer->droppedMicrophoneSamples(), 2 * 48000 * 2);
    EXPECT_EQ(mixer->lateMicrophoneSamples(), 0);
    std::vector<float> first(2);
    mixer->micBuffer().read(first.data(), 2);
    EXPECT_FLOAT_EQ(first[0], 0.1f);  // the oldest kept sample
}

TEST_F(MixerTest, ResamplesStatefullyAndLeavesNearRatesAlone) {
    make();
    mixer->start();
    mixer->runDueCycles();
    for (int i = 0; i < 20; ++i) mixer->feedSystemAudio(constant(441, 0.25f, 2, 44100));
    const auto frames = mixer->systemBuffer().availableSamples() / 2;
    EXPECT_NEAR(double(frames), 9600.0, 64.0);  // 0.2 s at 48 kHz, less the filter's delay
    mixer->systemBuffer().clear();
    mixer->feedSystemAudio(constant(441, 0.25f, 2, 48000.5));
    EXPECT_EQ(mixer->systemBuffer().availableSamples(), 882);
}

TEST_F(MixerTest, PauseFreezesTheTimelineWithoutAGap) {
    make();
    mixer->start();
    mixer->runDueCycles();
    advanceBlocks(2);
    const auto before = mixer->outputSampleCount();
    mixer->setPaused(true);
    advanceBlocks(100);
    EXPECT_EQ(mixer->outputSampleCount(), before);
    mixer->setPaused(false);
    mixer->runDueCycles();
    auto o = output();
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[3].pts, o[2].pts + MediaTime(1024, 48000));
}

TEST_F(MixerTest, StopFlushesWhatIsLeftAndASecondStopIsSilent) {
    make();
    mixer->start();
    mixer->runDueCycles();
    mixer->feedMicrophoneAudio(constant(3000, 0.5f));
    mixer->stop();
    EXPECT_EQ(output().size(), 1u + 3u);
    const auto count = lines.size();
    mixer->stop();
    EXPECT_EQ(lines.size(), count);
    mixer->feedMicrophoneAudio(constant(100, 0.5f));  // ignored when stopped
    EXPECT_EQ(mixer->micBuffer().availableSamples(), 0);
}

namespace {

// A source on the mixer's own timeline: lump i holds capture frames [i*lump, (i+1)*lump), stamped
// with its capture time and delivered `delay` seconds after its last frame. `speed` 3 delivers three
// times more audio than time passes.
struct Source {
    bool microphone;
    int64_t lump;
    double delay = 0.0;
    int64_t skipFrom = -1, skipTo = -1;  // capture frames never delivered
    int speed = 1;
};

float sourceValue(bool microphone, int64_t frame) {
    return microphone ? 0.1f + 0.01f * float(frame % 10) : 0.04f * float(frame % 7);
}

struct TimelineCase {
    const char* name;
    std::vector<Source> sources;
    double stopSeconds;
    bool overflows;
    // Told at start which sources to expect, instead of each having delivered before the start.
    bool announced = false;
    bool systemExpectedButSilent = false;
};

}  // namespace

TEST_F(MixerTest, TimestampedSourcesLandAtTheirTrueTimeWhateverTheirLumps) {
    constexpr int64_t rate = 48000, block = 1024;
    const TimelineCase cases[] = {
        {"steady microphone", {{true, 480, 0.01}}, 10.0, false},
        {"microphone in 2 s lumps, steady system audio",
         {{true, 96000, 0.0}, {false, 480, 0.005}},
         10.0,
         false},
        {"2 s and 0.5 s lumps, both late", {{true, 96000, 0.3}, {false, 24000, 1.2}}, 10.0, false},
        {"a 0.75 s gap stays silent and keeps time", {{true, 480, 0.02, 72000, 108000}}, 10.0, false},
        {"stop while waiting for a lump", {{true, 96000, 0.5}, {false, 480, 0.0}}, 9.0, false},
        {"three times faster than time overflows", {{true, 4800, 0.0, -1, -1, 3}}, 10.0, true},
        {"expected microphone whose first 2 s lump is 1.7 s late",
         {{true, 96000, 1.7}, {false, 480, 0.0}},
         10.0,
         false,
         true},
        {"expected system audio that never delivers", {{true, 480, 0.01}}, 10.0, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        clock = std::make_shared<ManualClock>();
        const auto t0 = clock->now();
        make();
        // The sources run before the mixer starts, as in a recording: each has delivered once, or the
        // mixer is told to expect them.
        bool expectsMicrophone = false, expectsSystem = c.systemExpectedButSilent;
        for (const auto& src : c.sources) (src.microphone ? expectsMicrophone : expectsSystem) = true;
        if (c.announced) mixer->expectInputs(expectsMicrophone, expectsSystem);
        for (const auto& src : c.sources) {
            if (c.announced) break;
            auto early = constant(480, 0.9f);
            early.pts = MediaTime((t0 - std::chrono::milliseconds(10)).count(), 1'000'000'000);
            src.microphone ? mixer->feedMicrophoneAudio(early) : mixer->feedSystemAudio(early);
        }
        mixer->start();
        mixer->setEpochStartTime(MediaTime::zero());
        auto at = [&](int64_t frame) { return t0 + std::chrono::nanoseconds(frame * 1'000'000'000 / rate); };
        std::vector<int64_t> next(c.sources.size(), 0);
        std::vector<std::vector<bool>> covered(c.sources.size());
        int64_t delivered = 0;
        const int64_t stopFrame = static_cast<int64_t>(c.stopSeconds * rate);
        for (int64_t now = 0; now <= stopFrame; now += 480) {
            clock->set(at(now));
            for (size_t s = 0; s < c.sources.size(); ++s) {
                const auto& src = c.sources[s];
                for (;;) {
                    const int64_t first = next[s] * src.lump;
                    const int64_t arrival =
                        (first + src.lump) / src.speed + static_cast<int64_t>(src.delay * rate);
                    if (arrival > now) break;
                    ++next[s];
                    if (first >= src.skipFrom && first < src.skipTo) continue;
                    AudioBuffer b;
                    b.format = {double(rate), 2};
                    b.pts = MediaTime(at(first / src.speed).count(), 1'000'000'000);
                    for (int64_t f = first; f < first + src.lump; ++f) {
                        b.samples.push_back(sourceValue(src.microphone, f));
                        b.samples.push_back(sourceValue(src.microphone, f));
                    }
                    auto& cov = covered[s];
                    if (cov.size() < size_t(first + src.lump)) cov.resize(size_t(first + src.lump), false);
                    std::fill(cov.begin() + first, cov.begin() + first + src.lump, true);
                    src.microphone ? mixer->feedMicrophoneAudio(b) : mixer->feedSystemAudio(b);
                    delivered += src.lump * 2;
                }
            }
            for (int i = 0; i < 4; ++i) mixer->runDueCycles();
        }
        mixer->stop();

        // Output up to the stop and no further: every block due by then, none after.
        const auto o = output();
        const int64_t dueBlocks = (stopFrame * 1'000'000'000 / rate) / (block * 1'000'000'000 / rate) + 1;
        ASSERT_EQ(int64_t(o.size()), dueBlocks);
        for (size_t k = 0; k < o.size(); ++k) ASSERT_EQ(o[k].pts, MediaTime(int64_t(k) * block, rate)) << k;
        EXPECT_EQ(mixer->lateMicrophoneSamples() + mixer->lateSystemSamples(), 0);

        if (!c.overflows) {
            EXPECT_EQ(mixer->droppedMicrophoneSamples() + mixer->droppedSystemSamples(), 0);
            // Each sample where it was captured; silence where a source had nothing.
            int64_t mismatches = 0, firstMismatch = -1;
            for (int64_t f = 0; f < dueBlocks * block; ++f) {
                float expected = 0;
                for (size_t s = 0; s < c.sources.size(); ++s) {
                    if (size_t(f) < covered[s].size() && covered[s][size_t(f)])
                        expected +=
                            sourceValue(c.sources[s].microphone, f) * (c.sources[s].microphone ? 1.0f : 0.5f);
                }
                const float got = o[size_t(f / block)].samples[size_t(f % block) * 2];
                if (std::fabs(got - expected) > 1e-5f) {
                    if (firstMismatch < 0) firstMismatch = f;
                    ++mismatches;
                }
            }
            EXPECT_EQ(mismatches, 0) << "first at frame " << firstMismatch;
        } else {
            // Nothing vanishes uncounted: what came in was mixed, dropped or is still buffered.
            int64_t mixed = 0;
            for (const auto& b : o)
                for (float v : b.samples) mixed += v != 0.0f;
            EXPECT_GT(mixer->droppedMicrophoneSamples(), 0);
            EXPECT_EQ(delivered,
                      mixed + mixer->droppedMicrophoneSamples() + mixer->micBuffer().availableSamples());
        }
        bool overflowLine = false;
        {
            std::lock_guard g(mutex);
            for (auto& l : lines) overflowLine |= l.find("Input overflow dropped") != std::string::npos;
            lines.clear();
        }
        EXPECT_EQ(overflowLine, c.overflows);
    }
}
