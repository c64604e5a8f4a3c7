// Source loss and recovery on the fake platform: degraded status, events, error callbacks and the
// capture-failure stop request.
#include "CoordinatorResilienceFakes.h"

namespace doziv::test {
namespace {

using State = RecordingSessionState;

class CoordinatorSourceLossTest : public ResilienceFixture {};

struct LossCase {
    std::string name;
    std::function<void(RecordingCoordinator&)> reports;
    std::vector<std::string> degradedSources;
    std::vector<std::string> errors;
};

TEST_F(CoordinatorSourceLossTest, DegradedSourcesFollowTheReports) {
    const std::vector<LossCase> cases = {
        {"camera lost twice, back once",
         [](RecordingCoordinator& c) {
             c.resilience().handleCameraDisconnected("cam-1");
             c.resilience().handleCameraDisconnected("cam-1");
             c.resilience().handleCameraReconnected("cam-1");
         },
         {},
         {"Camera disconnected: cam-1", "Camera disconnected: cam-1"}},
        {"camera back while the microphone is still lost",
         [](RecordingCoordinator& c) {
             c.resilience().handleMicrophoneDisconnected("mic-1");
             c.resilience().handleCameraDisconnected("cam-1");
             c.resilience().handleCameraReconnected("cam-1");
         },
         {"microphone"},
         {"Microphone disconnected: mic-1", "Camera disconnected: cam-1"}},
        {"a failed recovery keeps the source listed",
         [](RecordingCoordinator& c) {
             c.resilience().handleMicrophoneDisconnected("mic-1");
             c.resilience().handleMicrophoneRecoveryFailed("mic-1", 1);
         },
         {"microphone"},
         {"Microphone disconnected: mic-1", "Microphone recovery failed after 1 attempts"}},
        {"camera recovery failure",
         [](RecordingCoordinator& c) { c.resilience().handleCameraRecoveryFailed("cam-1", 3); },
         {},
         {"Camera recovery failed after 3 attempts"}},
        {"a reconfigured display is not degraded",
         [](RecordingCoordinator& c) { c.resilience().handleDisplayReconfigured("1"); },
         {},
         {"Display reconfigured: 1"}},
    };
    int take = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeWatchedCoordinator();
        c->performStartRecording(configuration("take-" + std::to_string(++take) + ".mp4"));
        test.reports(*c);
        auto status = c->status();
        EXPECT_EQ(status.degradedSources, test.degradedSources);
        EXPECT_EQ(status.isDegraded, !test.degradedSources.empty());
        EXPECT_EQ(status.errors, test.errors);
        // Neither the microphone nor the camera stops a screen recording.
        EXPECT_EQ(c->sessionState(), State::recording);
        EXPECT_EQ(count("captureFailureStopRequested"), 0);
        EXPECT_EQ(errorCount(), 0u);
        stopWithFrames();
        coordinator.reset();
        std::lock_guard guard(eventLock);
        events.clear();
        typed.clear();
    }
}

TEST_F(CoordinatorSourceLossTest, EventsCarryTheSourceWordTheIdAndTheAttempts) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    c->resilience().handleMicrophoneDisconnected("mic-1");
    c->resilience().handleMicrophoneReconnected("mic-1");
    c->resilience().handleCameraRecoveryFailed("cam-1", 2);
    c->resilience().handleDisplayReconfigured("7");
    auto lost = eventsOf<RecordingSessionEvent::DeviceDisconnected>();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].type, "microphone");
    EXPECT_EQ(lost[0].deviceId, "mic-1");
    auto back = eventsOf<RecordingSessionEvent::DeviceReconnected>();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, "microphone");
    auto failed = eventsOf<RecordingSessionEvent::DeviceRecoveryFailed>();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].type, "camera");
    EXPECT_EQ(failed[0].attempts, 2);
    auto reconfigured = eventsOf<RecordingSessionEvent::DisplayReconfigured>();
    ASSERT_EQ(reconfigured.size(), 1u);
    EXPECT_EQ(reconfigured[0].displayId, "7");
}

TEST_F(CoordinatorSourceLossTest, ALostDisplayStopsAScreenRecordingInOrder) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    std::vector<std::string> order;
    c->setOnSessionEvent([&](const RecordingSessionEvent& event) { order.emplace_back(event.name()); });
    c->setOnError([&](std::exception_ptr error) { order.push_back("onError:" + describeError(error)); });
    c->resilience().handleDisplayDisconnected("1");
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "deviceDisconnected");
    EXPECT_EQ(order[1].rfind("onError:", 0), 0u);
    EXPECT_EQ(order[2], "captureFailureStopRequested");
    EXPECT_EQ(c->status().degradedSources, std::vector<std::string>{"display"});
    // Once per session.
    c->resilience().handleDisplayDisconnected("1");
    EXPECT_EQ(std::count(order.begin(), order.end(), "captureFailureStopRequested"), 1);
}

TEST_F(CoordinatorSourceLossTest, CameraOnlyRecordingsHearOfTheCameraButNotOfTheDisplay) {
    auto c = makeWatchedCoordinator();
    auto config = configuration();
    config.mode = CaptureMode::camera;
    config.captureScreen = false;
    config.cameraId.reset();  // frames come from the host's shared camera session
    c->performStartRecording(config);
    c->resilience().handleDisplayDisconnected("1");
    EXPECT_EQ(count("deviceDisconnected"), 1);
    EXPECT_EQ(count("captureFailureStopRequested"), 0);
    EXPECT_EQ(errorCount(), 0u);
    EXPECT_EQ(c->status().degradedSources, std::vector<std::string>{"display"});

    c->resilience().handleCameraDisconnected("cam-1");
    c->resilience().handleCameraRecoveryFailed("cam-1", 3);
    EXPECT_EQ(errorCodes(), (std::vector<RecordingErrorCode>{RecordingErrorCode::deviceDisconnected,
                                                             RecordingErrorCode::deviceRecoveryFailed}));
    EXPECT_EQ(c->sessionState(), State::recording);
}

TEST_F(CoordinatorSourceLossTest, ReportsOutsideALiveSessionChangeNothing) {
    auto c = makeWatchedCoordinator();
    c->resilience().handleCameraDisconnected("cam-1");
    c->resilience().handleDisplayDisconnected("1");
    c->resilience().handleScreenRecoveryFailed(
        std::make_exception_ptr(ScreenCaptureError::streamNotStarted()));
    EXPECT_TRUE(c->status().errors.empty());
    EXPECT_TRUE(eventNames().empty());

    c->performStartRecording(configuration());
    c->forceSessionStateForTesting(State::stopping);
    c->resilience().handleMicrophoneDisconnected("mic-1");
    EXPECT_TRUE(c->status().degradedSources.empty());
    EXPECT_EQ(count("deviceDisconnected"), 0);
}

TEST_F(CoordinatorSourceLossTest, AnErrorIsRecordedInEveryState) {
    auto c = makeWatchedCoordinator();
    auto error = std::make_exception_ptr(CameraCaptureError::deviceNotFound("cam-9"));
    screen->onError(error);  // the coordinator listens to the screen source from construction
    EXPECT_EQ(c->status().errors.size(), 1u);
    EXPECT_EQ(errorCount(), 1u);
}

TEST_F(CoordinatorSourceLossTest, AFailedScreenRecoveryAsksForTheStop) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    c->resilience().handleScreenRecoveryFailed(
        std::make_exception_ptr(ScreenCaptureError::streamStartFailed("gone")));
    auto status = c->status();
    ASSERT_EQ(status.errors.size(), 1u);
    EXPECT_EQ(status.errors[0].rfind("Screen capture stopped: ", 0), 0u);
    auto stops = eventsOf<RecordingSessionEvent::CaptureFailureStopRequested>();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].reason, "stream_recovery_failed");
    EXPECT_EQ(errorCount(), 0u);
    EXPECT_TRUE(logged("[Coordinator] ❌ Screen stream recovery failed permanently: "));
}

TEST_F(CoordinatorSourceLossTest, ClearingExclusionStampsFallsBackToComposition) {
    auto c = makeWatchedCoordinator();
    int fallbacks = 0;
    c->setOnOverlayCompositionFallback([&] { ++fallbacks; });
    c->resilience().clearOverlayExclusionStamps();
    EXPECT_EQ(fallbacks, 1);
    EXPECT_TRUE(
        logged("[RecordingCoordinator] Cleared overlay/cursor exclusion stamps after recovery re-apply "
               "failure (bake-in fallback)"));
    EXPECT_FALSE(logged("Restored cursor capture"));
}

}  // namespace
}  // namespace doziv::test
