#include "Models/RecordingConfiguration.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {

TEST(CaptureMode, ReadsOnlyTheExactRawTexts) {
    EXPECT_EQ(captureModeFromRawValue("screen"), CaptureMode::screen);
    EXPECT_EQ(captureModeFromRawValue("window"), CaptureMode::window);
    EXPECT_EQ(captureModeFromRawValue("region"), CaptureMode::region);
    EXPECT_EQ(captureModeFromRawValue("camera"), CaptureMode::camera);
    for (const char* text : {"Screen", "display", "", " screen"}) {
        EXPECT_EQ(captureModeFromRawValue(text), std::nullopt) << text;
    }
    EXPECT_EQ(rawValue(CaptureMode::region), "region");
}

TEST(CaptureRegion, ValidatesPositiveEvenSizesAndAnyOrigin) {
    struct Case {
        CaptureRegion region;
        bool valid;
    };
    const std::vector<Case> cases = {
        {{-10, -10, 100, 100}, true}, {{0, 0, 2, 2}, true},      {{0, 0, 0, 100}, false},
        {{0, 0, 100, -2}, false},     {{0, 0, 101, 100}, false}, {{0, 0, 100, 99}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.region.validate(), c.valid) << c.region.width << "x" << c.region.height;
    }
    EXPECT_EQ(CaptureRegion({3, -4, 10, 20}).cgRect(), Rect(3, -4, 10, 20));
}

TEST(CaptureRegion, JsonHasExactlyFourIntegerKeys) {
    CaptureRegion region{-10, 20, 640, 480};
    EXPECT_EQ(region.toJson(), Json::parse(R"({"x":-10,"y":20,"width":640,"height":480})"));
    EXPECT_EQ(CaptureRegion::fromJson(Json::parse(R"({"x":-10,"y":20,"width":640,"height":480,"z":1})")),
              region);
    EXPECT_THROW(CaptureRegion::fromJson(Json::parse(R"({"x":1,"y":2,"width":3})")), JsonError);
    EXPECT_THROW(CaptureRegion::fromJson(Json::parse(R"({"x":1,"y":2,"width":"3","height":4})")), JsonError);
    EXPECT_THROW(CaptureRegion::fromJson(Json::parse("[1,2,3,4]")), JsonError);
}

RecordingConfiguration screenConfiguration() {
    return RecordingConfiguration::commandDefaults("/tmp/out.mp4", CaptureMode::screen);
}

TEST(RecordingConfiguration, ValidationCollectsMessagesInOrder) {
    struct Case {
        const char* name;
        std::function<void(RecordingConfiguration&)> change;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"screen 1920x1080 with frame rate 0", [](auto& c) { c.frameRate = 0; }, {}},
        {"negative sizes are not checked",
         [](auto& c) {
             c.videoWidth = -2;
             c.videoHeight = -4;
         },
         {}},
        {"window without id, odd width and height",
         [](auto& c) {
             c.mode = CaptureMode::window;
             c.videoWidth = 1921;
             c.videoHeight = 1081;
         },
         {"Window capture mode requires windowId", "Video width must be even", "Video height must be even"}},
        {"window with id",
         [](auto& c) {
             c.mode = CaptureMode::window;
             c.windowId = 42;
         },
         {}},
        {"region absent",
         [](auto& c) { c.mode = CaptureMode::region; },
         {"Region capture mode requires region coordinates"}},
        {"region 101x100",
         [](auto& c) {
             c.mode = CaptureMode::region;
             c.region = CaptureRegion{0, 0, 101, 100};
         },
         {"Region dimensions must be positive and even"}},
        {"region with negative origin",
         [](auto& c) {
             c.mode = CaptureMode::region;
             c.region = CaptureRegion{-10, -10, 100, 100};
         },
         {}},
        {"camera without id",
         [](auto& c) { c.mode = CaptureMode::camera; },
         {"Camera mode requires cameraId"}},
        {"camera with empty id counts as present",
         [](auto& c) {
             c.mode = CaptureMode::camera;
             c.cameraId = "";
         },
         {}},
        {"odd height only", [](auto& c) { c.videoHeight = 1079; }, {"Video height must be even"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto configuration = screenConfiguration();
        c.change(configuration);
        auto result = configuration.validate();
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.valid, c.errors.empty());
    }
}

// Audio-only would be accepted, record for the whole session and then fail at stop with "no video
// frames"; it is refused before anything starts.
TEST(RecordingConfiguration, RefusesAudioOnlyUpFront) {
    const std::string audioOnly = "Audio-only recording is not supported: capture the screen or the camera";
    auto configuration = screenConfiguration();
    configuration.captureScreen = false;
    EXPECT_FALSE(configuration.recordsMasterVideo());
    EXPECT_EQ(configuration.validate().errors, std::vector<std::string>{audioOnly});

    // The camera outside camera mode goes to a sidecar, so it does not make a master video either.
    configuration.includeCamera = true;
    configuration.cameraId = "cam";
    EXPECT_EQ(configuration.validate().errors, std::vector<std::string>{audioOnly});

    // Camera mode records the camera into the master whatever captureScreen says.
    configuration.mode = CaptureMode::camera;
    EXPECT_TRUE(configuration.recordsMasterVideo());
    EXPECT_TRUE(configuration.validate().valid);

    // The refusal comes after the mode's own message and before the size checks.
    auto window = screenConfiguration();
    window.mode = CaptureMode::window;
    window.captureScreen = false;
    window.videoWidth = 3;
    EXPECT_EQ(window.validate().errors, (std::vector<std::string>{"Window capture mode requires windowId",
                                                                  audioOnly, "Video width must be even"}));
}

TEST(RecordingConfiguration, CommandDefaultsAreTheProtocolsValues) {
    auto c = RecordingConfiguration::commandDefaults("out/a.mp4", CaptureMode::window);
    EXPECT_EQ(c.outputURL, std::filesystem::path("out/a.mp4"));
    EXPECT_EQ(c.mode, CaptureMode::window);
    EXPECT_EQ(c.videoWidth, 1920);
    EXPECT_EQ(c.videoHeight, 1080);
    EXPECT_EQ(c.frameRate, 30);
    EXPECT_EQ(c.videoBitRate, 8'000'000);
    EXPECT_EQ(c.audioBitRate, 128'000);
    EXPECT_EQ(c.audioSampleRate, 48000.0);
    EXPECT_EQ(c.audioChannels, 2);
    EXPECT_TRUE(c.captureSystemAudio && c.captureMicrophone && c.captureScreen && c.showCursor);
    EXPECT_FALSE(c.includeCamera || c.enableMultiDisplay || c.studioMode || c.includeWatermark);
    EXPECT_TRUE(c.enableSegmentedRecording && c.enableDriftCorrection);
    EXPECT_EQ(c.fileType, "mp4");
    EXPECT_EQ(c.microphoneVolume, 1.0f);
    EXPECT_EQ(c.systemAudioVolume, 0.5f);
    EXPECT_FALSE(c.displayID || c.windowId || c.sourceRect || c.region || c.cameraId || c.microphoneId ||
                 c.multiDisplayIds || c.excludedWindowIDs || c.captureIntent || c.pipConfiguration);
}

}  // namespace
