// Real recordings of the private display with the sine microphone and the sink monitor.
#include "CoordinatorFakes.h"

#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <cstdlib>
#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

class CoordinatorDesktopTest : public CoordinatorFixture {
public:
    // The real platform, with a private marker folder and defaults.
    std::shared_ptr<RecordingCoordinator> makeRealCoordinator() {
        RecordingCoordinator::Environment env;
        env.defaults = defaults;
        coordinator = RecordingCoordinator::make(env);
        return coordinator;
    }

    RecordingConfiguration realConfiguration(const std::filesystem::path& output) {
        auto c = RecordingConfiguration::commandDefaults(output, CaptureMode::screen);
        c.videoWidth = 1280;
        c.videoHeight = 720;
        c.frameRate = 30;
        c.videoBitRate = 6'000'000;
        c.audioBitRate = 128'000;
        c.audioSampleRate = 48000;
        c.audioChannels = 2;
        c.captureScreen = true;
        c.captureMicrophone = true;
        c.captureSystemAudio = true;
        return c;
    }
};

TEST_F(CoordinatorDesktopTest, RecordsFiveSecondsIntoAManagedProject) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    auto c = makeRealCoordinator();
    auto config = realConfiguration(project.masterURL());
    c->performStartRecording(config);
    ASSERT_EQ(c->sessionState(), RecordingSessionState::recording);
    std::this_thread::sleep_for(5s);
    auto url = c->performStopRecording();
    EXPECT_EQ(url, project.masterURL());
    EXPECT_EQ(c->sessionState(), RecordingSessionState::idle);

    auto manifest = runCommand("cat '" + project.manifestURL().string() + "'");
    EXPECT_NE(manifest.find("\"state\":\"ready\""), std::string::npos) << manifest;
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());

    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + url.string() + "'");
    EXPECT_NE(streams.find("h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac"), std::string::npos) << streams;
    auto duration = std::strtod(
        runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + url.string() + "'")
            .c_str(),
        nullptr);
    EXPECT_NEAR(duration, 5.0, 0.3);
}

TEST_F(CoordinatorDesktopTest, FailedStartsEndIdleWithTheReservationRemoved) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    // A dead display: the screen stream cannot start.
    {
        std::string saved = std::getenv("DISPLAY");
        ::setenv("DISPLAY", ":987", 1);
        auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
        auto c = makeRealCoordinator();
        auto config = realConfiguration(project.masterURL());
        config.captureMicrophone = false;
        config.captureSystemAudio = false;
        EXPECT_ANY_THROW(c->performStartRecording(config));
        ::setenv("DISPLAY", saved.c_str(), 1);
        EXPECT_EQ(c->sessionState(), RecordingSessionState::idle);
        EXPECT_FALSE(std::filesystem::exists(project.directory)) << "the empty reservation is removed";
        EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
    }
    // An occupied output: refused before anything starts.
    {
        auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
        std::ofstream(project.masterURL()) << "occupied";
        auto c = makeRealCoordinator();
        EXPECT_THROW(c->performStartRecording(realConfiguration(project.masterURL())),
                     RecordingProjectStorage::StorageError);
        EXPECT_EQ(c->sessionState(), RecordingSessionState::idle);
        EXPECT_TRUE(RecordingProjectOperations::busyOperations(project.masterURL()).empty());
    }
}

}  // namespace
}  // namespace doziv::test
