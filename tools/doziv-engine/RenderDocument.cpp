#include "RenderDocument.h"

#include "Utilities/Error.h"
#include "Utilities/Log.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

namespace doziv::engine {

std::vector<ZoomSegment> documentSegments(const std::filesystem::path& master) {
    const auto sidecar = ZoomTimelineDocument::sidecarURL(master);
    if (!std::filesystem::exists(sidecar)) return {};
    try {
        return enabledOnly(ZoomTimelineDocument::load(sidecar).segments());
    } catch (const std::exception& error) {
        logWarning("ZoomPostRenderer", "⚠️ Zoom sidecar unreadable, rendering without zooms: {}",
                   errorText(error));
        return {};
    }
}

ZoomVideoCompositionBuilder::BuiltComposition buildEditedVideo(
    const std::filesystem::path& master, const std::optional<std::filesystem::path>& camera,
    double cameraMasterSessionStartSeconds, const ZoomCropFunction& zoomCrop) {
    const auto sidecar = ZoomTimelineDocument::sidecarURL(master);
    if (std::filesystem::exists(sidecar)) {
        ZoomVideoCompositionBuilder::DocumentOptions options;
        options.cameraURL = camera;
        options.cameraMasterSessionStartSeconds = cameraMasterSessionStartSeconds;
        options.zoomCrop = zoomCrop;
        return ZoomVideoCompositionBuilder::build(master, ZoomTimelineDocument::load(sidecar), options);
    }
    ZoomVideoCompositionBuilder::BuildInputs inputs;
    inputs.sourceURL = master;
    inputs.zoomCrop = zoomCrop;
    return ZoomVideoCompositionBuilder::build(inputs);
}

}  // namespace doziv::engine
