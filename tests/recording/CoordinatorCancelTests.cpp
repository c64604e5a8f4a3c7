// Cancel on the fake platform: what is removed, what is settled, and what is left alone.
#include "CoordinatorFakes.h"

#include "Utilities/Storage/RecordingProjectStorage.h"

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using namespace std::chrono_literals;

class CoordinatorCancelTest : public CoordinatorFixture {};

TEST_F(CoordinatorCancelTest, CancelWhileIdleChangesNothing) {
    auto c = makeCoordinator();
    auto linesBefore = logLines.size();
    c->performCancelRecording();
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_TRUE(eventNames().empty());
    EXPECT_EQ(logLines.size(), linesBefore);
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
}

TEST_F(CoordinatorCancelTest, CancelWhilePausedRemovesThePlainTakeAndItsZoomSidecar) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    auto sidecar = base / RecordingProjectStorage::zoomSidecarName(config.outputURL.filename().string());
    std::ofstream(sidecar) << "{}";
    c->performPauseRecording();
    c->performCancelRecording();

    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(lastWriter->status(), AssetWriterStatus::cancelled);
    EXPECT_FALSE(std::filesystem::exists(config.outputURL));
    EXPECT_FALSE(std::filesystem::exists(sidecar));
    EXPECT_FALSE(c->status().isRecording);
    EXPECT_FALSE(c->hasFinalizableWriter());
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    EXPECT_FALSE(c->isLifecycleOperationInProgress());
    EXPECT_TRUE(
        logged("[Coordinator] ✅ State machine reset to .idle after cancel - ready for new recording"));
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "stopped"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "finalized"), 0);
}

TEST_F(CoordinatorCancelTest, QueuedFramesAreDroppedAndCounted) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    for (int i = 0; i < 12; ++i)
        c->pipeline().holdPendingFrameForTesting(
            {VideoFrame::make(PixelFormat::BGRA, 8, 8), MediaTime(i, 30)});
    c->performCancelRecording();
    EXPECT_TRUE(logged("[Coordinator] ✅ Cleared 12 pending frames on cancel"));
}

TEST_F(CoordinatorCancelTest, AManagedTakeIsSettledNotLeftForRecovery) {
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    auto c = makeCoordinator();
    auto config = configuration();
    config.outputURL = project.masterURL();
    c->performStartRecording(config);
    ASSERT_EQ(ActiveRecordingMarkerStore::unfinishedRecordings().size(), 1u);
    c->performCancelRecording();
    EXPECT_FALSE(std::filesystem::exists(project.directory));
    EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    EXPECT_EQ(c->sessionState(), State::idle);
}

TEST_F(CoordinatorCancelTest, AMissingFileIsLoggedAndTheCancelGoesOn) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    std::filesystem::remove(config.outputURL);
    c->performCancelRecording();
    EXPECT_TRUE(logged("[Coordinator] ℹ️ Could not delete partial file (may not exist): "));
    EXPECT_EQ(c->sessionState(), State::idle);
}

TEST_F(CoordinatorCancelTest, CancelWaitsItsTurnBehindAnotherOperation) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    auto other = c->beginLifecycleOperation("stale: ");
    c->performCancelRecording();
    // Nothing is torn down under the running operation.
    EXPECT_EQ(c->sessionState(), State::recording);
    EXPECT_TRUE(c->hasFinalizableWriter());
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
    EXPECT_TRUE(logged("cancelRecording ignored: another lifecycle operation is in progress"));
    EXPECT_TRUE(c->isLifecycleOperationInProgress());
    c->endLifecycleOperation(*other);

    c->performCancelRecording();
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(std::filesystem::exists(config.outputURL));
}

TEST_F(CoordinatorCancelTest, AWriterWhoseOutputMovedIsNotCancelled) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    // The output's folder now belongs to a managed project the session knows nothing of.
    auto writer = lastWriter;
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    auto moved = std::make_shared<FakeWriter>(project.masterURL());
    moved->status_ = AssetWriterStatus::writing;
    c->cancelWriterIfStorageIsOwned(moved);
    EXPECT_EQ(moved->status(), AssetWriterStatus::writing);
    EXPECT_TRUE(
        logged("[Coordinator] Writer cancellation skipped because recording storage moved or changed"));
    c->cancelWriterIfStorageIsOwned(writer);
    EXPECT_EQ(writer->status(), AssetWriterStatus::cancelled);
}

}  // namespace
}  // namespace doziv::test
