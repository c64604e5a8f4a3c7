#pragma once
#include "Composition/PreparedZoomDeliveryChannels.h"
#include "Composition/ZoomComposition.h"
#include "Composition/ZoomCompositionTimeEdits.h"
#include "Composition/ZoomSpeedRegion.h"
#include "Composition/ZoomVideoComposition.h"
#include "Utilities/Error.h"
#include "Utilities/Geometry.h"
#include "Utilities/MediaTime.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doziv {

class ZoomTimelineDocument;

// The one build through which the preview and the export turn a master and its edit channels into
// the edited video: the master's video over the source duration (its head gap filled), the master's or
// a dub's audio, the cuts spliced out of every track, the speed regions scaled, the last frame held
// while a longer dub completes. The result tells a renderer, for every output time, which source moment
// of which file plays (ZoomCompositionTrack::sourceSecondsAt) and which segments, masks and layers to
// draw over it, all in delivered time. An audio segment played faster than its source keeps its pitch
// through ZoomAudioTempo.
class ZoomVideoCompositionBuilder {
public:
    using Range = std::pair<double, double>;

    class BuildError : public Error {
    public:
        enum class Kind {
            noVideoTrack,
            compositionTrackFailed,
            blurredBackdropUnavailable,
            nothingToDeliver
        };
        explicit BuildError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    // Build switches owned here; the build reads the policy they were copied into, never these.
    static constexpr std::string_view unifiedPaddingFlagKey = "enableUnifiedPadding";
    static constexpr std::string_view canvasSceneCompilationFlagKey = "enableCanvasSceneCompilation";
    static constexpr std::string_view overlaysWithDesignFlagKey = "dazudIdidOverlaysWithDesignEnabled";
    static constexpr std::string_view maskOverlayComposeFlagKey = "enableMaskOverlayCompose";
    static bool isUnifiedPaddingEnabled();
    static bool isCanvasSceneCompilationEnabled();
    static bool isOverlaysWithDesignEnabled(bool isDevelopmentBuild = false);
    static bool isMaskOverlayComposeEnabled(bool isDevelopmentBuild = false);

    // Every channel but the cuts (source time) and the speed regions (spliced time) is in delivered
    // time, as PreparedZoomDeliveryChannels makes them.
    struct BuildInputs {
        std::filesystem::path sourceURL;
        std::vector<ZoomSegment> segments;
        ZoomCaptureInfo capture;
        std::optional<ZoomTimelineInfo> overlayTimeline;
        std::optional<ZoomCameraLayer> cameraLayer;
        std::vector<ZoomRedactionRegion> redactions;
        std::vector<ZoomHighlightRegion> highlights;
        std::vector<Range> cutRanges;
        std::vector<ZoomSpeedRegion> speedRegions;
        std::optional<ZoomCaptionTrack> captions;
        std::optional<Json> steps;
        std::vector<double> stepBoundaries;
        std::optional<Json> socialBadges;
        std::optional<Range> deliveredTrimRange;
        std::optional<ZoomAudioEdit> audioEdit;
        std::optional<std::filesystem::path> replacementAudioURL;
        bool skipDubTailHold = false;
        bool includeEditorGeometry = false;
        std::optional<ZoomTimelineInfo> actionTimeline;
        // The crop of the master the user drew, in master pixels; used on the original canvas.
        std::optional<Rect> sourceCrop;
        bool reduceMotion = false;
        // The zoom crop (master space, after the source crop) at a time; none shows the whole picture.
        std::function<Rect(double time, const std::vector<ZoomSegment>& sortedSegments)> zoomCrop;
        std::optional<ZoomRenderBuildPolicy> buildPolicy;  // none: the current switches
    };

    // What a renderer draws from.
    struct BuiltComposition {
        ZoomComposition composition;
        // How the composed video becomes output frames: the zoom transform of the original canvas.
        ZoomVideoComposition videoComposition;
        std::optional<Rect> sourceCrop;  // the crop in force, in master pixels
        MediaTime duration;              // content plus any held tail
        MediaTime contentDuration;       // source minus cuts, with speed applied
        double frameRate = 30;
        MediaTime frameDuration;
        Size renderSize;
        Rect masterRect;
        // The enabled zoom segments, by start, in delivered time; the masks and layers as given.
        std::vector<ZoomSegment> renderSegments;
        std::vector<ZoomSegment> renderSegmentsInSourceCoordinates;  // empty unless editor geometry asked
        std::vector<ZoomRedactionRegion> redactions;
        std::vector<ZoomHighlightRegion> highlights;
        std::optional<ZoomCaptionTrack> captions;
        std::optional<Json> steps;
        std::vector<double> stepBoundaries;
        std::optional<Json> socialBadges;
        std::optional<ZoomTimelineInfo> overlayTimeline;
        std::optional<Range> deliveredTrimRange;  // what an export keeps, when trimmed
        std::optional<ZoomAudioEdit> audioEdit;   // volume and muted ranges
        // A supplied camera layer that could not be composed: the screen alone is delivered.
        bool cameraLayerDropped = false;
        std::string cameraLayerDropReason;
        // A dub was given but had nothing usable: the recording's own audio plays instead.
        bool replacementAudioUnusable = false;
        std::string replacementAudioReason;
        std::optional<ZoomRenderBuildPolicy> buildPolicy;
    };

    // Throws BuildError, ZoomMediaAssetError for a master that cannot be read, and ZoomTimelineError
    // for masks that do not fit the capture.
    static BuiltComposition build(const BuildInputs& inputs);

    struct DocumentOptions {
        std::optional<std::filesystem::path> replacementAudioURL;
        std::optional<std::filesystem::path> cameraURL;  // the camera sidecar, when the take has one
        double cameraMasterSessionStartSeconds = 0;
        bool includeEditorGeometry = false;
        bool reduceMotion = false;
        std::function<Rect(double time, const std::vector<ZoomSegment>& sortedSegments)> zoomCrop;
        std::optional<ZoomRenderBuildPolicy> buildPolicy;
    };
    // The edited video of a master and its document: the document's channels prepared for delivery,
    // then built.
    static BuiltComposition build(const std::filesystem::path& master, const ZoomTimelineDocument& document,
                                  const DocumentOptions& options);
};

}  // namespace doziv
