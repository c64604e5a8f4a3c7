// Cancelling a real take into a managed project removes the project.
#include "CoordinatorFakes.h"

#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

class CoordinatorCancelDesktopTest : public CoordinatorFixture {};

TEST_F(CoordinatorCancelDesktopTest, CancelRemovesTheProject) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    coordinator = RecordingCoordinator::make(env);
    auto config = RecordingConfiguration::commandDefaults(project.masterURL(), CaptureMode::screen);
    config.videoWidth = 1280;
    config.videoHeight = 720;
    config.frameRate = 30;
    config.captureScreen = true;
    config.captureMicrophone = true;
    config.captureSystemAudio = false;
    config.audioSampleRate = 48000;
    config.audioChannels = 2;
    coordinator->performStartRecording(config);
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(std::filesystem::exists(project.masterURL()));
    coordinator->performCancelRecording();

    EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::idle);
    EXPECT_FALSE(std::filesystem::exists(project.directory));
    EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
}

}  // namespace
}  // namespace doziv::test
