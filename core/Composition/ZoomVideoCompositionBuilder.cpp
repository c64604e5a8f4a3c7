#include "Composition/ZoomVideoCompositionBuilder.h"

#include "Composition/ZoomCameraLayerComposition.h"
#include "Composition/ZoomCameraLayerPlan.h"
#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomHeadGapFill.h"
#include "Composition/ZoomMediaAsset.h"
#include "Composition/ZoomRenderTiming.h"
#include "Composition/ZoomSourceCrop.h"
#include "Composition/ZoomSourceCropRemap.h"
#include "Composition/ZoomSpeedRemap.h"
#include "Composition/ZoomTailHold.h"
#include "Composition/ZoomTransformOnlyComposition.h"
#include "Utilities/DozivSignposts.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

constexpr std::string_view category = "ZoomVideoCompositionBuilder";

const char* describe(ZoomVideoCompositionBuilder::BuildError::Kind kind) {
    using Kind = ZoomVideoCompositionBuilder::BuildError::Kind;
    switch (kind) {
        case Kind::noVideoTrack:
            return "Source has no video track";
        case Kind::compositionTrackFailed:
            return "Failed to create composition video track";
        case Kind::blurredBackdropUnavailable:
            return "Blurred backdrop composition unavailable";
        case Kind::nothingToDeliver:
            return "The cuts and speed-ups leave nothing of the recording to play";
    }
    return "";
}

bool flag(std::string_view key) {
    return UserDefaults::standard().isEnabledUnlessFalse(std::string(key));
}

Size renderSizeOf(const ZoomCaptureInfo& capture, const ZoomMediaAsset& asset) {
    if (capture.outputSize.width > 0 && capture.outputSize.height > 0) {
        return {static_cast<double>(capture.outputSize.width),
                static_cast<double>(capture.outputSize.height)};
    }
    const auto& facts = asset.videoFacts();
    if (!facts) return {};
    const bool quarterTurn = facts->rotationDegrees % 180 != 0;
    return quarterTurn ? Size{static_cast<double>(facts->height), static_cast<double>(facts->width)}
                       : Size{static_cast<double>(facts->width), static_cast<double>(facts->height)};
}

// The display rotation as the transform that stands the picture upright.
AffineTransform preferredTransformOf(const ZoomMediaAsset& asset) {
    const auto& facts = asset.videoFacts();
    if (!facts) return AffineTransform::identity();
    const auto w = static_cast<double>(facts->width);
    const auto h = static_cast<double>(facts->height);
    switch (facts->rotationDegrees) {
        case 90:
            return {0, 1, -1, 0, h, 0};
        case 180:
            return {-1, 0, 0, -1, w, h};
        case 270:
            return {0, -1, 1, 0, 0, w};
        default:
            return AffineTransform::identity();
    }
}

Size naturalSizeOf(const ZoomMediaAsset& asset) {
    const auto& facts = asset.videoFacts();
    return facts ? Size{static_cast<double>(facts->width), static_cast<double>(facts->height)} : Size{};
}

// Segment centres and path keyframes back in uncropped master pixels, for the editor's overlays.
std::vector<ZoomSegment> inSourceCoordinates(std::vector<ZoomSegment> segments, const Rect& crop) {
    for (auto& segment : segments) {
        segment.center.x += crop.origin.x;
        segment.center.y += crop.origin.y;
        if (segment.centerKeyframes) {
            for (auto& keyframe : *segment.centerKeyframes) {
                keyframe.x += crop.origin.x;
                keyframe.y += crop.origin.y;
            }
        }
    }
    return segments;
}

void insertMasterAudio(const ZoomMediaAsset& asset, ZoomComposition& composition, const MediaTime& duration) {
    for (const auto& track : asset.audioTracks()) {
        const MediaTime start = MediaTime::minimum(track.start, duration);
        composition.addTrack(ZoomCompositionTrack::MediaType::audio)
            .insert(asset.path(), track.streamIndex, start, duration - start, start);
    }
}

}  // namespace

ZoomVideoCompositionBuilder::BuildError::BuildError(Kind kind) : Error(describe(kind)), kind_(kind) {}

bool ZoomVideoCompositionBuilder::isUnifiedPaddingEnabled() {
    return flag(unifiedPaddingFlagKey);
}
bool ZoomVideoCompositionBuilder::isCanvasSceneCompilationEnabled() {
    return flag(canvasSceneCompilationFlagKey);
}
bool ZoomVideoCompositionBuilder::isOverlaysWithDesignEnabled(bool isDevelopmentBuild) {
    return isDevelopmentBuild || flag(overlaysWithDesignFlagKey);
}
bool ZoomVideoCompositionBuilder::isMaskOverlayComposeEnabled(bool isDevelopmentBuild) {
    return isDevelopmentBuild || flag(maskOverlayComposeFlagKey);
}

ZoomVideoCompositionBuilder::BuiltComposition ZoomVideoCompositionBuilder::build(const BuildInputs& inputs) {
    const ZoomRenderBuildPolicy policy =
        inputs.buildPolicy ? *inputs.buildPolicy : ZoomRenderBuildPolicy::current(UserDefaults::standard());
    // Ends on every exit, with a result or an error.
    const DozivSignposts::Interval interval = DozivSignposts::beginInterval("CompositionBuild");

    // Source asset.
    const ZoomMediaAsset asset = ZoomMediaAsset::open(inputs.sourceURL);
    if (!asset.videoTrack()) throw BuildError(BuildError::Kind::noVideoTrack);
    const MediaTime sourceDuration = asset.duration();
    const double sourceSeconds = sourceDuration.seconds();
    if (!sourceDuration.isNumeric() || !(sourceSeconds > 0)) {
        throw ZoomMediaAssetError("The recording " + inputs.sourceURL.filename().string() +
                                  " holds no video to play.");
    }
    BuiltComposition built;
    built.buildPolicy = policy;
    built.frameRate = asset.resolvedFrameRate();
    built.frameDuration = ZoomRenderTiming::frameDuration(built.frameRate);

    // Time base. Edits that leave nothing are refused rather than built into an empty video.
    const auto cuts = ZoomCutRemap::normalized(inputs.cutRanges, sourceSeconds);
    const MediaTime spliced = ZoomCompositionTimeEdits::splicedDuration(sourceDuration, cuts);
    if (!(spliced.seconds() > 0)) throw BuildError(BuildError::Kind::nothingToDeliver);
    const auto speeds = ZoomSpeedRemap::normalized(inputs.speedRegions, spliced.seconds());
    const MediaTime sped = ZoomCompositionTimeEdits::spedDuration(spliced, speeds);
    if (!(sped.seconds() > 0)) throw BuildError(BuildError::Kind::nothingToDeliver);
    const bool holdsTail = inputs.replacementAudioURL &&
                           policy.value(ZoomRenderBuildPolicy::dubTailHoldEnabled) && !inputs.skipDubTailHold;

    // Tracks on the master's clock.
    ZoomComposition& composition = built.composition;
    ZoomHeadGapFill::insertVideoTrack(asset, composition.addTrack(ZoomCompositionTrack::MediaType::video),
                                      sourceDuration,
                                      policy.value(ZoomRenderBuildPolicy::headGapFillEnabled));
    if (inputs.replacementAudioURL) {
        const auto dub = ZoomCompositionTimeEdits::insertReplacementAudio(
            *inputs.replacementAudioURL, composition, sourceDuration, holdsTail);
        if (!dub.usable) {
            built.replacementAudioUnusable = true;
            built.replacementAudioReason = dub.reason;
            logWarning(category, "Replacement audio unusable — keeping the recording's audio");
            insertMasterAudio(asset, composition, sourceDuration);
        }
    } else {
        insertMasterAudio(asset, composition, sourceDuration);
    }

    // The camera layer: its sidecar's range from the anchor goes in beside the screen, so the splice,
    // speed and hold below move it with everything else. One that cannot be used leaves the screen
    // alone, and the result says why.
    std::optional<ZoomCameraLayerPlan> cameraPlan;
    int32_t cameraTrackID = 0;
    if (inputs.cameraLayer) {
        auto outcome = ZoomCameraLayerPlan::make(*inputs.cameraLayer, sourceDuration, policy,
                                                 ZoomCameraLayerPlan::probeCameraFile);
        if (outcome.fellBackToScreenOnly || !outcome.plan) {
            built.cameraLayerDropped = true;
            built.cameraLayerDropReason = outcome.reason;
        } else {
            cameraPlan = outcome.plan;
        }
        if (cameraPlan && cameraPlan->usesCameraTrack) {
            try {
                const ZoomMediaAsset camera = ZoomMediaAsset::open(inputs.cameraLayer->cameraURL);
                const auto cameraVideo = camera.videoTrack();
                if (!cameraVideo) throw ZoomMediaAssetError("the camera recording has no video");
                auto& track = composition.addTrack(ZoomCompositionTrack::MediaType::video);
                track.insert(camera.path(), cameraVideo->streamIndex, cameraPlan->anchor,
                             cameraPlan->insertedLength, MediaTime::zero());
                cameraTrackID = track.trackID();
            } catch (const std::exception& error) {
                logWarning(category, "Camera layer build failed: {}", error.what());
                logWarning(category, "Camera layer unavailable — rendering screen layer only");
                cameraPlan.reset();
                built.cameraLayerDropped = true;
                built.cameraLayerDropReason = error.what();
            }
        }
    }

    // Screen path: splice, scale, hold.
    ZoomCompositionTimeEdits::applyCutSplice(composition, cuts, sourceDuration);
    ZoomCompositionTimeEdits::applySpeedScale(composition, speeds);
    built.contentDuration = sped;
    built.duration = ZoomTailHold::extendCompositionIfNeeded(composition, sped, holdsTail);

    // Source crop: the channels move into the cropped picture, whose size is the output's.
    const Size rawSize = renderSizeOf(inputs.capture, asset);
    const Rect rawMaster(0, 0, rawSize.width, rawSize.height);
    if (inputs.sourceCrop && policy.value(ZoomRenderBuildPolicy::sourceCropEnabled)) {
        built.sourceCrop = ZoomSourceCrop::resolvedBuildRect(inputs.sourceCrop, rawMaster);
    }
    const Rect crop = built.sourceCrop.value_or(rawMaster);
    built.renderSize = crop.size;
    built.masterRect = Rect(0, 0, crop.size.width, crop.size.height);
    built.renderSegments = enabledOnly(inputs.segments);
    std::stable_sort(built.renderSegments.begin(), built.renderSegments.end(),
                     [](const ZoomSegment& a, const ZoomSegment& b) { return a.start < b.start; });
    built.redactions = inputs.redactions;
    built.highlights = inputs.highlights;
    built.overlayTimeline = inputs.overlayTimeline;
    if (built.sourceCrop) {
        built.renderSegments = ZoomSourceCropRemap::remappedSegments(std::move(built.renderSegments), crop);
        built.redactions = ZoomSourceCropRemap::remappedRedactions(std::move(built.redactions), crop);
        built.highlights = ZoomSourceCropRemap::remappedHighlights(std::move(built.highlights), crop);
        if (built.overlayTimeline) {
            built.overlayTimeline =
                ZoomSourceCropRemap::remappedTimeline(std::move(*built.overlayTimeline), crop);
        }
    }
    if (inputs.includeEditorGeometry) {
        built.renderSegmentsInSourceCoordinates =
            built.sourceCrop ? inSourceCoordinates(built.renderSegments, crop) : built.renderSegments;
    }

    const Rect wholePicture = built.masterRect;
    const auto zoomCrop =
        inputs.zoomCrop ? inputs.zoomCrop
                        : [wholePicture](double, const std::vector<ZoomSegment>&) { return wholePicture; };
    if (cameraPlan) {
        // Every frame drawn by the camera-layer compositor from one instruction.
        ZoomCameraLayerComposition::Input camera;
        camera.cameraTrackID = cameraTrackID;
        camera.segments = built.renderSegments;
        camera.masterRect = built.masterRect;
        camera.outputSize = built.renderSize;
        camera.naturalSize = naturalSizeOf(asset);
        camera.preferredTransform = preferredTransformOf(asset);
        camera.compositionDuration = built.duration;
        camera.contentDuration = sped;
        camera.frameDuration = built.frameDuration;
        camera.reduceMotion = inputs.reduceMotion;
        camera.cameraTimeline =
            built.sourceCrop ? ZoomSourceCropRemap::remappedCameraTimeline(inputs.cameraLayer->timeline, crop)
                             : inputs.cameraLayer->timeline;
        camera.masterSessionStartSeconds = inputs.cameraLayer->masterSessionStartSeconds;
        camera.overlayTimeline = built.overlayTimeline;
        camera.redactions = built.redactions;
        camera.highlights = built.highlights;
        camera.buildPolicy = policy;
        const auto sortedSegments = built.renderSegments;
        camera.zoomCrop = [zoomCrop, sortedSegments](double time) { return zoomCrop(time, sortedSegments); };
        built.videoComposition = ZoomCameraLayerComposition::build(std::move(camera));
    } else {
        // The original canvas's video composition: the zoom transform, set only around zooms.
        ZoomTransformOnlyComposition::Input transform;
        transform.segments = built.renderSegments;
        transform.masterRect = built.masterRect;
        transform.outputSize = built.renderSize;
        transform.preferredTransform = preferredTransformOf(asset);
        transform.duration = built.duration;
        transform.fps = built.frameRate;
        transform.frameDuration = built.frameDuration;
        transform.reduceMotion = inputs.reduceMotion;
        transform.sourceCropOffset = crop.origin;
        transform.zoomCrop = zoomCrop;
        built.videoComposition = ZoomTransformOnlyComposition::build(std::move(transform));
    }

    built.captions = inputs.captions;
    built.steps = inputs.steps;
    built.stepBoundaries = inputs.stepBoundaries;
    built.socialBadges = inputs.socialBadges;
    built.deliveredTrimRange = inputs.deliveredTrimRange;
    built.audioEdit = inputs.audioEdit;
    logDebug(category, "Built {:.3f}s ({:.3f}s content) at {:.3f} fps from {} cuts and {} speed regions",
             built.duration.seconds(), sped.seconds(), built.frameRate, cuts.size(), speeds.size());
    return built;
}

}  // namespace doziv
