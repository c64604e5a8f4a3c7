#include "RenderComposition.h"

#include "AutoZoom/ZoomCropEvaluator.h"
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Render/ZoomBuiltCompositionTiming.h"
#include "RenderDocument.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"

#include <cmath>
#include <memory>
#include <optional>

namespace doziv::engine {
namespace {

struct CameraSync {
    double masterSessionStartSeconds = 0;
    double cameraSessionStartSeconds = 0;
};

// The finished synchronisation file beside the master; none while it is provisional or unreadable.
std::optional<CameraSync> readSync(const std::filesystem::path& file) {
    try {
        if (!std::filesystem::exists(file)) return std::nullopt;
        const Json json = Json::parse(fs::readFile(file, 1 << 20));
        for (const char* key : {"cameraSessionStartSeconds", "masterSessionStartSeconds"})
            if (!json.contains(key) || !json.at(key).is_number()) return std::nullopt;
        if (json.contains("isProvisional") && json.at("isProvisional").is_boolean() &&
            json.at("isProvisional").get<bool>())
            return std::nullopt;
        return CameraSync{json.at("masterSessionStartSeconds").get<double>(),
                          json.at("cameraSessionStartSeconds").get<double>()};
    } catch (const std::exception& error) {
        logWarning("ZoomPostRenderer", "⚠️ Camera sync unreadable ({}); rendering without the bubble",
                   errorText(error));
        return std::nullopt;
    }
}

}  // namespace

ZoomRenderComposition buildRenderComposition(const ZoomRenderBuildInput& input) {
    const auto& master = input.masterURL;
    auto base = master;
    base.replace_extension();
    const std::filesystem::path cameraFile = base.string() + "-camera.mp4";
    auto sync = readSync(base.string() + "-camera-sync.json");
    if (sync && !std::filesystem::exists(cameraFile)) sync.reset();

    // The edited video: the document's cuts, speed regions, trim and volume edit when the take has one.
    const Rect whole(0, 0, input.masterSize.width, input.masterSize.height);
    const auto crop = [whole](double t, const std::vector<ZoomSegment>& segments) {
        return ZoomCropEvaluator::cropRect(t, segments, whole, ZoomMotionStyle::smooth, false);
    };
    const auto built = buildEditedVideo(master, sync ? std::optional(cameraFile) : std::nullopt,
                                        sync ? sync->masterSessionStartSeconds : 0, crop);
    ZoomRenderComposition composition = renderTiming(built);
    // A camera layer of the document: the build's own instructions draw the bubble where it says.
    if (composition.instructionAt) return composition;

    ZoomCameraLayerInstruction::Fields fields;
    fields.start = 0;
    fields.end = composition.durationSeconds;
    const Rect masterRect = built.masterRect.isEmpty()
                                ? Rect(0, 0, input.masterSize.width, input.masterSize.height)
                                : built.masterRect;
    fields.masterRect = masterRect;
    fields.outputSize = composition.renderSize;
    fields.segments = built.renderSegments;
    fields.zoomCrop = [segments = built.renderSegments, masterRect](double t) {
        return ZoomCropEvaluator::cropRect(t, segments, masterRect, ZoomMotionStyle::smooth, false);
    };

    if (sync) {
        const double width = masterRect.size.width, height = masterRect.size.height;
        fields.cameraTrackID = 2;
        fields.geometryTimeOffset = std::max(sync->masterSessionStartSeconds, 0.0);
        const double side = std::round(height * 0.28);
        const double margin = std::round(0.03 * width);
        fields.cameraTimeline.events = {
            ZoomCameraEvent::geometry(0, Rect(width - side - margin, height - side - margin, side, side))};
        fields.cameraTimeline.mirrored = true;
        fields.cameraTimeline.style.shape = "circle";
        fields.cameraTimeline.style.cornerRadiusFraction = 0.5;
        fields.cameraTimeline.style.borderWidth = 4;
        fields.cameraTimeline.style.borderColor = std::vector<double>{1, 1, 1, 0.9};
        fields.cameraTimeline.style.shadowEnabled = true;
        fields.cameraTimeline.style.shadowRadius = 18;
        fields.cameraTimeline.style.shadowOpacity = 0.45;
        fields.cameraTimeline.style.shadowOffsetY = 8;
        composition.cameraURL = cameraFile;
        composition.cameraMediaOffset = sync->masterSessionStartSeconds - sync->cameraSessionStartSeconds;
    }
    auto instruction = std::make_shared<const ZoomCameraLayerInstruction>(std::move(fields));
    composition.instructionAt = [instruction](double) { return instruction; };
    return composition;
}

}  // namespace doziv::engine
