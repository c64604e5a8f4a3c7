#include "Composition/ZoomCameraLayerPlan.h"

#include "Utilities/Log.h"
#include "Video/AssetReader.h"
#include "Video/VideoFrame.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace doziv {

namespace {

ZoomCameraLayerOutcome fallback(std::string reason) {
    logWarning("ZoomVideoCompositionBuilder", "Camera layer unavailable — rendering screen layer only: {}",
               reason);
    return {std::nullopt, true, std::move(reason)};
}

}  // namespace

MediaTime ZoomCameraLayerPlan::anchorOf(double masterSessionStartSeconds) {
    const double seconds =
        std::isfinite(masterSessionStartSeconds) ? std::max(masterSessionStartSeconds, 0.0) : 0.0;
    return MediaTime::fromSeconds(seconds, anchorTimeScale);
}

ZoomCameraLayerOutcome ZoomCameraLayerPlan::make(const ZoomCameraLayer& layer,
                                                 const MediaTime& masterDuration,
                                                 const ZoomRenderBuildPolicy& policy,
                                                 const CameraFileProbe& probe) {
    ZoomCameraLayerPlan plan;
    plan.anchor = anchorOf(layer.masterSessionStartSeconds);
    plan.geometryTimeOffset = plan.anchor.seconds();
    const bool placed = std::any_of(layer.timeline.events.begin(), layer.timeline.events.end(),
                                    [](const ZoomCameraEvent& event) { return event.isGeometry(); });
    if (!placed) return {plan, false, {}};

    CameraFileFacts facts;
    try {
        facts = probe ? probe(layer.cameraURL) : probeCameraFile(layer.cameraURL);
    } catch (const std::exception& error) {
        return fallback(std::string("the camera recording could not be opened (") + error.what() + ")");
    }
    if (!facts.hasVideoTrack) return fallback("the camera recording has no video");
    if (!facts.duration.isNumeric() || MediaTime::compare(plan.anchor, facts.duration) >= 0)
        return fallback("the camera recording ends before the screen recording starts");
    const MediaTime available = facts.duration - plan.anchor;
    plan.insertedLength = MediaTime::minimum(available, masterDuration);
    if (!plan.insertedLength.isNumeric() || !(plan.insertedLength.seconds() > 0))
        return fallback("there is no screen recording to put the camera beside");
    plan.usesCameraTrack = true;
    if (facts.firstPictureTime && MediaTime::compare(*facts.firstPictureTime, plan.anchor) > 0)
        plan.cameraHeadStillTime = facts.firstPictureTime;
    if (policy.value(ZoomRenderBuildPolicy::cameraBarCropEnabled))
        plan.barProbeTime = plan.anchor + plan.insertedLength.multiplyByRatio(1, 2);
    return {plan, false, {}};
}

ZoomCameraLayerPlan::CameraFileFacts ZoomCameraLayerPlan::probeCameraFile(const std::filesystem::path& file) {
    AssetReader reader(file, true, false);
    CameraFileFacts facts;
    facts.hasVideoTrack = reader.videoTrack().has_value();
    facts.duration = reader.duration();
    if (facts.hasVideoTrack)
        if (const auto frame = reader.nextVideoFrame()) facts.firstPictureTime = frame->pts;
    return facts;
}

}  // namespace doziv
