#include "Composition/ZoomCameraLayerPlan.h"
#include "Video/AssetReader.h"
#include "support/CommandOutput.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using Facts = ZoomCameraLayerPlan::CameraFileFacts;

ZoomRenderBuildPolicy policyWith(std::initializer_list<ZoomRenderBuildPolicy::Switch> on) {
    std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
    for (auto which : on) switches[which] = true;
    return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
}

ZoomCameraLayer placedLayer(double masterSessionStart) {
    ZoomCameraLayer layer;
    layer.cameraURL = "/nonexistent/camera.mp4";
    layer.masterSessionStartSeconds = masterSessionStart;
    layer.timeline.events = {ZoomCameraEvent::geometry(0, Rect(10, 10, 100, 100))};
    return layer;
}

ZoomCameraLayerPlan::CameraFileProbe probeAnswering(Facts facts) {
    return [facts](const std::filesystem::path&) { return facts; };
}

TEST(CameraLayerPlan, InsertsTheCameraFromTheAnchorForAtMostTheMaster) {
    const auto none = policyWith({});
    struct Case {
        const char* name;
        double start;
        double cameraSeconds;
        double masterSeconds;
        double anchor, inserted;
    } cases[] = {
        {"camera shorter than what is left of the master", 2, 20, 30, 2, 18},
        {"camera longer than the master", 0, 40, 30, 0, 30},
        {"a negative start counts as zero", -0.4, 10, 5, 0, 5},
    };
    for (const auto& c : cases) {
        const auto outcome = ZoomCameraLayerPlan::make(
            placedLayer(c.start), MediaTime::fromSeconds(c.masterSeconds, 600), none,
            probeAnswering({true, MediaTime::fromSeconds(c.cameraSeconds, 600), std::nullopt}));
        ASSERT_TRUE(outcome.plan) << c.name;
        EXPECT_FALSE(outcome.fellBackToScreenOnly) << c.name;
        EXPECT_TRUE(outcome.plan->usesCameraTrack) << c.name;
        EXPECT_EQ(outcome.plan->anchor.seconds(), c.anchor) << c.name;
        EXPECT_EQ(outcome.plan->geometryTimeOffset, c.anchor) << c.name;
        EXPECT_EQ(outcome.plan->insertedLength.seconds(), c.inserted) << c.name;
        EXPECT_FALSE(outcome.plan->barProbeTime) << c.name;
    }
}

TEST(CameraLayerPlan, StillsOfTheLateFirstPictureAndOfTheBarProbe) {
    const auto outcome = ZoomCameraLayerPlan::make(
        placedLayer(0.5), MediaTime::fromSeconds(30, 600),
        policyWith({ZoomRenderBuildPolicy::cameraBarCropEnabled}),
        probeAnswering({true, MediaTime::fromSeconds(10.5, 600), MediaTime::fromSeconds(1.5, 600)}));
    ASSERT_TRUE(outcome.plan);
    EXPECT_EQ(outcome.plan->cameraHeadStillTime, MediaTime::fromSeconds(1.5, 600));
    EXPECT_EQ(outcome.plan->barProbeTime, MediaTime::fromSeconds(5.5, 600));
}

TEST(CameraLayerPlan, WithoutPlacementsTheFileIsNotOpened) {
    ZoomCameraLayer layer = placedLayer(1);
    layer.timeline.events = {ZoomCameraEvent::hidden(0)};
    bool probed = false;
    const auto outcome = ZoomCameraLayerPlan::make(layer, MediaTime::fromSeconds(30, 600), policyWith({}),
                                                   [&](const std::filesystem::path&) {
                                                       probed = true;
                                                       return Facts{};
                                                   });
    EXPECT_FALSE(probed);
    ASSERT_TRUE(outcome.plan);
    EXPECT_FALSE(outcome.plan->usesCameraTrack);
    EXPECT_FALSE(outcome.fellBackToScreenOnly);
}

TEST(CameraLayerPlan, AnUnusableCameraFallsBackToTheScreenAndSaysSo) {
    const auto none = policyWith({});
    const auto thrower = [](const std::filesystem::path&) -> Facts {
        throw AssetReaderError("No such file");
    };
    struct Case {
        const char* name;
        double start;
        double masterSeconds;
        ZoomCameraLayerPlan::CameraFileProbe probe;
    } cases[] = {
        {"missing sidecar", 0, 30, thrower},
        {"no video track", 0, 30, probeAnswering({false, MediaTime::fromSeconds(10, 600), std::nullopt})},
        {"camera ends before the master starts", 12.5, 30,
         probeAnswering({true, MediaTime::fromSeconds(10, 600), std::nullopt})},
        {"zero-length master", 0, 0, probeAnswering({true, MediaTime::fromSeconds(10, 600), std::nullopt})},
        {"unknown camera duration", 0, 30, probeAnswering({true, MediaTime::invalid(), std::nullopt})},
    };
    for (const auto& c : cases) {
        const auto outcome = ZoomCameraLayerPlan::make(
            placedLayer(c.start), MediaTime::fromSeconds(c.masterSeconds, 600), none, c.probe);
        EXPECT_FALSE(outcome.plan) << c.name;
        EXPECT_TRUE(outcome.fellBackToScreenOnly) << c.name;
        EXPECT_FALSE(outcome.reason.empty()) << c.name;
    }
}

TEST(CameraLayerPlan, ProbesARealSidecarAndReportsAMissingOne) {
    test::TemporaryFolder folder(std::filesystem::temp_directory_path(), "camera-plan-");
    const auto file = folder.path() / "take-camera.mp4";
    int status = 0;
    test::runCommand(
        "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=160x120:rate=30:duration=2 "
        "-c:v mpeg4 -pix_fmt yuv420p '" +
            file.string() + "'",
        &status);
    ASSERT_EQ(status, 0);
    auto layer = placedLayer(0.5);
    layer.cameraURL = file;
    const auto outcome =
        ZoomCameraLayerPlan::make(layer, MediaTime::fromSeconds(30, 600), policyWith({}), {});
    ASSERT_TRUE(outcome.plan);
    EXPECT_NEAR(outcome.plan->insertedLength.seconds(), 1.5, 0.05);

    layer.cameraURL = folder.path() / "gone-camera.mp4";
    const auto missing =
        ZoomCameraLayerPlan::make(layer, MediaTime::fromSeconds(30, 600), policyWith({}), {});
    EXPECT_TRUE(missing.fellBackToScreenOnly);
    EXPECT_NE(missing.reason.find("could not be opened"), std::string::npos);
}

}  // namespace
}  // namespace doziv
