#pragma once
#include "ZoomTimeline/ZoomAudioEdit.h"
#include "ZoomTimeline/ZoomBackdropPreferences.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"

#include <optional>
#include <vector>

namespace doziv {

class ZoomTimelineDocument;

// The document's edit tracks as their typed records, for the composition, the compositor and the
// renderer. Each reader throws the track's own error (JsonError or ZoomTimelineError) for a track that
// does not read; an absent track is none.
struct ZoomEditTracks {
    static std::optional<ZoomCameraTimeline> camera(const ZoomTimelineDocument& document);
    static std::optional<ZoomCameraTimeline> cameraRecordedBaseline(const ZoomTimelineDocument& document);
    static std::optional<ZoomBackdropPreferences> backdrop(const ZoomTimelineDocument& document);
    static std::optional<ZoomCaptionTrack> captions(const ZoomTimelineDocument& document);
    static std::optional<ZoomCaptionTrack> sourceCaptions(const ZoomTimelineDocument& document);
    static std::optional<ZoomAudioEdit> audio(const ZoomTimelineDocument& document);
    static std::optional<ZoomCanvasFraming> canvasFraming(const ZoomTimelineDocument& document);
    static std::vector<ZoomRedactionRegion> redactions(const ZoomTimelineDocument& document);
    static std::vector<ZoomHighlightRegion> highlights(const ZoomTimelineDocument& document);
};

}  // namespace doziv
