// A real recording whose microphone goes away mid-take: a private sine source is selected, then its
// module is unloaded.
#include "CoordinatorResilienceFakes.h"

#include "Device/Linux/PulseContext.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <thread>

namespace doziv::test {
namespace {

using namespace std::chrono_literals;

class CoordinatorSourceLossDesktopTest : public ResilienceFixture {};

TEST_F(CoordinatorSourceLossDesktopTest, ALostMicrophoneDegradesTheTakeWhichStillEndsReady) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    auto context = PulseContext::shared();
    const std::string name = "doziv_loss_sine_" + std::to_string(::getpid());
    const auto module =
        context->loadModule("module-sine-source", "source_name=" + name + " rate=48000 frequency=660");

    RecordingCoordinator::Environment env;
    env.defaults = defaults;
    coordinator = RecordingCoordinator::make(env);
    auto c = coordinator;
    recordReports(*c);
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    auto config = RecordingConfiguration::commandDefaults(project.masterURL(), CaptureMode::screen);
    config.videoWidth = 1280;
    config.videoHeight = 720;
    config.frameRate = 30;
    config.videoBitRate = 6'000'000;
    config.captureScreen = true;
    config.captureMicrophone = true;
    config.captureSystemAudio = false;
    config.microphoneId = name;
    config.audioSampleRate = 48000;
    config.audioChannels = 2;
    c->performStartRecording(config);
    ASSERT_EQ(c->sessionState(), RecordingSessionState::recording);
    std::this_thread::sleep_for(1500ms);

    context->unloadModule(module);
    auto degraded = [&] {
        auto sources = c->status().degradedSources;
        return std::find(sources.begin(), sources.end(), "microphone") != sources.end();
    };
    for (int i = 0; i < 200 && !degraded(); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(degraded());
    EXPECT_TRUE(c->status().isDegraded);
    auto lost = eventsOf<RecordingSessionEvent::DeviceDisconnected>();
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(lost[0].type, "microphone");
    // The take goes on without its microphone.
    EXPECT_EQ(c->sessionState(), RecordingSessionState::recording);
    std::this_thread::sleep_for(1s);

    auto url = c->performStopRecording();
    EXPECT_EQ(url, project.masterURL());
    EXPECT_EQ(c->sessionState(), RecordingSessionState::idle);
    auto manifest = runCommand("cat '" + project.manifestURL().string() + "'");
    EXPECT_NE(manifest.find("\"state\":\"ready\""), std::string::npos) << manifest;
    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + url.string() + "'");
    EXPECT_NE(streams.find("h264"), std::string::npos) << streams;
}

}  // namespace
}  // namespace doziv::test
