// The microphone track of a take written straight from the microphone: buffers sit at their own time
// (a connect burst is not stacked), nothing lies past a pause or the stop, and the track covers the take
// from the session start to the stop.
#include "CoordinatorFakes.h"

#include "Coordinator/MicrophoneTrackPlacement.h"

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

constexpr double rate = 48000;

AudioBuffer bufferAt(double seconds, double length) {
    AudioBuffer buffer;
    buffer.format = {rate, 2};
    buffer.samples.assign(static_cast<size_t>(std::llround(length * rate)) * 2, 0.25f);
    buffer.pts = MediaTime::fromSeconds(seconds, 1'000'000'000);
    return buffer;
}

std::optional<MediaTime> at(double seconds) {
    return MediaTime::fromSeconds(seconds, 1'000'000'000);
}

TEST(MicrophoneTrackPlacement, KeepsOnlyThePartThatBelongsOnTheTrack) {
    struct Case {
        const char* name;
        double start, length;
        std::optional<MediaTime> trackEnd, sessionStart, limit;
        std::optional<std::pair<double, double>> kept;  // start and length of what is left
    };
    const std::optional<MediaTime> none;
    const Case cases[] = {
        {"a first buffer is kept whole", 0.0, 0.1, none, none, none, {{0.0, 0.1}}},
        {"a buffer after the track's end is kept whole", 0.2, 0.1, at(0.1), none, none, {{0.2, 0.1}}},
        {"a burst buffer behind the track's end is dropped", 0.0, 0.02, at(0.1), none, none, std::nullopt},
        {"an overlap past the jitter is cut", 0.05, 0.1, at(0.1), none, none, {{0.1, 0.05}}},
        {"jitter is left for the continuity writer", 0.09, 0.1, at(0.1), none, none, {{0.09, 0.1}}},
        {"audio before the session start is cut", 0.45, 0.1, none, at(0.5), none, {{0.5, 0.05}}},
        {"audio past the limit is cut", 0.95, 0.1, none, none, at(1.0), {{0.95, 0.05}}},
        {"a buffer starting at the limit is dropped", 1.0, 0.1, none, none, at(1.0), std::nullopt},
        {"the limit counts from where an overlapping buffer will sit",
         0.09,
         0.1,
         at(0.1),
         none,
         at(0.15),
         {{0.09, 0.05}}},
        {"the limit counts from where a buffer after a short gap will sit",
         0.12,
         0.1,
         at(0.1),
         none,
         at(0.15),
         {{0.12, 0.05}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto placed = MicrophoneTrackPlacement::place(bufferAt(test.start, test.length), test.trackEnd,
                                                      test.sessionStart, test.limit);
        ASSERT_EQ(placed.has_value(), test.kept.has_value());
        if (!placed) continue;
        EXPECT_NEAR(placed->pts.seconds(), test.kept->first, 1e-6);
        EXPECT_NEAR(placed->duration().seconds(), test.kept->second, 1.5 / rate);
    }
}

TEST(MicrophoneTrackPlacement, SilenceComesInContiguousPieces) {
    auto pieces = MicrophoneTrackPlacement::silence({rate, 2}, *at(1.0), *at(1.6));
    ASSERT_EQ(pieces.size(), 3u);
    double end = 1.0;
    for (const auto& piece : pieces) {
        EXPECT_NEAR(piece.pts.seconds(), end, 1e-9);
        EXPECT_TRUE(std::all_of(piece.samples.begin(), piece.samples.end(), [](float s) { return s == 0; }));
        end = piece.pts.seconds() + piece.duration().seconds();
    }
    EXPECT_NEAR(end, 1.6, 1e-9);
    EXPECT_TRUE(MicrophoneTrackPlacement::silence({rate, 2}, *at(1.0), *at(1.0)).empty());
    EXPECT_TRUE(MicrophoneTrackPlacement::silence({rate, 2}, *at(1.0), *at(0.5)).empty());
}

class MicrophoneTrackTest : public CoordinatorFixture {
public:
    // Ten-millisecond buffers and a frame every 1/30 s for `seconds`, the microphone delivering what it
    // captured `latency` late, in lumps of five buffers.
    void captureFor(double seconds, double latency = 0.04) {
        const auto step = std::chrono::nanoseconds(10'000'000);
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
            clock->advance(step);
            if (i % 3 == 0) {
                deliverScreenFrame();
                coordinator->drainWriterQueue();
            }
            captured.push_back(clock->hostTime() - MediaTime::fromSeconds(latency + 0.01, 1'000'000'000));
            if (captured.size() == 5) deliverCaptured();
        }
    }
    void deliverCaptured() {
        for (const auto& time : captured) {
            auto buffer = bufferAt(0, 0.01);
            buffer.pts = time;
            microphone->onBuffer(buffer);
        }
        captured.clear();
    }
    std::shared_ptr<FakeInput> track(AssetWriterInput::MediaType type) {
        for (auto& input : lastWriter->inputs)
            if (input->type == type) return input;
        return nullptr;
    }
    RecordingConfiguration microphoneTake() {
        auto config = configuration();
        config.captureMicrophone = true;
        return config;
    }
    // The track holds one run of audio with no gap or overlap; returns its start and end.
    static std::pair<double, double> contiguous(const std::vector<FakeInput::AudioSpan>& spans) {
        EXPECT_FALSE(spans.empty());
        if (spans.empty()) return {0, 0};
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_NEAR(spans[i].start, spans[i - 1].end, 1.0 / rate) << "at buffer " << i;
        return {spans.front().start, spans.back().end};
    }

    std::vector<MediaTime> captured;
};

TEST_F(MicrophoneTrackTest, ABurstAtConnectIsNotStackedAndTheTrackEndsAtTheStop) {
    auto c = makeCoordinator();
    c->performStartRecording(microphoneTake());
    deliverScreenFrame();
    // The connect burst: ten buffers handed over at once, all stamped with the same time.
    clock->advance(300ms);
    for (int i = 0; i < 10; ++i) captured.push_back(clock->hostTime());
    deliverCaptured();
    captureFor(2.0);
    // What the microphone still holds arrives while the stop waits for the sources: part of it was
    // captured before the stop, part after.
    onSleep = [&](std::chrono::nanoseconds) {
        if (captured.empty()) return;
        clock->advance(100ms);
        captured.push_back(clock->hostTime());
        deliverCaptured();
    };
    captured.push_back(clock->hostTime() - MediaTime::fromSeconds(0.005, 1'000'000'000));
    const double stopAt = (clock->hostTime() - c->synchronizer().currentEpoch()->cmTimeAtStart).seconds();
    c->performStopRecording();

    auto [start, end] = contiguous(track(AssetWriterInput::MediaType::audio)->audioSpans());
    auto frames = track(AssetWriterInput::MediaType::video)->frameTimes();
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(start, frames.front(), 1.0 / rate);
    // Stacked, the burst alone would have pushed the end 0.1 s past the stop.
    EXPECT_NEAR(end, stopAt, 0.002);
}

TEST_F(MicrophoneTrackTest, AudioCapturedBeforeAPauseButDeliveredInItIsKeptUpToThePause) {
    auto c = makeCoordinator();
    c->performStartRecording(microphoneTake());
    deliverScreenFrame();
    captureFor(1.0);
    const double pausedAt = (clock->hostTime() - c->synchronizer().currentEpoch()->cmTimeAtStart).seconds();
    // Still held by the microphone: the last 40 ms before the pause, the last buffer straddling it.
    for (double before : {0.04, 0.03, 0.02, 0.005})
        captured.push_back(clock->hostTime() - MediaTime::fromSeconds(before, 1'000'000'000));
    c->performPauseRecording();
    deliverCaptured();
    clock->advance(50ms);
    captured.push_back(clock->hostTime());  // captured during the pause: never written
    deliverCaptured();
    c->drainWriterQueue();
    auto [start, end] = contiguous(track(AssetWriterInput::MediaType::audio)->audioSpans());
    EXPECT_NEAR(end, pausedAt, 1.0 / rate);

    clock->advance(2s);
    c->performResumeRecording();
    captureFor(1.0);
    c->performStopRecording();
    auto [resumedStart, resumedEnd] = contiguous(track(AssetWriterInput::MediaType::audio)->audioSpans());
    EXPECT_EQ(resumedStart, start);
    auto frames = track(AssetWriterInput::MediaType::video)->frameTimes();
    ASSERT_FALSE(frames.empty());
    // Two seconds recorded around the pause; the audio covers them, not the paused span.
    EXPECT_NEAR(resumedEnd - resumedStart, 2.0, 0.02);
    EXPECT_NEAR(frames.back() - frames.front(), 2.0, 0.1);
}

TEST_F(MicrophoneTrackTest, AStopWhilePausedEndsTheTrackAtThePause) {
    auto c = makeCoordinator();
    c->performStartRecording(microphoneTake());
    deliverScreenFrame();
    captureFor(1.0);
    deliverCaptured();
    const double pausedAt = (clock->hostTime() - c->synchronizer().currentEpoch()->cmTimeAtStart).seconds();
    c->performPauseRecording();
    clock->advance(3s);
    c->performStopRecording();
    auto [start, end] = contiguous(track(AssetWriterInput::MediaType::audio)->audioSpans());
    EXPECT_NEAR(end, pausedAt, 1.0 / rate);
}

}  // namespace
}  // namespace doziv::test
