// Finishing before quit within the 930 s budget, and the capture-failure stop request.
#include "CoordinatorFakes.h"

#include <future>

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using Disposition = RecordingCoordinator::ShutdownDisposition;
using namespace std::chrono_literals;

class CoordinatorTerminationTest : public CoordinatorFixture {
public:
    // The termination loop holds the coordinator until it ends; wait for it before tearing down.
    // The fixture and the test each hold one reference.
    void waitForLoopToEnd() {
        while (coordinator.use_count() > 2) std::this_thread::yield();
    }
    int count(const std::string& name) {
        auto names = eventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(CoordinatorTerminationTest, IdleIsReadyWithoutAPause) {
    auto c = makeCoordinator();
    int pauses = 0;
    onSleep = [&](std::chrono::nanoseconds) { ++pauses; };
    EXPECT_TRUE(c->performFinalizeForApplicationTermination());
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(*scheduler.longest(), std::chrono::nanoseconds(930s));
    onSleep = nullptr;
    waitForLoopToEnd();
}

TEST_F(CoordinatorTerminationTest, ARecordingIsStoppedGracefullyThenReady) {
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    EXPECT_TRUE(c->performFinalizeForApplicationTermination());
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(count("finalized"), 1);
    EXPECT_TRUE(std::filesystem::exists(config.outputURL));
    waitForLoopToEnd();
}

TEST_F(CoordinatorTerminationTest, ABusyCoordinatorIsWaitedFor) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    auto other = c->beginLifecycleOperation("stale: ");
    std::atomic<int> waits{0};
    // The other operation ends after a few polls.
    onSleep = [&](std::chrono::nanoseconds delay) {
        if (delay == 100ms && ++waits == 3) c->endLifecycleOperation(*other);
    };
    EXPECT_TRUE(c->performFinalizeForApplicationTermination());
    EXPECT_GE(waits.load(), 3);
    EXPECT_EQ(count("finalized"), 1);
    onSleep = nullptr;
    waitForLoopToEnd();
}

TEST_F(CoordinatorTerminationTest, TheBudgetRunsOutWhileTheFinishHangs) {
    autoComplete = false;
    auto c = makeCoordinator();
    auto config = configuration();
    c->performStartRecording(config);
    c->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
    auto result =
        std::async(std::launch::async, [&] { return c->performFinalizeForApplicationTermination(); });
    // Both time-outs armed: the budget and the graceful stop's finish.
    while (true) {
        std::lock_guard guard(scheduler.lock);
        if (scheduler.items.size() == 2) break;
    }
    EXPECT_EQ(scheduler.fire(930s), 1);
    EXPECT_FALSE(result.get());
    EXPECT_EQ(c->sessionState(), State::finalizing);
    EXPECT_TRUE(ActiveRecordingMarkerStore::read()) << "kept for recovery at the next launch";

    // The loop goes on alone: the finish times out, then completes late, and the loop ends.
    EXPECT_EQ(scheduler.fire(60s), 1);
    while (!logged("Graceful finalization timed out")) std::this_thread::yield();
    lastWriter->completeNow(AssetWriterStatus::completed);
    waitForLoopToEnd();
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_EQ(count("finalizedAfterTimeout"), 1);
}

TEST_F(CoordinatorTerminationTest, DispositionFollowsFlagStateAndWriter) {
    auto c = makeCoordinator();
    EXPECT_EQ(c->shutdownDisposition(), Disposition::ready);
    c->performStartRecording(configuration());
    EXPECT_EQ(c->shutdownDisposition(), Disposition::stopGracefully);
    auto other = c->beginLifecycleOperation("stale: ");
    EXPECT_EQ(c->shutdownDisposition(), Disposition::wait);
    c->endLifecycleOperation(*other);
    c->forceSessionStateForTesting(State::stopping);
    EXPECT_EQ(c->shutdownDisposition(), Disposition::wait);
    c->forceSessionStateForTesting(State::completed);
    EXPECT_EQ(c->shutdownDisposition(), Disposition::stopGracefully) << "a writer is left";
}

TEST(CoordinatorWaitForShutdown, TheOperationOrTheTimeOut) {
    std::function<void()> fire;
    auto scheduleAfter = [&](std::chrono::nanoseconds, std::function<void()> work) {
        fire = std::move(work);
    };
    EXPECT_TRUE(RecordingCoordinator::waitForShutdown(
        1s, [] { return true; }, scheduleAfter));
    EXPECT_FALSE(RecordingCoordinator::waitForShutdown(
        1s, [] { return false; }, scheduleAfter));

    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> finished{false};
    auto armed = [&](std::chrono::nanoseconds, std::function<void()> work) { work(); };  // fires at once
    EXPECT_FALSE(RecordingCoordinator::waitForShutdown(
        1s,
        [released, &finished] {
            released.wait();
            finished = true;
            return true;
        },
        armed));
    EXPECT_FALSE(finished) << "the operation outlives the wait";
    release.set_value();
    while (!finished) std::this_thread::yield();
}

class CoordinatorCaptureFailureTest : public CoordinatorFixture {};

TEST_F(CoordinatorCaptureFailureTest, OneRequestPerSession) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration());
    c->requestCaptureFailureStop("display_disconnected");
    c->requestCaptureFailureStop("stream_recovery_failed");
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "captureFailureStopRequested"), 1);
    EXPECT_EQ(
        loggedCount(
            "[Coordinator] 🛟 Fatal screen-capture failure (display_disconnected) - requesting app-layer "
            "auto-stop to finalize the recording"),
        1);
    EXPECT_EQ(loggedCount("Fatal screen-capture failure"), 1);
}

TEST_F(CoordinatorCaptureFailureTest, NoRequestWhenDisabledOrNotLive) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorCaptureFailureTest&, RecordingCoordinator&)> arrange;
    };
    std::vector<Case> cases = {
        {"disabled", [](auto& t, auto&) { t.defaults->set("enableAutoFinalizeOnFailure", false); }},
        {"stopping", [](auto&, auto& c) { c.forceSessionStateForTesting(State::stopping); }},
        {"finalizing", [](auto&, auto& c) { c.forceSessionStateForTesting(State::finalizing); }},
        {"writer not writing", [](auto& t, auto&) { t.lastWriter->status_ = AssetWriterStatus::failed; }},
    };
    int index = 0;
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        defaults = UserDefaults::inMemory();
        {
            std::lock_guard guard(eventLock);
            events.clear();
        }
        auto c = makeCoordinator();
        c->performStartRecording(configuration("failure" + std::to_string(index++) + ".mp4"));
        test.arrange(*this, *c);
        c->requestCaptureFailureStop("stream_recovery_failed");
        auto names = eventNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "captureFailureStopRequested"), 0);
        EXPECT_FALSE(c->captureFailureStopRequested());
    }
    auto idle = makeCoordinator();
    idle->requestCaptureFailureStop("display_disconnected");
    EXPECT_FALSE(idle->captureFailureStopRequested());
}

}  // namespace
}  // namespace doziv::test
