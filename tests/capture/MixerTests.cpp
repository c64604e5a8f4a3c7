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
    struct Case { float micVolume, sysVolume; bool muted; float expected; };
    const Case cases[] = {{1.0f, 1.0f, false, 1.0f}, {1.0f, 0.5f, false, 1.0f}, {0.5f, 0.5f, false, 0.7f},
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

TEST_F(MixerTest, OverflowKeepsTheNewestHalfSecondAndCountsTheDrop) {
    make();
    mixer->start();
    mixer->runDueCycles();
    auto old = constant(24000, 0.1f);
    auto fresh = constant(12000, 0.2f);
    mixer->feedMicrophoneAudio(old);
    mixer->feedMicrophoneAudio(fresh);
    EXPECT_EQ(mixer->micBuffer().availableSamples(), 48000);
    EXPECT_EQ(mixer->droppedMicrophoneSamples(), 24000);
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
