// Pause, resume and restart on the fake platform: the master's timeline skips the paused span, the
// refusals, and restart's abandoning of the running take.
#include "CoordinatorFakes.h"

#include "Utilities/Storage/RecordingProjectStorage.h"

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using Code = RecordingErrorCode;
using namespace std::chrono_literals;

class CoordinatorPauseTest : public CoordinatorFixture {
public:
    // Frames every 1/30 s for `seconds`, on the fixture's clock.
    void captureFor(double seconds) {
        int frames = static_cast<int>(seconds * 30 + 0.5);
        for (int i = 0; i < frames; ++i) {
            clock->advance(std::chrono::nanoseconds(1'000'000'000 / 30));
            deliverScreenFrame();
        }
        coordinator->drainWriterQueue();
    }
    std::shared_ptr<FakeInput> videoTrack() {
        for (auto& input : lastWriter->inputs)
            if (input->type == AssetWriterInput::MediaType::video) return input;
        return nullptr;
    }
};

TEST_F(CoordinatorPauseTest, ThePausedSpanLeavesNoGapInTheMaster) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    captureFor(1.0);
    c->performPauseRecording();
    EXPECT_EQ(c->sessionState(), State::paused);
    EXPECT_TRUE(c->status().isPaused);
    EXPECT_TRUE(c->pipeline().isPaused());
    EXPECT_TRUE(c->pauseStartTime());
    captureFor(2.0);  // the stream keeps delivering; none of it may reach the file
    c->performResumeRecording();
    EXPECT_FALSE(c->status().isPaused);
    EXPECT_FALSE(c->pauseStartTime());
    captureFor(1.0);

    auto times = videoTrack()->frameTimes();
    ASSERT_GE(times.size(), 50u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i], times[i - 1]);
        EXPECT_LE(times[i] - times[i - 1], 2.0 / 30 + 1e-6) << "gap after frame " << i;
    }
    EXPECT_NEAR(times.back() - times.front(), 2.0, 0.1);  // 4 s captured, 2 s of it paused
    EXPECT_NEAR(c->synchronizer().totalPauseTime().seconds(), 2.0, 1e-6);
    EXPECT_TRUE(logged("[Coordinator] Recording resumed, total pause time: "));
    auto names = eventNames();
    auto paused = std::find(names.begin(), names.end(), "paused");
    ASSERT_NE(paused, names.end());
    EXPECT_NE(std::find(paused, names.end(), "resumed"), names.end());
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

TEST_F(CoordinatorPauseTest, PausesAddUpUntilTheNextStart) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    c->performPauseRecording();
    clock->advance(3200ms);
    c->performResumeRecording();
    EXPECT_TRUE(logged("total pause time: 3.2s"));
    c->performPauseRecording();
    clock->advance(1s);
    c->performResumeRecording();
    EXPECT_TRUE(logged("total pause time: 4.2s"));
}

TEST_F(CoordinatorPauseTest, RefusalsNameTheirErrorAndTouchNothing) {
    struct Case {
        const char* name;
        bool startRecording;
        bool pauseFirst;
        bool holdFlag;
        bool pause;  // else resume
        Code code;
    };
    std::vector<Case> cases = {
        {"pause twice", true, true, false, true, Code::cannotPause},
        {"resume while recording", true, false, false, false, Code::cannotResume},
        {"pause while idle", false, false, false, true, Code::cannotPause},
        {"pause during another operation", true, false, true, true, Code::notRecording},
        {"resume during another operation", true, true, true, false, Code::notRecording},
    };
    int index = 0;
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeCoordinator();
        if (test.startRecording)
            c->performStartRecording(configuration("refusal" + std::to_string(index++) + ".mp4"));
        if (test.pauseFirst) c->performPauseRecording();
        const auto state = c->sessionState();
        const auto pausedTotal = c->synchronizer().totalPauseTime();
        const bool wasPaused = c->synchronizer().isPaused();
        std::optional<uint64_t> other;
        if (test.holdFlag) other = c->beginLifecycleOperation("stale: ");
        clock->advance(1s);
        EXPECT_EQ(recordingErrorOf([&] {
                      if (test.pause)
                          c->performPauseRecording();
                      else
                          c->performResumeRecording();
                  }),
                  test.code);
        EXPECT_EQ(c->sessionState(), state);
        EXPECT_EQ(c->synchronizer().totalPauseTime(), pausedTotal);
        EXPECT_EQ(c->synchronizer().isPaused(), wasPaused);
        EXPECT_EQ(c->isLifecycleOperationInProgress(), test.holdFlag) << "only the holder clears its flag";
        if (other) c->endLifecycleOperation(*other);
    }
}

TEST_F(CoordinatorPauseTest, RestartWhileRecordingAbandonsTheTakeAndStartsAfresh) {
    auto c = makeCoordinator();
    auto first = configuration("first.mp4");
    c->performStartRecording(first);
    c->performPauseRecording();
    auto firstWriter = lastWriter;
    auto second = configuration("second.mp4");
    c->performRestartRecording(second);

    EXPECT_EQ(firstWriter->status(), AssetWriterStatus::cancelled);
    EXPECT_FALSE(std::filesystem::exists(first.outputURL))
        << "the running master is abandoned, not finalised";
    EXPECT_TRUE(std::filesystem::exists(second.outputURL));
    EXPECT_EQ(c->sessionState(), State::recording);
    EXPECT_FALSE(c->pipeline().isPaused());
    EXPECT_FALSE(c->status().isPaused);
    EXPECT_EQ(c->synchronizer().totalPauseTime(), MediaTime::zero());
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
    EXPECT_TRUE(logged("[Coordinator] Stopping current recording before restart"));
    EXPECT_TRUE(logged("[Coordinator] Restart completed successfully"));
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "finalized"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "started"), 2);
}

TEST_F(CoordinatorPauseTest, RestartWhileIdleCleansUpAndStarts) {
    auto c = makeCoordinator();
    c->performRestartRecording(configuration());
    EXPECT_TRUE(logged("[Coordinator] Forcing complete cleanup"));
    EXPECT_TRUE(logged("[Coordinator] Force cleanup completed"));
    EXPECT_EQ(c->sessionState(), State::recording);
}

TEST_F(CoordinatorPauseTest, RestartDuringAnotherOperationIsAlreadyRecording) {
    auto c = makeCoordinator();
    auto other = c->beginLifecycleOperation("stale: ");
    EXPECT_EQ(recordingErrorOf([&] { c->performRestartRecording(configuration()); }), Code::alreadyRecording);
    EXPECT_TRUE(c->isLifecycleOperationInProgress());
    c->endLifecycleOperation(*other);
}

TEST_F(CoordinatorPauseTest, AFailedStartDuringRestartEndsIdleAndRethrows) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration("first.mp4"));
    failWriterStart = true;
    EXPECT_EQ(recordingErrorOf([&] { c->performRestartRecording(configuration("second.mp4")); }),
              Code::writerStartFailed);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

// A managed take thrown away by a restart is settled: no recovery offer for it at the next launch.
class CoordinatorRestartStorageTest : public CoordinatorPauseTest {
public:
    RecordingConfiguration managedConfiguration(RecordingProjectStorage::Project& project) {
        project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
        auto c = configuration();
        c.outputURL = project.masterURL();
        return c;
    }
};

TEST_F(CoordinatorRestartStorageTest, TheAbandonedProjectIsSettled) {
    auto c = makeCoordinator();
    RecordingProjectStorage::Project old, fresh;
    c->performStartRecording(managedConfiguration(old));
    ASSERT_EQ(ActiveRecordingMarkerStore::unfinishedRecordings().size(), 1u);
    c->performRestartRecording(managedConfiguration(fresh));
    EXPECT_FALSE(std::filesystem::exists(old.directory));
    auto unfinished = ActiveRecordingMarkerStore::unfinishedRecordings();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].outputPath, fresh.masterURL().string());
    EXPECT_EQ(c->sessionState(), State::recording);
}

TEST_F(CoordinatorRestartStorageTest, ARestartCancelledDuringItsPauseDiscardsTheTake) {
    auto c = makeCoordinator();
    RecordingProjectStorage::Project old, fresh;
    c->performStartRecording(managedConfiguration(old));
    std::stop_source stop;
    onSleep = [&](std::chrono::nanoseconds delay) {
        if (delay == 200ms) stop.request_stop();
    };
    EXPECT_THROW(c->performRestartRecording(managedConfiguration(fresh), stop.get_token()),
                 RecordingCoordinator::CancellationError);
    onSleep = nullptr;
    // Not left stopping with a live writer: the coordinator can record again.
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(c->hasFinalizableWriter());
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
    EXPECT_FALSE(std::filesystem::exists(old.directory));
    EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    c->performStartRecording(configuration("after.mp4"));
    EXPECT_EQ(c->sessionState(), State::recording);
}

TEST_F(CoordinatorRestartStorageTest, ForcedCleanupOfAManagedTakeSettlesIt) {
    auto c = makeCoordinator();
    RecordingProjectStorage::Project project;
    c->performStartRecording(managedConfiguration(project));
    c->forceCleanup();
    EXPECT_FALSE(std::filesystem::exists(project.directory));
    EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
    EXPECT_FALSE(c->hasFinalizableWriter());
}

TEST_F(CoordinatorPauseTest, MicrophoneAudioCapturedBeforeTheResumeIsNotWrittenAfterIt) {
    auto c = makeCoordinator();
    auto config = configuration();
    config.captureMicrophone = true;  // no system audio: the microphone writes its own track
    c->performStartRecording(config);
    deliverScreenFrame();
    c->drainWriterQueue();
    auto micBuffer = [](MediaTime captured) {
        AudioBuffer buffer;
        buffer.format = AudioFormat{48000, 2};
        buffer.samples.assign(4800 * 2, 0.25f);
        buffer.pts = captured;
        return buffer;
    };
    auto written = [&] {
        c->drainWriterQueue();
        return c->status().audioSamplesWritten;
    };
    clock->advance(1s);
    microphone->onBuffer(micBuffer(clock->hostTime()));
    ASSERT_EQ(written(), 1);
    c->performPauseRecording();
    const MediaTime duringPause = clock->hostTime() + MediaTime::fromSeconds(0.5, 1000);
    clock->advance(2s);
    c->performResumeRecording();
    // Delivered late, after the resume: captured while paused, or a lump from before the pause.
    struct Case {
        const char* name;
        MediaTime captured;
        int64_t written;
    };
    const MediaTime resumed = clock->hostTime();
    for (auto test : {Case{"captured while paused", duringPause, 1},
                      Case{"captured before the pause", duringPause - MediaTime::fromSeconds(1, 1000), 1},
                      Case{"captured after the resume", resumed + MediaTime::fromSeconds(0.1, 1000), 2}}) {
        SCOPED_TRACE(test.name);
        clock->advance(200ms);
        microphone->onBuffer(micBuffer(test.captured));
        EXPECT_EQ(written(), test.written);
    }
}

}  // namespace
}  // namespace doziv::test
