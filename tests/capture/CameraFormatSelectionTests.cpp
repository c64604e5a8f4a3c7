#include "Camera/CameraFormatSelector.h"
#include "Camera/CenterStageFormatPolicy.h"
#include "Camera/CenterStageSupport.h"
#include "Protocols/CameraCaptureService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace doziv;

namespace {

CameraFormatCandidate candidate(int w, int h, double lo, double hi, int formatIndex = 0) {
    CameraFormatCandidate c;
    c.formatIndex = formatIndex;
    c.width = w;
    c.height = h;
    c.minFrameRate = lo;
    c.maxFrameRate = hi;
    return c;
}

CameraFormatCandidate centerStage(int w, int h, double lo, double hi,
                                  std::optional<double> csLo = std::nullopt,
                                  std::optional<double> csHi = std::nullopt) {
    auto c = candidate(w, h, lo, hi);
    c.supportsCenterStage = true;
    c.centerStageMinFrameRate = csLo;
    c.centerStageMaxFrameRate = csHi;
    return c;
}

struct SelectCase {
    const char* name;
    std::vector<CameraFormatCandidate> candidates;
    int width, height;
    double rate;
    std::optional<CameraFormatSelector::Choice> expected;
};

TEST(CameraFormatSelectorTest, Table) {
    const SelectCase cases[] = {
        {"empty", {}, 1920, 1080, 30, std::nullopt},
        {"single is chosen whatever its size",
         {candidate(320, 240, 1, 15)},
         1920,
         1080,
         30,
         CameraFormatSelector::Choice{0, 15}},
        {"worked example",
         {candidate(1280, 720, 1, 30), candidate(1920, 1080, 1, 60), candidate(1920, 1080, 1, 30),
          candidate(3840, 2160, 1, 30)},
         1920,
         1080,
         30,
         CameraFormatSelector::Choice{2, 30}},
        {"rate beats size",
         {candidate(3840, 2160, 60, 60), candidate(320, 240, 1, 30)},
         1920,
         1080,
         30,
         CameraFormatSelector::Choice{1, 30}},
        {"distance within 0.0001 snaps to zero, then size decides",
         {candidate(1920, 1080, 30.00005, 60), candidate(1280, 720, 1, 30)},
         1280,
         720,
         30,
         CameraFormatSelector::Choice{1, 30}},
        {"identical: first stays",
         {candidate(1280, 720, 1, 30, 4), candidate(1280, 720, 1, 30, 5)},
         1280,
         720,
         30,
         CameraFormatSelector::Choice{0, 30}},
        {"smallest excess wins",
         {candidate(1920, 1080, 1, 30), candidate(1280, 960, 1, 30)},
         1280,
         720,
         30,
         CameraFormatSelector::Choice{1, 30}},
        {"largest of the too-small wins",
         {candidate(640, 480, 1, 30), candidate(1024, 576, 1, 30)},
         1280,
         720,
         30,
         CameraFormatSelector::Choice{1, 30}},
        {"wider but not taller does not meet",
         {candidate(2560, 700, 1, 30), candidate(1280, 720, 1, 30)},
         1280,
         720,
         30,
         CameraFormatSelector::Choice{1, 30}},
        {"lower max rate breaks the tie",
         {candidate(1280, 720, 1, 60), candidate(1280, 720, 1, 30)},
         1280,
         720,
         30,
         CameraFormatSelector::Choice{1, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraFormatSelector::select(c.candidates, c.width, c.height, c.rate), c.expected)
            << c.name;
    }
    auto far = CameraFormatSelector::select({candidate(320, 240, 60, 60)}, 1280, 720, 30);
    EXPECT_EQ(far->clampedFrameRate, 60);
}

TEST(CameraFrameDurationPolicyTest, RoundsUpOnTheTimescaleAndRespectsBounds) {
    struct Case {
        double rate;
        std::optional<MediaTime> expected;
    } cases[] = {
        {30, MediaTime(20000, 600000)},
        {29.97, MediaTime(20021, 600000)},
        {60, MediaTime(10000, 600000)},
        {0.5, MediaTime(1200000, 600000)},
        {0, std::nullopt},
        {-30, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
        {1e-300, std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = CameraFrameDurationPolicy::duration(c.rate);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.rate;
        if (result) {
            EXPECT_EQ(result->value, c.expected->value) << c.rate;
            EXPECT_EQ(result->timescale, 600000);
        }
    }
    auto minimum = MediaTime(1, 24);
    auto viaMin = CameraFrameDurationPolicy::duration(30, minimum);
    EXPECT_EQ(viaMin->value, 1);
    EXPECT_EQ(viaMin->timescale, 24);
    auto crossed = CameraFrameDurationPolicy::duration(30, minimum, MediaTime(1, 60));
    EXPECT_EQ(crossed->timescale, 60);
}

TEST(CameraCaptureContractTest, DefaultsTargetsAndErrorTexts) {
    auto config = CameraCaptureConfiguration::defaultConfiguration();
    EXPECT_FALSE(config.cameraId);
    EXPECT_EQ(config.width, 1280);
    EXPECT_EQ(config.height, 720);
    EXPECT_EQ(config.frameRate, 30);
    EXPECT_EQ(config.pixelFormat, 0x42475241u);
    EXPECT_EQ(CameraCaptureTargetPolicy::screenCamTarget(true),
              (CameraCaptureTargetPolicy::Target{1920, 1080, 30}));
    EXPECT_EQ(CameraCaptureTargetPolicy::screenCamTarget(false),
              (CameraCaptureTargetPolicy::Target{1280, 720, 30}));
    EXPECT_EQ(CameraCaptureTargetPolicy::cameraOnlyTarget(640, 480, 24),
              (CameraCaptureTargetPolicy::Target{640, 480, 24}));

    struct Case {
        CameraCaptureError error;
        const char* text;
    } cases[] = {
        {CameraCaptureError::deviceNotFound("usb-cam-1"), "Camera device not found: usb-cam-1"},
        {CameraCaptureError(CameraCaptureErrorCode::invalidDeviceType),
         "Device is not a video capture device"},
        {CameraCaptureError(CameraCaptureErrorCode::noDeviceSelected), "No camera device selected"},
        {CameraCaptureError(CameraCaptureErrorCode::cannotAddInput),
         "Cannot add camera input to capture session"},
        {CameraCaptureError(CameraCaptureErrorCode::cannotAddOutput),
         "Cannot add video output to capture session"},
        {CameraCaptureError(CameraCaptureErrorCode::configurationFailed), "Camera configuration failed"},
        {CameraCaptureError(CameraCaptureErrorCode::configurationLockedDuringCapture),
         "Camera format and device cannot change during capture"},
        {CameraCaptureError(CameraCaptureErrorCode::permissionDenied), "Camera access permission denied"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
}

TEST(CenterStageFormatPolicyTest, BudgetAndLastResort) {
    std::vector<CameraFormatCandidate> list = {centerStage(1920, 1080, 1, 30), centerStage(3840, 2160, 1, 30),
                                               candidate(640, 480, 1, 30)};
    EXPECT_TRUE(CenterStageFormatPolicy::candidatesForSelection(list, 921600, true, false).empty());
    auto lastResort = CenterStageFormatPolicy::candidatesForSelection(list, 921600, true, true);
    ASSERT_EQ(lastResort.size(), 1u);
    EXPECT_EQ(lastResort[0].width, 1920);
    EXPECT_TRUE(CenterStageFormatPolicy::candidatesForSelection(list, 921600, false, true).empty());
    EXPECT_EQ(CenterStageFormatPolicy::candidatesForSelection(list, true).size(), 1u);
    EXPECT_EQ(CenterStageFormatPolicy::lastResortMaxArea(false), 0);

    auto narrowed = CenterStageFormatPolicy::candidatesForSelection({centerStage(1280, 720, 1, 60, 10, 30)},
                                                                    921600, false, false);
    ASSERT_EQ(narrowed.size(), 1u);
    EXPECT_EQ(narrowed[0].minFrameRate, 10);
    EXPECT_EQ(narrowed[0].maxFrameRate, 30);
    EXPECT_TRUE(CenterStageFormatPolicy::candidatesForSelection({centerStage(1280, 720, 1, 30, 60, 60)},
                                                                921600, false, false)
                    .empty());
    auto unbounded = CenterStageFormatPolicy::candidatesForSelection({centerStage(1280, 720, 1, 30)}, 921600,
                                                                     false, false);
    EXPECT_EQ(unbounded.at(0).maxFrameRate, 30);

    EXPECT_EQ(CenterStageFormatPolicy::clampFrameRate(60, 10, 30), 30);
    EXPECT_EQ(CenterStageFormatPolicy::clampFrameRate(5, 10, 30), 10);
    EXPECT_EQ(CenterStageFormatPolicy::clampFrameRate(20, 30, 10), 30);  // crossed bounds: the minimum wins
}

TEST(CameraEffectsDecisionTest, Table) {
    using D = CenterStageApplyDecision;
    EXPECT_EQ(D::decide(false, true, true), D::noOp());
    EXPECT_EQ(D::decide(false, false, false), D::noOp());
    EXPECT_EQ(D::decide(true, false, true), D::noOp());
    EXPECT_EQ(D::decide(true, false, false), D::setEnabled(false));
    EXPECT_EQ(D::decide(true, true, true), D::setEnabled(true));

    EXPECT_TRUE(GeometricDistortionCorrectionDecision::targetEnabled(true, std::nullopt));
    EXPECT_TRUE(GeometricDistortionCorrectionDecision::targetEnabled(true, false));
    EXPECT_FALSE(GeometricDistortionCorrectionDecision::targetEnabled(false, std::nullopt));
    EXPECT_TRUE(GeometricDistortionCorrectionDecision::targetEnabled(false, true));

    std::unordered_set<std::string> available = {"hearts"};
    EXPECT_FALSE(CameraReactionEffectGuard::shouldPerform(false, available, std::string("hearts")));
    EXPECT_TRUE(CameraReactionEffectGuard::shouldPerform(true, available, std::string("hearts")));
    EXPECT_FALSE(CameraReactionEffectGuard::shouldPerform(true, available, std::string("balloons")));

    auto studio = centerStage(1280, 720, 1, 30);
    studio.supportsStudioLight = true;
    EXPECT_EQ(CameraVideoEffectsAvailability::from({studio}, true, true, false),
              (CameraVideoEffectsAvailability{true, true, false}));
    EXPECT_FALSE(CenterStageFormatPolicy::isFormatChangeAllowed(true));
}

CameraFrameRateRange range(double lo, double hi) {
    return {lo, hi, MediaTime(static_cast<int64_t>(600000 / hi), 600000),
            MediaTime(static_cast<int64_t>(600000 / lo), 600000)};
}

CameraDeviceInfo capableDevice() {
    CameraDeviceInfo device;
    device.uniqueID = "fake";
    device.supportsCameraEffects = true;
    CameraDeviceFormat small{1280, 720, 0, {range(1, 15), range(1, 30)}, true, range(10, 30), true};
    CameraDeviceFormat large{3840, 2160, 0, {range(1, 30)}, true, std::nullopt, false};
    device.formats = {small, large};
    return device;
}

TEST(CenterStageSupportTest, CandidatesAndFrameDurationFromDeviceFormats) {
    auto device = capableDevice();
    auto candidates = CenterStageSupport::formatCandidates(device);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[1].formatIndex, 0);
    EXPECT_EQ(candidates[1].maxFrameRate, 30);
    EXPECT_EQ(candidates[1].centerStageMinFrameRate, 10);
    EXPECT_TRUE(candidates[1].supportsStudioLight);
    EXPECT_EQ(candidates[2].formatIndex, 1);
    EXPECT_FALSE(candidates[2].centerStageMaxFrameRate);

    // 30 is outside the first range (1–15), so the second one bounds it.
    EXPECT_EQ(CenterStageSupport::frameDuration(30, device.formats[0]), MediaTime(20000, 600000));
    EXPECT_FALSE(CenterStageSupport::frameDuration(31, device.formats[0]));

    // Without platform effects (every Linux camera) nothing supports Center Stage.
    device.supportsCameraEffects = false;
    EXPECT_FALSE(CenterStageSupport::isSupported(device));
    EXPECT_FALSE(CenterStageSupport::formatCandidates(device)[0].supportsCenterStage);
    EXPECT_FALSE(CenterStageSupport::apply(device, true, false, std::nullopt));
}

TEST(CenterStageSupportTest, ApplySwitchesTheProcessWideState) {
    auto device = capableDevice();
    CenterStageSupport::setControlState({false, true});
    EXPECT_TRUE(CenterStageSupport::apply(device, false, true, std::nullopt));
    EXPECT_TRUE(CenterStageSupport::controlState().cooperative);
    EXPECT_FALSE(CenterStageSupport::controlState().enabled);
    EXPECT_FALSE(CenterStageSupport::apply(device, false, true, std::nullopt));
    // 3840×2160 alone would not fit 640×480, and the 720p one does not either: switching on is refused.
    EXPECT_FALSE(CenterStageSupport::apply(device, true, true, int64_t{640 * 480}));
    EXPECT_FALSE(CenterStageSupport::controlState().enabled);
    EXPECT_TRUE(CenterStageSupport::apply(device, true, false, int64_t{640 * 480}));
    EXPECT_TRUE(CenterStageSupport::controlState().enabled);
    device.activeFormatIndex = 1;
    EXPECT_TRUE(CenterStageSupport::activeFormatSupportsCenterStage(device));
    CenterStageSupport::setControlState({});
}

}  // namespace
