#include "ZoomTimeline/ZoomEditTracks.h"

#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

namespace doziv {

namespace {

template <typename Track>
std::optional<Track> read(const std::optional<Json>& value, const char* key) {
    if (!value) return std::nullopt;
    return Track::fromJson(*value, key);
}

template <typename Region>
std::vector<Region> readList(const std::optional<Json>& value, const char* key) {
    std::vector<Region> regions;
    if (!value) return regions;
    if (!value->is_array()) zoomjson::fail(key, "expected an array");
    for (const auto& element : *value) regions.push_back(Region::fromJson(element, key));
    return regions;
}

}  // namespace

std::optional<ZoomCameraTimeline> ZoomEditTracks::camera(const ZoomTimelineDocument& document) {
    return read<ZoomCameraTimeline>(document.camera(), "camera");
}

std::optional<ZoomCameraTimeline> ZoomEditTracks::cameraRecordedBaseline(
    const ZoomTimelineDocument& document) {
    return read<ZoomCameraTimeline>(document.cameraRecordedBaseline(), "cameraRecordedBaseline");
}

std::optional<ZoomBackdropPreferences> ZoomEditTracks::backdrop(const ZoomTimelineDocument& document) {
    return read<ZoomBackdropPreferences>(document.backdrop, "backdrop");
}

std::optional<ZoomCaptionTrack> ZoomEditTracks::captions(const ZoomTimelineDocument& document) {
    return read<ZoomCaptionTrack>(document.captions, "captions");
}

std::optional<ZoomCaptionTrack> ZoomEditTracks::sourceCaptions(const ZoomTimelineDocument& document) {
    return read<ZoomCaptionTrack>(document.sourceCaptions, "sourceCaptions");
}

std::optional<ZoomAudioEdit> ZoomEditTracks::audio(const ZoomTimelineDocument& document) {
    return read<ZoomAudioEdit>(document.audio, "audio");
}

std::optional<ZoomCanvasFraming> ZoomEditTracks::canvasFraming(const ZoomTimelineDocument& document) {
    return read<ZoomCanvasFraming>(document.canvasFraming, "canvasFraming");
}

std::vector<ZoomRedactionRegion> ZoomEditTracks::redactions(const ZoomTimelineDocument& document) {
    return readList<ZoomRedactionRegion>(document.redactions, "redactions");
}

std::vector<ZoomHighlightRegion> ZoomEditTracks::highlights(const ZoomTimelineDocument& document) {
    return readList<ZoomHighlightRegion>(document.highlights, "highlights");
}

}  // namespace doziv
