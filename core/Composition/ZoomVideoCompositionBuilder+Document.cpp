#include "Composition/ZoomMediaAsset.h"
#include "Composition/ZoomVideoCompositionBuilder.h"
#include "ZoomTimeline/ZoomEditTracks.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

namespace doziv {

// The document's channels, prepared for delivery, into one build. Kept apart from the build's stages:
// the document's landscape layout policy and the export canvas's share a name.
ZoomVideoCompositionBuilder::BuiltComposition ZoomVideoCompositionBuilder::build(
    const std::filesystem::path& master, const ZoomTimelineDocument& document,
    const DocumentOptions& options) {
    document.validateMasks();
    const double duration = ZoomMediaAsset::open(master).duration().seconds();

    PreparedZoomDeliveryChannels::Inputs channels;
    channels.masterDurationSeconds = duration;
    channels.segments = enabledOnly(document.segments());
    if (document.exportTrim) channels.trimRange = document.exportTrim->trimRange(duration);
    channels.audioEdit = ZoomEditTracks::audio(document);
    channels.redactions = ZoomEditTracks::redactions(document);
    channels.highlights = ZoomEditTracks::highlights(document);
    for (const auto& cut : document.sectionCuts.value_or(std::vector<ZoomExportCutRange>{})) {
        if (const auto range = cut.closedRange()) channels.cutRanges.push_back(*range);
    }
    for (const auto& region : document.speedRegions.value_or(std::vector<ZoomExportSpeedRegion>{})) {
        channels.speedRegions.push_back({region.start, region.end, region.rate});
    }
    channels.captions = ZoomEditTracks::captions(document);
    channels.steps = document.steps;
    channels.socialBadges = document.socialBadges();
    channels.overlayTimeline = document.timeline;
    channels.canvasFraming = ZoomEditTracks::canvasFraming(document);
    if (const auto camera = ZoomEditTracks::camera(document); camera && options.cameraURL) {
        channels.cameraLayer =
            ZoomCameraLayer{*options.cameraURL, *camera, options.cameraMasterSessionStartSeconds};
    }
    channels.capture = document.capture;
    const PreparedZoomDeliveryChannels prepared(channels);

    BuildInputs inputs;
    inputs.sourceURL = master;
    inputs.segments = prepared.segments();
    inputs.capture = document.capture;
    inputs.overlayTimeline = prepared.overlayTimeline();
    inputs.cameraLayer = prepared.cameraLayer();
    inputs.redactions = prepared.redactions();
    inputs.highlights = prepared.highlights();
    inputs.cutRanges = prepared.normalizedCuts();
    inputs.speedRegions = prepared.splicedSpeedRegions();
    inputs.captions = prepared.captions();
    inputs.steps = prepared.steps();
    inputs.stepBoundaries = prepared.stepBoundaries();
    inputs.socialBadges = prepared.socialBadges();
    inputs.deliveredTrimRange = prepared.trimRange();
    inputs.audioEdit = prepared.audioEdit();
    inputs.replacementAudioURL = options.replacementAudioURL;
    inputs.skipDubTailHold = prepared.skipDubTailHold();
    inputs.includeEditorGeometry = options.includeEditorGeometry;
    inputs.actionTimeline = prepared.actionTimeline();
    if (document.sourceCrop) {
        const auto& r = *document.sourceCrop;
        inputs.sourceCrop = Rect(r.x, r.y, r.width, r.height);
    }
    inputs.reduceMotion = options.reduceMotion;
    inputs.zoomCrop = options.zoomCrop;
    inputs.buildPolicy = options.buildPolicy;
    return build(inputs);
}

}  // namespace doziv
