#include "CoordinatorFakes.h"

#include "Coordinator/RecordingSalvagePolicy.h"

#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <fstream>

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using Code = RecordingErrorCode;
using namespace std::chrono_literals;

class CoordinatorLifecycleTest : public CoordinatorFixture {};

TEST_F(CoordinatorLifecycleTest, NewCoordinatorIsIdleWithAnEmptyStatus) {
    auto c = makeCoordinator();
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(c->status(), RecordingStatus{});
    EXPECT_FALSE(c->lastCameraSidecarURL());
    EXPECT_FALSE(c->hasFinalizableWriter());
}

TEST_F(CoordinatorLifecycleTest, StartRefusalsNameTheirError) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorLifecycleTest&, RecordingConfiguration&)> arrange;
        Code code;
        std::string description;
    };
    std::vector<Case> cases = {
        {"audio only", [](auto&, auto& c) { c.captureScreen = false, c.captureMicrophone = true; },
         Code::invalidVideoConfiguration,
         "Invalid video configuration: Audio-only recording is not supported: capture the screen or the "
         "camera"},
        {"three channels", [](auto&, auto& c) { c.captureMicrophone = true, c.audioChannels = 3; },
         Code::invalidAudioConfiguration, "Invalid audio configuration: Channel count must be 1 or 2"},
        {"low disk", [](auto& t, auto&) { t.disk->available = 512ULL << 20; }, Code::insufficientDiskSpace,
         "Insufficient disk space. Need at least 1.0 GB, have 0.5 GB"},
        {"unknown disk", [](auto& t, auto&) { t.disk->available.reset(); }, Code::insufficientDiskSpace,
         "Unable to check disk space"},
        {"no permission", [](auto& t, auto&) { t.screen->permission = false; }, Code::permissionDenied,
         "Screen capture not available: the X display refused the connection. Check that DISPLAY names a "
         "running X server this user may connect to"},
        {"writer start", [](auto& t, auto&) { t.failWriterStart = true; }, Code::writerStartFailed,
         "Failed to start video writer: "},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        failWriterStart = false;
        disk->available = 100ULL << 30;
        screen->permission = true;
        auto c = makeCoordinator();
        auto config = configuration(std::string(test.name) + ".mp4");
        test.arrange(*this, config);
        std::string description;
        EXPECT_EQ(recordingErrorOf([&] { c->performStartRecording(config); }, &description), test.code);
        EXPECT_EQ(description, test.description);
        EXPECT_EQ(c->sessionState(), State::idle);
        EXPECT_FALSE(c->hasFinalizableWriter());
        EXPECT_FALSE(c->isLifecycleOperationInProgress());
        EXPECT_FALSE(c->status().isRecording);
    }
}

TEST_F(CoordinatorLifecycleTest, FailedScreenStartEndsIdleAndStopsTheMicrophone) {
    screen->failure = std::make_exception_ptr(ScreenCaptureError::noDisplaysAvailable());
    auto c = makeCoordinator();
    auto config = configuration();
    config.captureMicrophone = true;
    EXPECT_THROW(c->performStartRecording(config), ScreenCaptureError);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(microphone->recording);
    EXPECT_FALSE(c->hasFinalizableWriter());
    EXPECT_FALSE(std::filesystem::exists(config.outputURL));
}

TEST_F(CoordinatorLifecycleTest, OccupiedOutputIsRefusedByStorage) {
    auto c = makeCoordinator();
    auto config = configuration();
    std::ofstream(config.outputURL) << "taken";
    EXPECT_THROW(c->performStartRecording(config), RecordingProjectStorage::StorageError);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

TEST_F(CoordinatorLifecycleTest, BusyLifecycleRefusesUntilItIsStale) {
    auto c = makeCoordinator();
    c->holdLifecycleFlagForTesting(clock->now(), 999);
    EXPECT_EQ(recordingErrorOf([&] { c->performStartRecording(configuration()); }), Code::alreadyRecording);
    EXPECT_TRUE(c->isLifecycleOperationInProgress());  // still the other operation's
    EXPECT_EQ(recordingErrorOf([&] { c->performStopRecording(); }), Code::notRecording);

    clock->advance(31s);
    c->performStartRecording(configuration());
    EXPECT_EQ(c->sessionState(), State::recording);
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

TEST_F(CoordinatorLifecycleTest, ATakenOverFlagIsNotClearedByItsFormerOwner) {
    auto c = makeCoordinator();
    auto first = c->beginLifecycleOperation("stale: ");
    ASSERT_TRUE(first);
    clock->advance(31s);
    auto second = c->beginLifecycleOperation("stale: ");
    ASSERT_TRUE(second);
    c->endLifecycleOperation(*first);  // the slow first operation ends late
    EXPECT_TRUE(c->isLifecycleOperationInProgress());
    EXPECT_FALSE(c->beginLifecycleOperation("stale: "));
    c->endLifecycleOperation(*second);
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

TEST_F(CoordinatorLifecycleTest, StartWhileRecordingIsRefusedAndLeavesTheSession) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    EXPECT_EQ(recordingErrorOf([&] { c->performStartRecording(configuration("second.mp4")); }),
              Code::alreadyRecording);
    EXPECT_EQ(c->sessionState(), State::recording);
    EXPECT_TRUE(c->hasFinalizableWriter());
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

TEST_F(CoordinatorLifecycleTest, TracksFollowTheMode) {
    struct Case {
        const char* name;
        bool mic, system;
        CaptureMode mode;
        std::vector<std::string> tracks;  // "video WxH" or "audio RATE"
    };
    std::vector<Case> cases = {
        {"screen, mic and system", true, true, CaptureMode::screen, {"video 1280x720", "audio 48000"}},
        {"screen and mic", true, false, CaptureMode::screen, {"video 1280x720", "audio 44100"}},
        {"screen and system", false, true, CaptureMode::screen, {"video 1280x720", "audio 44100"}},
        {"screen only", false, false, CaptureMode::screen, {"video 1280x720"}},
        {"camera", false, false, CaptureMode::camera, {"video 1280x720"}},
    };
    int index = 0;
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeCoordinator();
        auto config = configuration("mode" + std::to_string(index++) + ".mp4");
        config.captureMicrophone = test.mic;
        config.captureSystemAudio = test.system;
        config.audioSampleRate = 44100;  // the mixed track keeps the mixer's 48 kHz
        config.mode = test.mode;
        if (test.mode == CaptureMode::camera) config.cameraId.reset();  // shared camera session
        c->performStartRecording(config);
        std::vector<std::string> tracks;
        for (auto& input : lastWriter->inputs) {
            tracks.push_back(input->type == AssetWriterInput::MediaType::video
                                 ? "video " + std::to_string(input->width) + "x" +
                                       std::to_string(input->height)
                                 : "audio " + std::to_string(input->sampleRate));
        }
        EXPECT_EQ(tracks, test.tracks);
        EXPECT_EQ(lastWriter->fragment, MediaTime(600, 600));
        EXPECT_EQ(screen->last.has_value(), test.mode != CaptureMode::camera);
        screen->last.reset();
    }
}

TEST_F(CoordinatorLifecycleTest, FragmentsOffOnlyForABooleanFalse) {
    defaults->set("enableFragmentedMP4", false);
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    EXPECT_FALSE(lastWriter->fragment.isValid());
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "fragmentedMP4Disabled"), 1);
}

TEST_F(CoordinatorLifecycleTest, LowDiskWarningSurvivesTheFinalStatus) {
    disk->available = 3ULL << 30;
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    EXPECT_EQ(c->status().errors, std::vector<std::string>{"Low disk space: 3.0 GB available"});
    EXPECT_EQ(disk->monitoringInterval, 30s);
}

TEST_F(CoordinatorLifecycleTest, StopFinishesTheMasterAndReturnsToIdle) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    EXPECT_EQ(c->sessionState(), State::recording);
    EXPECT_TRUE(ActiveRecordingMarkerStore::read());
    c->adjustStatusForTesting(
        [](RecordingStatus& s) { s.videoFramesWritten = 10; });  // frames come from the per-sample half
    EXPECT_EQ(c->performStopRecording(), config.outputURL);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(c->status().isRecording);
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    for (auto& input : lastWriter->inputs) EXPECT_TRUE(input->finished);
    auto names = eventNames();
    auto stopped = std::find(names.begin(), names.end(), "stopped");
    auto finalized = std::find(names.begin(), names.end(), "finalized");
    ASSERT_NE(stopped, names.end());
    EXPECT_LT(stopped, finalized);
    EXPECT_EQ(recordingErrorOf([&] { c->performStopRecording(); }), Code::notRecording);
}

TEST_F(CoordinatorLifecycleTest, StopWithoutFramesCancelsAndRemovesThePartial) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    EXPECT_EQ(recordingErrorOf([&] { c->performStopRecording(); }), Code::noFramesWritten);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(std::filesystem::exists(config.outputURL));
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "finalized"), 0);
}

TEST_F(CoordinatorLifecycleTest, ATakeThatCapturedNothingLeavesNoRecoveryEntry) {
    struct Case {
        const char* name;
        std::function<void(RecordingCoordinator&)> stop;
    };
    const Case cases[] = {
        {"stop",
         [](RecordingCoordinator& c) {
             EXPECT_EQ(recordingErrorOf([&] { c.performStopRecording(); }), Code::noFramesWritten);
         }},
        {"graceful stop", [](RecordingCoordinator& c) { EXPECT_FALSE(c.performStopRecordingGracefully()); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeCoordinator();
        auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
        auto config = configuration();
        config.outputURL = project.masterURL();
        c->performStartRecording(config);
        ASSERT_EQ(ActiveRecordingMarkerStore::unfinishedRecordings().size(), 1u);
        test.stop(*c);
        EXPECT_EQ(c->sessionState(), State::idle);
        EXPECT_FALSE(std::filesystem::exists(project.directory));
        EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
        EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    }
}

TEST_F(CoordinatorLifecycleTest, FinishTimeOutThrowsAndTheLateCompletionSettles) {
    autoComplete = false;
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    auto stop = std::async(std::launch::async, [&] { return c->performStopRecording(); });
    // The stop arms its time-out (60 s for a small file) and waits; fire it.
    while (!scheduler.longest() || *scheduler.longest() < 60s) std::this_thread::yield();
    EXPECT_NEAR(std::chrono::duration<double>(*scheduler.longest()).count(), 60.0, 1e-6);
    scheduler.fire(60s);
    EXPECT_EQ(recordingErrorOf([&] { stop.get(); }), Code::finalizationTimeout);
    EXPECT_EQ(c->sessionState(), State::finalizing);
    EXPECT_EQ(recordingErrorOf([&] { c->performStopRecording(); }), Code::notRecording);

    lastWriter->completeNow(AssetWriterStatus::completed);
    EXPECT_EQ(c->sessionState(), State::idle);
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "finalizedAfterTimeout"), 1);
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
}

TEST(CoordinatorFinishTimeout, GrowsWithTheFileAndIsClamped) {
    struct Case {
        std::optional<uint64_t> bytes;
        double seconds;
    };
    for (auto [bytes, seconds] : std::vector<Case>{{std::nullopt, 60},
                                                   {0, 60},
                                                   {1'000'000'000, 90},
                                                   {3'000'000'000, 150},
                                                   {28'000'000'000, 900},
                                                   {100'000'000'000, 900}}) {
        EXPECT_DOUBLE_EQ(RecordingSalvagePolicy::finishWritingTimeout(bytes), seconds);
    }
}

TEST(CoordinatorFinalizeGate, ExactlyOneSideEndsTheWait) {
    auto timeout = std::make_exception_ptr(RecordingError(RecordingErrorCode::finalizationTimeout));
    // Completion first: its value, and a later fire does nothing.
    FinalizeResumeOnceGate::Fire fire;
    int timeouts = 0;
    int value = FinalizeResumeOnceGate::awaitCompletion<int>(
        timeout, [&](auto f) { fire = f; }, [&] { ++timeouts; },
        [](auto done) {
            done();
            done();
        },
        [](bool late) { return late ? -1 : 7; });
    EXPECT_EQ(value, 7);
    fire();
    EXPECT_EQ(timeouts, 0);

    // Time-out first: the error, then the completion runs once, told it is late.
    FinalizeResumeOnceGate::Done done;
    std::vector<bool> completions;
    EXPECT_THROW(FinalizeResumeOnceGate::awaitCompletion<int>(
                     timeout, [](auto f) { f(); }, [&] { ++timeouts; }, [&](auto d) { done = d; },
                     [&](bool late) {
                         completions.push_back(late);
                         return 1;
                     }),
                 RecordingError);
    EXPECT_EQ(timeouts, 1);
    done();
    done();
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(CoordinatorLifecycleTest, AStopEndsTheWritersSessionAtTheStopTime) {
    struct Case {
        const char* name;
        std::function<void(RecordingCoordinator&)> stop;
    };
    std::vector<Case> cases = {
        {"stop", [](RecordingCoordinator& c) { c.performStopRecording(); }},
        {"graceful stop", [](RecordingCoordinator& c) { c.performStopRecordingGracefully(); }},
    };
    int index = 0;
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeCoordinator();
        c->performStartRecording(configuration("ends" + std::to_string(index++) + ".mp4"));
        deliverScreenFrame();
        c->drainWriterQueue();
        clock->advance(3s);
        c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
        // Whatever the sources or the mixer deliver later is timed after the session's end.
        onSleep = [this](std::chrono::nanoseconds) { clock->advance(100ms); };
        test.stop(*c);
        onSleep = nullptr;
        std::lock_guard guard(lastWriter->lock);
        ASSERT_TRUE(lastWriter->sessionEnd);
        EXPECT_NEAR(lastWriter->sessionEnd->seconds(), 3.0, 1e-6);
    }
}

}  // namespace
}  // namespace doziv::test
