// Writer failure: the error-state finalisation's outcomes on a virtual clock, the full error text, and
// a failed writer noticed between samples.
#include "CoordinatorResilienceFakes.h"

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using namespace std::chrono_literals;

class CoordinatorWriterFailureTest : public ResilienceFixture {
public:
    // The time-out is armed before the finish starts: wait for both, or a completion given in between
    // would find nothing to complete.
    void waitForFinishTimeout(FakeWriter& writer) {
        while (!scheduler.longest() || *scheduler.longest() < 60s || !writer.finishPending())
            std::this_thread::yield();
    }
};

TEST_F(CoordinatorWriterFailureTest, FullErrorTextNamesDomainCodeAndUnderlyingError) {
    EXPECT_EQ(ResilienceMonitors::formatFullError(nullptr), "No error available");
    EXPECT_EQ(ResilienceMonitors::formatFullError(
                  std::make_exception_ptr(RecordingCoordinator::EngineError("The writer stopped"))),
              "Description: The writer stopped | Domain: DozivRuvozodu | Code: -1");
    auto wrapped = RecordingError::writerFinishFailed(
        "disk full", std::make_exception_ptr(RecordingCoordinator::EngineError("disk full")));
    const std::string text = ResilienceMonitors::formatFullError(std::make_exception_ptr(wrapped));
    EXPECT_EQ(text.rfind("Description: " + wrapped.description() +
                             " | Domain: DozivRuvozodu.RecordingError | Code: " +
                             std::to_string(static_cast<int>(RecordingErrorCode::writerFinishFailed)),
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(" | Underlying Error: DozivRuvozodu code -1 - disk full"), std::string::npos) << text;
}

enum class Ending { completes, fails, timesOut, notAttempted, noFrames };

struct FinalizeCase {
    std::string name;
    Ending ending;
    bool returnsFile;
    std::vector<std::string> logLines;
};

TEST_F(CoordinatorWriterFailureTest, AnErroredStopFinalisesWhatTheWriterHolds) {
    const std::vector<FinalizeCase> cases = {
        {"finalized",
         Ending::completes,
         true,
         {"[Coordinator] ✅ Error-state finalize succeeded: take-1.mp4"}},
        {"failed",
         Ending::fails,
         false,
         {"[Coordinator] ⚠️ Error-state finalize failed (status: 3): unknown"}},
        {"timed out",
         Ending::timesOut,
         false,
         {"[Coordinator] ⚠️ Error-state finalize timed out after 60s - leaving the file in place",
          "[Coordinator] ℹ️ Error-state finalize completed after timeout (status: 2)"}},
        {"switched off",
         Ending::notAttempted,
         false,
         {"[Coordinator] ⚠️ errorStopFinalizeEnabled=false - skipping error-state finalize (fast-discard "
          "branch)"}},
        {"no frames", Ending::noFrames, false, {}},
    };
    int take = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        autoComplete = false;
        if (test.ending == Ending::notAttempted)
            defaults->set("errorStopFinalizeEnabled", false);
        else
            defaults->remove("errorStopFinalizeEnabled");
        auto c = makeWatchedCoordinator();
        auto config = configuration("take-" + std::to_string(++take) + ".mp4");
        c->performStartRecording(config);
        c->adjustStatusForTesting(
            [&](RecordingStatus& s) { s.videoFramesWritten = test.ending == Ending::noFrames ? 0 : 10; });
        c->forceSessionStateForTesting(State::error);
        auto writer = lastWriter;
        auto stop = std::async(std::launch::async, [&] { return c->performStopRecording(); });
        const bool reachesGate = test.ending != Ending::notAttempted && test.ending != Ending::noFrames;
        if (reachesGate) {
            waitForFinishTimeout(*writer);
            EXPECT_NEAR(std::chrono::duration<double>(*scheduler.longest()).count(), 60.0, 1e-9);
        }
        switch (test.ending) {
            case Ending::completes:
                writer->completeNow(AssetWriterStatus::completed);
                break;
            case Ending::fails:
                writer->completeNow(AssetWriterStatus::failed);
                break;
            case Ending::timesOut:
                scheduler.fire(60s);
                break;
            default:
                break;
        }
        std::optional<std::filesystem::path> result;
        auto code = recordingErrorOf([&] { result = stop.get(); });
        if (test.ending == Ending::timesOut) writer->completeNow(AssetWriterStatus::completed);  // late
        if (test.returnsFile) {
            EXPECT_EQ(result, config.outputURL);
            EXPECT_EQ(code, std::nullopt);
        } else {
            EXPECT_EQ(code, RecordingErrorCode::writerFinishFailed);
        }
        for (const auto& line : test.logLines) EXPECT_TRUE(logged(line)) << line;
        EXPECT_EQ(
            logged("[Coordinator] 🛟 Error-state stop with a still-writing writer - finalizing take-" +
                   std::to_string(take) + ".mp4 instead of discarding"),
            reachesGate);
        EXPECT_EQ(c->sessionState(), State::idle);
        coordinator.reset();
        std::lock_guard guard(scheduler.lock);
        scheduler.items.clear();
    }
}

TEST_F(CoordinatorWriterFailureTest, AWriterThatFailsWithoutSamplesIsNoticedByTheNextCheck) {
    struct Case {
        std::string name;
        std::function<void(RecordingCoordinator&, FakeMemoryMonitor&)> check;
    };
    const std::vector<Case> cases = {
        {"memory tick", [](RecordingCoordinator&, FakeMemoryMonitor& memory) { memory.fireTick(); }},
        {"low-space report",
         [](RecordingCoordinator& c, FakeMemoryMonitor&) {
             c.resilience().handleDiskSpaceWarning(RecordingCoordinator::DiskSpace::Level::warning,
                                                   3ULL << 30);
         }},
    };
    int take = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeWatchedCoordinator();
        c->performStartRecording(configuration("take-" + std::to_string(++take) + ".mp4"));
        lastWriter->status_ = AssetWriterStatus::failed;  // the disk filled: no sample has met it yet
        test.check(*c, *memory);
        EXPECT_EQ(c->sessionState(), State::error);
        EXPECT_EQ(eventsOf<RecordingSessionEvent::WriterFailureStopRequested>().size(), 1u);
        EXPECT_EQ(eventsOf<RecordingSessionEvent::Error>().size(), 1u);
        // Once: later checks find the session in error already.
        test.check(*c, *memory);
        EXPECT_EQ(eventsOf<RecordingSessionEvent::WriterFailureStopRequested>().size(), 1u);
        coordinator.reset();
        std::lock_guard guard(eventLock);
        events.clear();
        typed.clear();
    }
}

}  // namespace
}  // namespace doziv::test
