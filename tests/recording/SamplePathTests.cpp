#include "SamplePathFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

using SamplePath = samplepaths::SamplePathFixture;
using samplepaths::FakeInput;

MediaTime seconds(double value) {
    return MediaTime::fromSeconds(value, 1'000'000'000);
}

// MARK: - Session start

TEST_F(SamplePath, SessionStartAcceptsOnlySaneTimes) {
    struct Case {
        const char* name;
        MediaTime time;
        bool starts;
    };
    for (const auto& c : std::vector<Case>{{"zero", MediaTime::zero(), true},
                                           {"0.03 s", seconds(0.03), true},
                                           {"one day", seconds(86400), true},
                                           {"negative", seconds(-0.5), false},
                                           {"beyond a day", seconds(86400.5), false},
                                           {"invalid", MediaTime::invalid(), false},
                                           {"infinite", MediaTime::positiveInfinity(), false},
                                           {"indefinite", MediaTime::indefinite(), false}}) {
        configure(*coordinator->configuration());
        auto fresh = std::make_shared<samplepaths::FakeWriter>();
        setTrack(&MasterWriterPipeline::Tracks::writer, fresh);
        bool started = false;
        coordinator->pipeline().queue().sync(
            [&] { started = coordinator->pipeline().startSessionIfNeeded(c.time); });
        EXPECT_EQ(started, c.starts) << c.name;
        EXPECT_EQ(coordinator->pipeline().timeline().sessionStarted, c.starts) << c.name;
        EXPECT_EQ(fresh->sessionStarts.size(), c.starts ? 1u : 0u) << c.name;
    }
}

TEST_F(SamplePath, AFrameWithAnUnusableTimeIsDroppedAndTheNextStartsTheSession) {
    auto broken = frameAt(0);
    broken->pts = MediaTime::invalid();
    coordinator->pipeline().handleVideoFrame(broken);
    sendFrame(90000.0);  // beyond a day on the recording clock
    sendFrame(0.03);

    EXPECT_EQ(countLines("[Coordinator] ❌ REFUSED session start at invalid source time: "), 2);
    ASSERT_EQ(writer->sessionStarts.size(), 1u);
    EXPECT_NEAR(writer->sessionStarts[0], 0.03, 1e-9);
    EXPECT_EQ(video->times().size(), 1u);
    ASSERT_TRUE(coordinator->pipeline().timeline().firstVideoPTS);
    EXPECT_NEAR(coordinator->pipeline().timeline().firstVideoPTS->seconds(), 0.03, 1e-9);
}

TEST_F(SamplePath, AMicrophoneBufferAheadOfAnyFrameStartsTheSession) {
    auto mic = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::microphone, mic);
    coordinator->pipeline().handleMicrophoneAudio(audioAt(epochSeconds + 0.02));
    flush();
    sendFrame(0.05);

    ASSERT_EQ(writer->sessionStarts.size(), 1u);
    EXPECT_NEAR(writer->sessionStarts[0], 0.02, 1e-9);
    EXPECT_EQ(mic->audio.size(), 1u);
    EXPECT_EQ(video->times().size(), 1u);
}

TEST_F(SamplePath, MicrophoneBuffersBeforeTheFrameStartedSessionAreDropped) {
    auto mic = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::microphone, mic);
    sendFrame(0.05);
    coordinator->pipeline().handleMicrophoneAudio(audioAt(epochSeconds + 0.02));
    coordinator->pipeline().handleMicrophoneAudio(audioAt(epochSeconds + 0.06));
    flush();

    ASSERT_EQ(mic->audio.size(), 1u);
    EXPECT_NEAR(mic->audio[0].pts.seconds(), 0.06, 1e-9);
    EXPECT_NEAR(coordinator->pipeline().timeline().lastMicAudioTime.seconds(), 0.06, 1e-9);
    EXPECT_EQ(coordinator->status().audioSamplesWritten, 1);
}

// MARK: - Screen frames

TEST_F(SamplePath, FramesThatDoNotMoveForwardAreSkippedUncounted) {
    for (double t : {1.0, 1.0, 0.99, 1.01}) sendFrame(t);
    auto times = video->times();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], 1.01, 1e-9);
    EXPECT_EQ(coordinator->pipeline().counters().droppedFrames, 0);
    EXPECT_EQ(countLines("[Coordinator] ⚠️ Skipping frame with non-monotonic timestamp: "), 2);
}

TEST_F(SamplePath, PerFrameLogLinesAreRateLimited) {
    sendFrame(5.0);
    for (int i = 0; i < 250; ++i) sendFrame(4.0);
    // The first few, then one in a hundred.
    EXPECT_EQ(countLines("[Coordinator] ⚠️ Skipping frame with non-monotonic timestamp: "), 5);
}

TEST_F(SamplePath, ABusyInputQueuesFiveFramesAndCountsEachOneLost) {
    sendFrame(0.5);
    video->ready = false;
    for (int i = 1; i <= 7; ++i) sendFrame(0.5 + i * 0.033);

    EXPECT_EQ(coordinator->pipeline().pendingFrameCount(), 5u);
    EXPECT_EQ(coordinator->pipeline().counters().droppedFrames, 2);
    EXPECT_EQ(coordinator->metricsSnapshot().framesDropped, 2);
    EXPECT_NEAR(coordinator->metricsSnapshot().peakDropRate, 2.0 / 3.0, 1e-9);

    // Each new frame first writes the oldest waiting one (frames 3 … 7 survived).
    video->ready = true;
    sendFrame(0.8);
    auto times = video->times();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1], 0.5 + 3 * 0.033, 1e-9);
    EXPECT_NEAR(times[2], 0.8, 1e-9);
    EXPECT_EQ(coordinator->pipeline().pendingFrameCount(), 4u);
}

TEST_F(SamplePath, TheTenthBusyFrameEvaluatesTheDropRateOnce) {
    sendFrame(0.1);
    video->ready = false;
    for (int i = 1; i <= 9; ++i) sendFrame(0.1 + i * 0.01);
    EXPECT_EQ(coordinator->pipeline().counters().writerNotReady, 9);
    EXPECT_TRUE(statusErrors().empty());

    sendFrame(0.2);  // 10th: 5 dropped against 1 written
    EXPECT_EQ(coordinator->pipeline().counters().writerNotReady, 0);
    EXPECT_EQ(statusErrors(), std::vector<std::string>{"High frame drop rate: 83.3%"});

    for (int i = 1; i <= 10; ++i) sendFrame(0.2 + i * 0.01);  // 15 dropped: 93.8 %
    for (int i = 1; i <= 10; ++i) sendFrame(0.3 + i * 0.01);
    auto errors = statusErrors();
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "High frame drop rate: 83.3%"), 1);
}

TEST_F(SamplePath, WaitingFramesAreWrittenAtStopAndCounted) {
    sendFrame(0.5);
    video->ready = false;
    for (int i = 1; i <= 3; ++i) sendFrame(0.5 + i * 0.033);
    video->ready = true;

    EXPECT_EQ(coordinator->pipeline().drainPendingFrames(), 3);
    EXPECT_EQ(coordinator->pipeline().pendingFrameCount(), 0u);
    EXPECT_EQ(video->times().size(), 4u);
    EXPECT_EQ(coordinator->status().videoFramesWritten, 4);
}

TEST_F(SamplePath, ARefusedAppendWhileWritingQueuesTheFrame) {
    sendFrame(0.5);
    video->acceptAppends = false;
    sendFrame(0.6);
    EXPECT_EQ(coordinator->pipeline().pendingFrameCount(), 1u);
    EXPECT_EQ(coordinator->pipeline().counters().writerNotReady, 1);
    EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::recording);
}

// MARK: - Writer failure on every path

struct FailureCase {
    const char* name;
    std::function<void(samplepaths::SamplePathFixture&)> setUp;   // before the failure
    std::function<void(samplepaths::SamplePathFixture&)> sample;  // one sample of the path
    bool failDuringAppend;
    std::string reason;
    std::string statusError;
};

// Test names in listings read as the path, not as bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class WriterFailure : public samplepaths::SamplePathFixture,
                      public ::testing::WithParamInterface<FailureCase> {};

void startWithFrame(samplepaths::SamplePathFixture& f) {
    f.coordinator->pipeline().handleVideoFrame(samplepaths::SamplePathFixture::frameAt(0.1));
    f.coordinator->pipeline().queue().sync([] {});
}

std::shared_ptr<FakeInput> addAudioInput(
    samplepaths::SamplePathFixture& f,
    std::shared_ptr<MasterWriterInput> MasterWriterPipeline::Tracks::*member) {
    auto input = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    f.setTrack(member, input);
    return input;
}

TEST_P(WriterFailure, RunsTheShutdownOnceAndRequestsOneStop) {
    const auto& c = GetParam();
    c.setUp(*this);
    if (c.failDuringAppend) {
        // The writer fails inside the append: refused, and no longer writing.
        auto failing = [this] { writer->fail("Disk full"); };
        video->onAppend = failing;
        if (coordinator->pipeline().tracks().microphone)
            std::static_pointer_cast<FakeInput>(coordinator->pipeline().tracks().microphone)->onAppend =
                failing;
        video->acceptAppends = false;
        if (coordinator->pipeline().tracks().microphone)
            std::static_pointer_cast<FakeInput>(coordinator->pipeline().tracks().microphone)->acceptAppends =
                false;
    } else {
        writer->fail("Disk full");
    }
    c.sample(*this);
    c.sample(*this);
    flush();

    EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::error);
    auto stops = eventsOf<RecordingSessionEvent::WriterFailureStopRequested>();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].reason, c.reason);
    auto errors = eventsOf<RecordingSessionEvent::Error>();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Recording failed: Disk full");
    EXPECT_FALSE(errors[0].recoverable);
    EXPECT_EQ(statusErrors(), std::vector<std::string>{c.statusError});
    EXPECT_EQ(screen->stopCount, 1);
    EXPECT_EQ(microphone->stopCount, 1);
    EXPECT_EQ(disk->stopCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, WriterFailure,
    ::testing::Values(
        FailureCase{"screen", [](auto&) {},
                    [](auto& f) { f.coordinator->pipeline().handleVideoFrame(f.frameAt(0.2)); }, false,
                    "screen early detection", "Writer failed: Disk full"},
        FailureCase{"screenAppend", startWithFrame,
                    [](auto& f) { f.coordinator->pipeline().handleVideoFrame(f.frameAt(0.2)); }, true,
                    "screen append", "Frame append failed: Disk full"},
        FailureCase{
            "microphone", [](auto& f) { addAudioInput(f, &MasterWriterPipeline::Tracks::microphone); },
            [](auto& f) { f.coordinator->pipeline().handleMicrophoneAudio(f.audioAt(f.epochSeconds + 0.3)); },
            false, "microphone early detection", "Writer failed (microphone): Disk full"},
        FailureCase{
            "microphoneAppend",
            [](auto& f) {
                addAudioInput(f, &MasterWriterPipeline::Tracks::microphone);
                startWithFrame(f);
            },
            [](auto& f) { f.coordinator->pipeline().handleMicrophoneAudio(f.audioAt(f.epochSeconds + 0.3)); },
            true, "microphone", "Microphone append failed: Disk full"},
        FailureCase{"systemAudio",
                    [](auto& f) { addAudioInput(f, &MasterWriterPipeline::Tracks::systemAudio); },
                    [](auto& f) { f.coordinator->pipeline().handleSystemAudio(f.audioAt(0.3)); }, false,
                    "system audio early detection", "Writer failed (system audio): Disk full"},
        FailureCase{"mixedAudio",
                    [](auto& f) {
                        addAudioInput(f, &MasterWriterPipeline::Tracks::mixedAudio);
                        startWithFrame(f);
                    },
                    [](auto& f) { f.coordinator->pipeline().writeMixedAudioFromSimpleMixer(f.audioAt(0.3)); },
                    false, "mixed audio", "Writer failed (mixed audio): Disk full"},
        FailureCase{"cameraOnly",
                    [](auto& f) {
                        auto configuration = *f.coordinator->configuration();
                        configuration.mode = CaptureMode::camera;
                        f.configure(configuration);
                        f.coordinator->setEffectiveCaptureForTesting(std::nullopt, true);
                        f.setTrack(&MasterWriterPipeline::Tracks::camera,
                                   std::make_shared<FakeInput>(AssetWriterInput::MediaType::video));
                    },
                    [](auto& f) { f.coordinator->pipeline().handleCameraFrame(f.frameAt(0.3)); }, false,
                    "camera-only guard", "Writer failed (camera-only guard): Disk full"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SamplePath, AFailureWithoutAnErrorReadsUnknownError) {
    writer->fail(std::nullopt);
    sendFrame(0.2);
    EXPECT_EQ(statusErrors(), std::vector<std::string>{"Writer failed: Unknown error"});
    auto errors = eventsOf<RecordingSessionEvent::Error>();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Recording failed: Unknown error");
}

TEST_F(SamplePath, AFailureNoticedInTheErrorStateChangesNothing) {
    coordinator->forceSessionStateForTesting(RecordingSessionState::error);
    auto mic = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::microphone, mic);
    writer->fail("Disk full");
    coordinator->pipeline().handleMicrophoneAudio(audioAt(epochSeconds + 0.3));
    flush();
    EXPECT_TRUE(eventsOf<RecordingSessionEvent::Error>().empty());
    EXPECT_TRUE(statusErrors().empty());
    EXPECT_EQ(screen->stopCount, 0);
}

TEST_F(SamplePath, TheStopRequestFollowsTheAutoFinalizeSetting) {
    struct Case {
        const char* name;
        std::optional<Json> stored;
        bool requested;
    };
    for (const auto& c : std::vector<Case>{{"absent", std::nullopt, true},
                                           {"false", Json(false), false},
                                           {"true", Json(true), true},
                                           {"text", Json("no"), true}}) {
        coordinator->forceSessionStateForTesting(RecordingSessionState::recording);
        configure(*coordinator->configuration());
        if (c.stored)
            defaults->set("enableAutoFinalizeOnFailure", *c.stored);
        else
            defaults->remove("enableAutoFinalizeOnFailure");
        events.clear();
        writer->fail("Disk full");
        sendFrame(0.2);
        EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::error) << c.name;
        EXPECT_EQ(eventsOf<RecordingSessionEvent::WriterFailureStopRequested>().size(), c.requested ? 1u : 0u)
            << c.name;
        writer->status_ = AssetWriterStatus::writing;
    }
}

TEST_F(SamplePath, CheckWriterFailedRunsTheShutdown) {
    EXPECT_FALSE(coordinator->pipeline().checkWriterFailed());
    writer->fail("Disk full");
    EXPECT_TRUE(coordinator->pipeline().checkWriterFailed());
    EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::error);
    EXPECT_EQ(eventsOf<RecordingSessionEvent::WriterFailureStopRequested>().size(), 1u);
}

// MARK: - Audio

TEST_F(SamplePath, TheMixedTrackKeepsTheMixersFormat) {
    auto mixed = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::mixedAudio, mixed);
    coordinator->pipeline().writeMixedAudioFromSimpleMixer(audioAt(0.05));  // before the session: dropped
    flush();
    EXPECT_TRUE(mixed->audio.empty());

    sendFrame(0.1);
    coordinator->pipeline().writeMixedAudioFromSimpleMixer(
        audioAt(0.2, std::vector<float>(2048, 0.1f), 48000));
    flush();
    ASSERT_EQ(mixed->audio.size(), 1u);
    EXPECT_EQ(mixed->audio[0].format, (AudioFormat{48000, 2}));
    EXPECT_NEAR(mixed->audio[0].pts.seconds(), 0.2, 1e-9);
    EXPECT_EQ(coordinator->status().audioSamplesWritten, 1);
}

TEST_F(SamplePath, ABusyMixedInputIsWaitedForTenTimesAtMost) {
    auto mixed = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::mixedAudio, mixed);
    sendFrame(0.1);

    mixed->busyChecksLeft = 4;  // frees up after a few waits
    coordinator->pipeline().writeMixedAudioFromSimpleMixer(audioAt(0.2));
    flush();
    EXPECT_EQ(mixed->audio.size(), 1u);
    EXPECT_EQ(sleeps, 4);

    sleeps = 0;
    mixed->ready = false;  // stays busy
    coordinator->pipeline().writeMixedAudioFromSimpleMixer(audioAt(0.3));
    flush();
    EXPECT_EQ(mixed->audio.size(), 1u);
    EXPECT_EQ(sleeps, 10);
}

TEST_F(SamplePath, SystemAudioIsBoostedAndNegativeTimesDropped) {
    auto system = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::systemAudio, system);
    coordinator->setEffectiveCaptureForTesting(false, std::nullopt);
    coordinator->pipeline().handleSystemAudio(audioAt(-0.1, {0.3f, 0.7f}));
    coordinator->pipeline().handleSystemAudio(audioAt(0.2, {0.3f, 0.7f}));
    flush();
    ASSERT_EQ(system->audio.size(), 1u);
    EXPECT_FLOAT_EQ(system->audio[0].samples[0], 0.6f);
    EXPECT_FLOAT_EQ(system->audio[0].samples[1], 1.0f);
    EXPECT_EQ(countLines("[Coordinator] ✅ Written 1 audio samples, PTS: "), 1);
}

TEST_F(SamplePath, MicrophoneFormatChangesAreCountedAndLoggedThreeTimes) {
    auto mic = std::make_shared<FakeInput>(AssetWriterInput::MediaType::audio);
    setTrack(&MasterWriterPipeline::Tracks::microphone, mic);
    const double rates[] = {48000, 44100, 48000, 44100, 48000, 44100};
    for (int i = 0; i < 6; ++i) {
        coordinator->pipeline().handleMicrophoneAudio(
            audioAt(epochSeconds + 0.1 + i * 0.01, std::vector<float>(2 * 441, 0.f), rates[i]));
    }
    flush();
    EXPECT_EQ(coordinator->pipeline().counters().micFormatChanges, 5);
    EXPECT_EQ(countLines("[Coordinator] ⚠️ Microphone format description changed at sample "), 3);
    EXPECT_GE(mic->audio.size(), 6u);
}

// MARK: - Camera

class CameraOnly : public samplepaths::SamplePathFixture {
protected:
    void SetUp() override {
        samplepaths::SamplePathFixture::SetUp();
        auto configuration = *coordinator->configuration();
        configuration.mode = CaptureMode::camera;
        configure(configuration);
        coordinator->setEffectiveCaptureForTesting(std::nullopt, true);
        coordinator->setEffectiveCaptureForTesting(false, std::nullopt);
        camera = std::make_shared<FakeInput>(AssetWriterInput::MediaType::video);
        setTrack(&MasterWriterPipeline::Tracks::camera, camera);
    }
    std::shared_ptr<FakeInput> camera;
};

TEST_F(CameraOnly, FramesAreWrittenAtTheirArrivalTime) {
    setNow(0.5);
    coordinator->pipeline().handleCameraFrame(frameAt(0.1));  // captured earlier: the arrival counts
    setNow(0.52);
    coordinator->pipeline().handleCameraFrame(frameAt(0.133));
    flush();
    auto times = camera->times();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.5, 1e-4);
    EXPECT_NEAR(times[1], 0.52, 1e-4);
    ASSERT_EQ(writer->sessionStarts.size(), 1u);
    EXPECT_NEAR(writer->sessionStarts[0], 0.5, 1e-4);
    EXPECT_EQ(coordinator->status().videoFramesWritten, 2);
    EXPECT_TRUE(video->times().empty());
}

TEST_F(CameraOnly, NoFramesWhileTheCameraIsSwitchedOff) {
    setNow(0.5);
    coordinator->disableCameraCapture();
    coordinator->pipeline().handleCameraFrame(frameAt(0.5));
    flush();
    EXPECT_TRUE(camera->times().empty());
    coordinator->enableCameraCapture();
    setNow(0.9);
    coordinator->pipeline().handleCameraFrame(frameAt(0.5));
    flush();
    ASSERT_EQ(camera->times().size(), 1u);
    EXPECT_NEAR(camera->times()[0], 0.9, 1e-4);
}

TEST_F(CameraOnly, FormatChangesAreCountedAndLoggedThreeTimes) {
    const int widths[] = {64, 32, 64, 32, 64};
    for (int i = 0; i < 5; ++i) {
        setNow(0.1 + i * 0.05);
        coordinator->pipeline().handleCameraFrame(frameAt(0, widths[i], 32));
    }
    flush();
    EXPECT_EQ(coordinator->pipeline().counters().cameraFormatChanges, 4);
    EXPECT_EQ(countLines("[Coordinator] ⚠️ Camera-only format description changed at frame "), 3);
    EXPECT_EQ(camera->times().size(), 5u);
}

TEST_F(CameraOnly, ARefusedAppendWhileWritingLogsDiagnosticsOnly) {
    camera->acceptAppends = false;
    setNow(0.5);
    coordinator->pipeline().handleCameraFrame(frameAt(0.5));
    flush();
    EXPECT_EQ(
        countLines("[Coordinator] ⚠️ Camera-only append returned false with writer still writing — "
                   "pixelFormat=BGRA dims=64x32 ioSurface=false"),
        1);
    EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::recording);
    EXPECT_TRUE(statusErrors().empty());
}

TEST_F(SamplePath, CameraFramesOfAScreenRecordingNeverReachTheMaster) {
    coordinator->setEffectiveCaptureForTesting(std::nullopt, true);
    auto camera = std::make_shared<FakeInput>(AssetWriterInput::MediaType::video);
    setTrack(&MasterWriterPipeline::Tracks::camera, camera);
    for (int i = 0; i < 300; ++i) coordinator->pipeline().handleCameraFrame(frameAt(0.1));
    flush();
    EXPECT_TRUE(camera->times().empty());
    EXPECT_EQ(countLines("[Coordinator] 📹 Camera frame received (window capture mode - no action needed)"),
              6);
}

}  // namespace
}  // namespace doziv
