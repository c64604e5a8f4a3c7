// The graceful stop on the fake platform: its outcomes, and a finish that outlasts its time-out.
#include "CoordinatorFakes.h"

#include "Utilities/Storage/RecordingProjectStorage.h"

#include <future>

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using namespace std::chrono_literals;

class CoordinatorGracefulStopTest : public CoordinatorFixture {
public:
    void waitForFinishTimeout() {
        while (!scheduler.longest() || *scheduler.longest() < 60s) std::this_thread::yield();
    }
    int count(const std::string& name) {
        auto names = eventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::string manifestState(const RecordingProjectStorage::Project& project) {
        return std::string(rawValue(RecordingProjectStorage::load(project.directory).manifest.state));
    }
};

TEST_F(CoordinatorGracefulStopTest, FinishesTheMasterAndClearsTheDegradedStatus) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) {
        s.videoFramesWritten = 10;
        s.isDegraded = true;
        s.degradedSources = {"camera"};
    });
    EXPECT_EQ(c->performStopRecordingGracefully(), config.outputURL);
    EXPECT_EQ(c->sessionState(), State::idle);
    auto status = c->status();
    EXPECT_FALSE(status.isRecording);
    EXPECT_FALSE(status.isDegraded);
    EXPECT_TRUE(status.degradedSources.empty());
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
    auto names = eventNames();
    auto stopped = std::find(names.begin(), names.end(), "stopped");
    ASSERT_NE(stopped, names.end());
    EXPECT_NE(std::find(stopped, names.end(), "finalized"), names.end());
    EXPECT_TRUE(logged("[Coordinator] ✅ All inputs ready for finishWriting() (graceful stop) (waited 0ms)"));
}

TEST_F(CoordinatorGracefulStopTest, NothingToStopReturnsAtOnce) {
    auto c = makeCoordinator();
    EXPECT_FALSE(c->performStopRecordingGracefully());
    EXPECT_EQ(c->sessionState(), State::idle);

    c->performStartRecording(configuration());
    auto other = c->beginLifecycleOperation("stale: ");
    EXPECT_FALSE(c->performStopRecordingGracefully());
    EXPECT_EQ(c->sessionState(), State::recording);
    EXPECT_TRUE(c->isLifecycleOperationInProgress()) << "the other operation's flag stays set";
    c->endLifecycleOperation(*other);
}

TEST_F(CoordinatorGracefulStopTest, ATakeWithoutFramesIsAbandoned) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    EXPECT_FALSE(c->performStopRecordingGracefully());
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(lastWriter->status(), AssetWriterStatus::cancelled);
    EXPECT_FALSE(std::filesystem::exists(config.outputURL));
    EXPECT_EQ(count("stopped") + count("finalized"), 0);
    EXPECT_TRUE(logged(
        "[Coordinator] ❌ CRITICAL: 0 video frames written (graceful stop) - aborting finishWriting()"));
}

TEST_F(CoordinatorGracefulStopTest, AWriterThatFailedBeforeTheStopEndsIdle) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    lastWriter->status_ = AssetWriterStatus::failed;
    EXPECT_FALSE(c->performStopRecordingGracefully());
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(std::filesystem::exists(config.outputURL)) << "a tiny partial is deleted";
    EXPECT_FALSE(c->hasFinalizableWriter());
}

TEST_F(CoordinatorGracefulStopTest, NoWriterAfterTheDrainEndsIdleNotError) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    // The writer goes away while the stop pauses before the drain.
    onSleep = [&](std::chrono::nanoseconds delay) {
        if (delay != 200ms) return;
        auto tracks = c->pipeline().tracks();
        tracks.writer.reset();
        c->pipeline().installTracks(tracks);
    };
    EXPECT_FALSE(c->performStopRecordingGracefully());
    onSleep = nullptr;
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(c->shutdownDisposition(), RecordingCoordinator::ShutdownDisposition::ready);
}

TEST_F(CoordinatorGracefulStopTest, AnErroredSessionWithALiveWriterIsStillFinalised) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    c->forceSessionStateForTesting(State::error);
    EXPECT_EQ(c->performStopRecordingGracefully(), config.outputURL);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
    EXPECT_TRUE(logged("[Coordinator] ✅ Error-state graceful stop finalized a playable recording: take.mp4"));
}

TEST_F(CoordinatorGracefulStopTest, AFinishBeyondItsTimeOutKeepsTheManagedTakeForRecovery) {
    autoComplete = false;
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    auto c = makeCoordinator();
    auto config = configuration();
    config.outputURL = project.masterURL();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    auto stop = std::async(std::launch::async, [&] { return c->performStopRecordingGracefully(); });
    waitForFinishTimeout();
    EXPECT_NEAR(std::chrono::duration<double>(*scheduler.longest()).count(), 60.0, 1e-6);
    scheduler.fire(60s);
    EXPECT_FALSE(stop.get());
    EXPECT_TRUE(logged("[Coordinator] Graceful finalization timed out; recording kept for recovery"));
    // Everything stays for the late completion or the next launch.
    EXPECT_EQ(c->sessionState(), State::finalizing);
    EXPECT_TRUE(ActiveRecordingMarkerStore::read());
    EXPECT_EQ(ActiveRecordingMarkerStore::unfinishedRecordings().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
    EXPECT_EQ(manifestState(project), "recording");
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
    EXPECT_EQ(c->shutdownDisposition(), RecordingCoordinator::ShutdownDisposition::wait);

    // The writer gives up late: the take is marked for recovery, the file stays.
    lastWriter->completeNow(AssetWriterStatus::failed);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(manifestState(project), "recoveryRequired");
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
    EXPECT_EQ(count("finalized") + count("finalizedAfterTimeout"), 0);
}

TEST_F(CoordinatorGracefulStopTest, ALateCompletionAnnouncesOnlyTheLateFinalisation) {
    autoComplete = false;
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    auto stop = std::async(std::launch::async, [&] { return c->performStopRecordingGracefully(); });
    waitForFinishTimeout();
    scheduler.fire(60s);
    EXPECT_FALSE(stop.get());
    lastWriter->completeNow(AssetWriterStatus::completed);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(count("finalizedAfterTimeout"), 1);
    EXPECT_EQ(count("stopped"), 0);
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
}

TEST_F(CoordinatorGracefulStopTest, AnEmptyMasterIsMarkedForRecoveryAndLeftInPlace) {
    writerBytes = 0;
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    auto c = makeCoordinator();
    auto config = configuration();
    config.outputURL = project.masterURL();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    EXPECT_FALSE(c->performStopRecordingGracefully());
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(manifestState(project), "recoveryRequired");
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
    EXPECT_TRUE(
        logged("[Coordinator] ⚠️ Writer failed in finishWriting callback (graceful): Unknown error"));
}

}  // namespace
}  // namespace doziv::test
