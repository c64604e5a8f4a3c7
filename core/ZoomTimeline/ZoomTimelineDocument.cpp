#include "ZoomTimeline/ZoomTimelineDocument.h"

#include "ZoomTimeline/ZoomEditTrackFacts.h"
#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomTimelineError.h"

#include <algorithm>
#include <cmath>

namespace doziv {

using Type = ZoomTimelineEvent::EventType;

std::string_view rawValue(ZoomLandscapeLayoutPolicy policy) {
    switch (policy) {
        case ZoomLandscapeLayoutPolicy::legacy:
            return "legacy";
        case ZoomLandscapeLayoutPolicy::splitV1:
            return "split-v1";
        case ZoomLandscapeLayoutPolicy::splitStageV1:
            return "split-stage-v1";
    }
    return "legacy";
}

std::optional<ZoomLandscapeLayoutPolicy> zoomLandscapeLayoutPolicyFromRawValue(std::string_view text) {
    if (text == "legacy") return ZoomLandscapeLayoutPolicy::legacy;
    if (text == "split-v1") return ZoomLandscapeLayoutPolicy::splitV1;
    if (text == "split-stage-v1") return ZoomLandscapeLayoutPolicy::splitStageV1;
    return std::nullopt;
}

namespace {

Json segmentsToJson(const std::vector<ZoomSegment>& segments) {
    Json list = Json::array();
    for (const auto& segment : segments) list.push_back(segment.toJson());
    return list;
}

std::vector<ZoomSegment> segmentsFromJson(const Json& value, std::string_view path) {
    if (!value.is_array()) zoomjson::fail(path, "expected an array");
    std::vector<ZoomSegment> segments;
    segments.reserve(value.size());
    for (const auto& element : value) segments.push_back(ZoomSegment::fromJson(element, path));
    return segments;
}

bool segmentCarriesAuthoredState(const ZoomSegment& segment) {
    return segment.enabledBeforeMasterBypass.has_value() || segment.pointerGuidance.has_value();
}

int64_t landscapeVersion(ZoomLandscapeLayoutPolicy policy) {
    return policy == ZoomLandscapeLayoutPolicy::splitStageV1
               ? ZoomTimelineDocument::landscapeStageLayoutSchemaVersion
               : ZoomTimelineDocument::landscapeSplitLayoutSchemaVersion;
}

}  // namespace

Json ZoomRecordedZoomState::toJson() const {
    return Json{{"segments", segmentsToJson(segments)}, {"automaticZoomsBypassed", automaticZoomsBypassed}};
}

ZoomRecordedZoomState ZoomRecordedZoomState::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomRecordedZoomState state;
    state.segments =
        segmentsFromJson(zoomjson::required(value, "segments", path), zoomjson::joinPath(path, "segments"));
    state.automaticZoomsBypassed = json::requiredBool(value, "automaticZoomsBypassed", path);
    return state;
}

ZoomTimelineDocument ZoomTimelineDocument::makeForCapture(ZoomCaptureInfo capture, Date capturedAt) {
    ZoomTimelineDocument document;
    document.schemaVersion = currentSchemaVersion;
    document.recordingId = makeUuidString();
    document.capturedAt = std::chrono::time_point_cast<std::chrono::seconds>(capturedAt);
    document.capture = std::move(capture);
    document.generator = ZoomGeneratorInfo::intentAwareV1();
    document.creatorBadgesEligible = true;
    return document;
}

// Change hooks ------------------------------------------------------------------------------------

void ZoomTimelineDocument::runSegmentChangeHook() {
    if (automaticZoomsBypassed_.value_or(false))
        for (auto& segment : segments_) segment = segment.applyingAutomaticZoomBypass(true);
    schemaVersion = requiredSegmentSchemaVersion();
}

void ZoomTimelineDocument::setSegments(std::vector<ZoomSegment> segments) {
    segments_ = std::move(segments);
    runSegmentChangeHook();
}

void ZoomTimelineDocument::updateSegments(const std::function<void(std::vector<ZoomSegment>&)>& change) {
    change(segments_);
    runSegmentChangeHook();
}

void ZoomTimelineDocument::setZoomsRecordedBaseline(std::optional<ZoomRecordedZoomState> baseline) {
    zoomsRecordedBaseline_ = std::move(baseline);
    schemaVersion = requiredSegmentSchemaVersion();
}

void ZoomTimelineDocument::runCameraChangeHook() {
    if (containsAuthoredCameraSceneSplitFraction())
        schemaVersion = std::max(schemaVersion, cameraSceneSplitFractionSchemaVersion);
    if ((camera_ && zoomtracks::cameraHasZoomResponse(*camera_)) ||
        (cameraRecordedBaseline_ && zoomtracks::cameraHasZoomResponse(*cameraRecordedBaseline_)))
        schemaVersion = std::max(schemaVersion, cameraZoomResponseSchemaVersion);
}

void ZoomTimelineDocument::setCamera(std::optional<Json> camera) {
    camera_ = std::move(camera);
    runCameraChangeHook();
}

void ZoomTimelineDocument::setCameraRecordedBaseline(std::optional<Json> camera) {
    cameraRecordedBaseline_ = std::move(camera);
    runCameraChangeHook();
}

void ZoomTimelineDocument::setLandscapeLayoutPolicy(std::optional<ZoomLandscapeLayoutPolicy> policy) {
    landscapeLayoutPolicy_ = policy;
    if (policy) schemaVersion = std::max(schemaVersion, landscapeVersion(*policy));
}

void ZoomTimelineDocument::setSocialBadges(std::optional<Json> badges) {
    socialBadges_ = std::move(badges);
    if (socialBadges_ && zoomtracks::badgesContainCreatorData(*socialBadges_))
        schemaVersion = std::max(schemaVersion, creatorBadgeSchemaVersion);
}

void ZoomTimelineDocument::setAutomaticZoomsBypassed(bool bypassed) {
    automaticZoomsBypassed_ = bypassed ? std::optional<bool>(true) : std::nullopt;
    for (auto& segment : segments_) segment = segment.applyingAutomaticZoomBypass(bypassed);
    runSegmentChangeHook();
    schemaVersion = requiredSegmentSchemaVersion();
}

// Schema versions ---------------------------------------------------------------------------------

int64_t ZoomTimelineDocument::requiredSegmentSchemaVersion() const {
    bool authored = automaticZoomsBypassed_.value_or(false) ||
                    std::any_of(segments_.begin(), segments_.end(), segmentCarriesAuthoredState);
    if (!authored && zoomsRecordedBaseline_)
        authored = zoomsRecordedBaseline_->automaticZoomsBypassed ||
                   std::any_of(zoomsRecordedBaseline_->segments.begin(),
                               zoomsRecordedBaseline_->segments.end(), segmentCarriesAuthoredState);
    return authored ? std::max(schemaVersion, authoredZoomStateSchemaVersion) : schemaVersion;
}

int64_t ZoomTimelineDocument::requiredSchemaVersion() const {
    int64_t required = requiredSegmentSchemaVersion();
    if (socialBadges_ && zoomtracks::badgesContainCreatorData(*socialBadges_))
        required = std::max(required, creatorBadgeSchemaVersion);
    if (containsAuthoredCameraSceneSplitFraction())
        required = std::max(required, cameraSceneSplitFractionSchemaVersion);
    if (landscapeLayoutPolicy_) required = std::max(required, landscapeVersion(*landscapeLayoutPolicy_));
    const auto& style = timeline.overlayStyle;
    if (style && (style->highlightStyle || style->capturedDecorationClicks.value_or(false)))
        return std::max(required, cursorCaptureStateSchemaVersion);
    const auto& events = timeline.events;
    if (std::any_of(events.begin(), events.end(), [](const ZoomTimelineEvent& event) {
            return event.cursorVisible || event.cursorStyle || event.type == Type::cursorClick ||
                   event.type == Type::cursorRightClick;
        }))
        return std::max(required, cursorCaptureStateSchemaVersion);
    if ((camera_ && zoomtracks::cameraHasZoomResponse(*camera_)) ||
        (cameraRecordedBaseline_ && zoomtracks::cameraHasZoomResponse(*cameraRecordedBaseline_)))
        return std::max(required, cameraZoomResponseSchemaVersion);
    if (required > 5) return required;
    if (style && style->pointerVisible == false) return authoredZoomStateSchemaVersion;
    if (std::any_of(events.begin(), events.end(),
                    [](const ZoomTimelineEvent& event) { return event.focusObservation.has_value(); }))
        return authoredZoomStateSchemaVersion;
    return required;
}

void ZoomTimelineDocument::stampLanguageVersionsSchemaIfNeeded() {
    if (versions && versions->is_array() && !versions->empty() && schemaVersion <= cursorTraceSchemaVersion)
        schemaVersion = languageVersionsSchemaVersion;
}

void ZoomTimelineDocument::markSegmentsGenerated(Date date) {
    segmentsGeneratedAt = std::chrono::duration<double>(date.time_since_epoch()).count();
}

// Queries -----------------------------------------------------------------------------------------

bool ZoomTimelineDocument::containsAuthoredCameraSceneSplitFraction() const {
    return (camera_ && zoomtracks::cameraHasAuthoredSplitFraction(*camera_)) ||
           (cameraRecordedBaseline_ && zoomtracks::cameraHasAuthoredSplitFraction(*cameraRecordedBaseline_));
}

std::optional<std::string> ZoomTimelineDocument::autoZoomSuppressionReason() const {
    if (captureIntent == agentCaptureIntent) return std::string(agentRecordingSuppressionReason);
    if (isCameraBurnedIntoMaster()) return std::string(burnedInCameraSuppressionReason);
    return std::nullopt;
}

bool ZoomTimelineDocument::isCameraBurnedIntoMaster() const {
    if (cameraBurnedIntoMaster.value_or(false)) return true;
    return camera_ && !zoomtracks::cameraExcludedFromCapture(*camera_);
}

bool ZoomTimelineDocument::hasValidCaptureGeometry() const {
    const auto& rect = capture.masterRect;
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height) && rect.width > 0 && rect.height > 0 && capture.outputSize.width > 0 &&
           capture.outputSize.height > 0;
}

int64_t ZoomTimelineDocument::clickClassCandidateCount() const {
    return std::count_if(timeline.events.begin(), timeline.events.end(), [](const ZoomTimelineEvent& event) {
        return event.type == Type::click || event.type == Type::holdStart || event.type == Type::rightClick ||
               event.type == Type::dragEnd;
    });
}

// Masks and camera responses ------------------------------------------------------------------------

namespace {

std::optional<double> finiteNumber(const Json& object, const char* key) {
    const Json* value = zoomjson::member(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

bool isUsableRectangle(const Json* rect) {
    if (!rect || !rect->is_object()) return false;
    auto x = finiteNumber(*rect, "x");
    auto y = finiteNumber(*rect, "y");
    auto width = finiteNumber(*rect, "width");
    auto height = finiteNumber(*rect, "height");
    return x && y && width && height && ZoomPixelRect{*x, *y, *width, *height}.isUsable();
}

bool isUsableArea(const Json& area) {
    auto start = finiteNumber(area, "start");
    auto end = finiteNumber(area, "end");
    return start && end && *start < *end && isUsableRectangle(zoomjson::member(area, "rect"));
}

}  // namespace

void ZoomTimelineDocument::validateMasks() const {
    const Json empty = Json::array();
    const Json& hidden = redactions && redactions->is_array() ? *redactions : empty;
    const Json& highlighted = highlights && highlights->is_array() ? *highlights : empty;
    if (hidden.empty() && highlighted.empty()) return;
    if (!capture.masterRect.isUsable() || capture.outputSize.width <= 0 || capture.outputSize.height <= 0)
        throw ZoomTimelineError::invalidMaskData("The recording dimensions are invalid.");
    for (const auto& area : hidden)
        if (!isUsableArea(area))
            throw ZoomTimelineError::invalidMaskData("A hidden area has invalid timing or dimensions.");
    for (const auto& area : highlighted)
        if (!isUsableArea(area))
            throw ZoomTimelineError::invalidMaskData("A highlighted area has invalid timing or dimensions.");
}

void ZoomTimelineDocument::validateCameraZoomResponses() const {
    for (const auto* track : {&camera_, &cameraRecordedBaseline_}) {
        if (!*track || !zoomtracks::cameraHasZoomResponse(**track)) continue;
        if (!zoomtracks::cameraHasSupportedOcclusionMode(**track))
            throw ZoomTimelineError::invalidCameraZoomResponse(
                "A versioned response requires a supported camera zoom mode.");
    }
}

// JSON ----------------------------------------------------------------------------------------------

Json ZoomTimelineDocument::toJson() const {
    return buildJson(nullptr, schemaVersion);
}

Json ZoomTimelineDocument::buildJson(const std::string* eventsPlaceholder, int64_t version) const {
    using zoomjson::putOptional;
    Json object{{"schemaVersion", version},
                {"recordingId", recordingId},
                {"capturedAt", zoomjson::encodeDate(capturedAt)},
                {"capture", capture.toJson()},
                {"timeline",
                 eventsPlaceholder ? timeline.toJsonWithoutEvents(*eventsPlaceholder) : timeline.toJson()},
                {"segments", segmentsToJson(segments_)},
                {"generator", generator.toJson()}};
    putOptional(object, "segmentsGeneratedAt", segmentsGeneratedAt);
    putOptional(object, "cameraBurnedIntoMaster", cameraBurnedIntoMaster);
    putOptional(object, "automaticZoomsBypassed", automaticZoomsBypassed_);
    putOptional(object, "captureIntent", captureIntent);
    if (zoomsRecordedBaseline_) object["zoomsRecordedBaseline"] = zoomsRecordedBaseline_->toJson();
    putOptional(object, "backdrop", backdrop);
    putOptional(object, "overlaysExcludedFromCapture", overlaysExcludedFromCapture);
    putOptional(object, "camera", camera_);
    putOptional(object, "cameraRecordedBaseline", cameraRecordedBaseline_);
    if (overlayStyleRecordedBaseline)
        object["overlayStyleRecordedBaseline"] = overlayStyleRecordedBaseline->toJson();
    putOptional(object, "exportCanvas", exportCanvas);
    if (landscapeLayoutPolicy_) object["landscapeLayoutPolicy"] = rawValue(*landscapeLayoutPolicy_);
    putOptional(object, "canvasStackPosition", canvasStackPosition);
    putOptional(object, "canvasStackFraction", canvasStackFraction);
    putOptional(object, "canvasScreenFill", canvasScreenFill);
    putOptional(object, "canvasFraming", canvasFraming);
    if (sourceCrop) object["sourceCrop"] = sourceCrop->toJson();
    putOptional(object, "audio", audio);
    putOptional(object, "redactions", redactions);
    putOptional(object, "highlights", highlights);
    putOptional(object, "captions", captions);
    putOptional(object, "sourceCaptions", sourceCaptions);
    putOptional(object, "versions", versions);
    putOptional(object, "activeVersionId", activeVersionId);
    putOptional(object, "timelineRebasedBySeconds", timelineRebasedBySeconds);
    if (exportTrim) object["exportTrim"] = exportTrim->toJson();
    if (sectionCuts) {
        Json list = Json::array();
        for (const auto& cut : *sectionCuts) list.push_back(cut.toJson());
        object["sectionCuts"] = std::move(list);
    }
    if (speedRegions) {
        Json list = Json::array();
        for (const auto& region : *speedRegions) list.push_back(region.toJson());
        object["speedRegions"] = std::move(list);
    }
    putOptional(object, "title", title);
    if (lastEditedAt) object["lastEditedAt"] = zoomjson::encodeDate(*lastEditedAt);
    if (lastRenderedAt) object["lastRenderedAt"] = zoomjson::encodeDate(*lastRenderedAt);
    putOptional(object, "steps", steps);
    putOptional(object, "socialBadges", socialBadges_);
    putOptional(object, "creatorBadgesEligible", creatorBadgesEligible);
    return object;
}

namespace {

using zoomjson::ValueKind;

// Optional members read strictly: missing or null is absent, anything unreadable fails.
template <typename Read>
auto strictOptional(const Json& object, const char* key, Read read) -> std::optional<decltype(read(object))> {
    const Json* value = zoomjson::member(object, key);
    if (!value) return std::nullopt;
    return read(*value);
}

// Optional members read leniently: anything unreadable is absent.
template <typename Read>
auto lenientOptional(const Json& object, const char* key, Read read)
    -> std::optional<decltype(read(object))> {
    const Json* value = zoomjson::member(object, key);
    if (!value) return std::nullopt;
    try {
        return read(*value);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<Json> listOfObjects(const Json& object, const char* key) {
    auto list = zoomjson::optionalValue(object, key, ValueKind::array, {});
    if (list)
        for (const auto& element : *list)
            if (!element.is_object()) zoomjson::fail(key, "expected an array of objects");
    return list;
}

template <typename T>
std::optional<std::vector<T>> recordList(const Json& object, const char* key) {
    const Json* value = zoomjson::member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_array()) zoomjson::fail(key, "expected an array");
    std::vector<T> list;
    list.reserve(value->size());
    for (const auto& element : *value) list.push_back(T::fromJson(element, key));
    return list;
}

bool presentAndNotNull(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && !found->is_null();
}

bool holdsMaskData(const Json& object) {
    for (const char* key : {"redactions", "highlights"}) {
        auto found = object.find(key);
        if (found == object.end() || found->is_null()) continue;
        if (!found->is_array() || !found->empty()) return true;
    }
    return false;
}

}  // namespace

ZoomTimelineDocument ZoomTimelineDocument::fromJson(const Json& value) {
    return decodeObject(value, nullptr);
}

ZoomTimelineDocument ZoomTimelineDocument::decodeObject(const Json& value,
                                                        std::vector<ZoomTimelineEvent>* streamedEvents) {
    json::requireObject(value, "document");
    const bool maskData = holdsMaskData(value);
    const bool zoomResponse = zoomtracks::documentContainsCameraZoomResponse(value);
    const bool splitFraction = zoomtracks::documentContainsCameraSceneSplitFraction(value);
    const bool landscapePolicy = presentAndNotNull(value, "landscapeLayoutPolicy");

    ZoomTimelineDocument document;
    try {
        const int64_t declared = json::requiredInt(value, "schemaVersion");
        if (declared > maxSupportedSchemaVersion) throw ZoomTimelineError::unsupportedSchemaVersion(declared);
        document.schemaVersion = declared;
        document.recordingId = json::requiredString(value, "recordingId");
        if (!isUuidString(document.recordingId)) zoomjson::fail("recordingId", "expected a UUID");
        std::transform(document.recordingId.begin(), document.recordingId.end(), document.recordingId.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        document.capturedAt = zoomjson::decodeDate(zoomjson::required(value, "capturedAt", {}), "capturedAt");
        document.capture = ZoomCaptureInfo::fromJson(zoomjson::required(value, "capture", {}), "capture");
        document.timeline =
            ZoomTimelineInfo::fromJson(zoomjson::required(value, "timeline", {}), "timeline", streamedEvents);
        document.segments_ = segmentsFromJson(zoomjson::required(value, "segments", {}), "segments");
        const auto bypassed = json::optionalBool(value, "automaticZoomsBypassed");
        document.zoomsRecordedBaseline_ = lenientOptional(value, "zoomsRecordedBaseline", [](const Json& v) {
            return ZoomRecordedZoomState::fromJson(v, "zoomsRecordedBaseline");
        });
        document.generator =
            ZoomGeneratorInfo::fromJson(zoomjson::required(value, "generator", {}), "generator");
        document.segmentsGeneratedAt = json::lenientDouble(value, "segmentsGeneratedAt");
        document.cameraBurnedIntoMaster = json::lenientBool(value, "cameraBurnedIntoMaster");
        document.captureIntent = json::lenientString(value, "captureIntent");
        document.backdrop = zoomjson::optionalValue(value, "backdrop", ValueKind::object, {});
        document.overlaysExcludedFromCapture = json::optionalBool(value, "overlaysExcludedFromCapture");
        document.camera_ = zoomjson::optionalValue(value, "camera", ValueKind::object, {});
        try {
            document.cameraRecordedBaseline_ =
                zoomjson::optionalValue(value, "cameraRecordedBaseline", ValueKind::object, {});
        } catch (const ZoomTimelineError&) {
            throw;
        } catch (const JsonError& error) {
            if (landscapePolicy)
                throw ZoomTimelineError::invalidLandscapeLayoutPolicy(
                    "The recorded camera baseline for this landscape layout is invalid: " + errorText(error));
        }
        document.overlayStyleRecordedBaseline = lenientOptional(
            value, "overlayStyleRecordedBaseline",
            [](const Json& v) { return ZoomOverlayStyle::fromJson(v, "overlayStyleRecordedBaseline"); });
        document.exportCanvas = json::optionalString(value, "exportCanvas");
        if (auto policy = json::optionalString(value, "landscapeLayoutPolicy")) {
            document.landscapeLayoutPolicy_ = zoomLandscapeLayoutPolicyFromRawValue(*policy);
            if (!document.landscapeLayoutPolicy_)
                throw ZoomTimelineError::invalidLandscapeLayoutPolicy("Unknown landscape layout policy “" +
                                                                      *policy + "”.");
        }
        document.canvasStackPosition = json::optionalString(value, "canvasStackPosition");
        document.canvasStackFraction = json::optionalDouble(value, "canvasStackFraction");
        document.canvasScreenFill = json::optionalBool(value, "canvasScreenFill");
        document.canvasFraming = zoomjson::optionalValue(value, "canvasFraming", ValueKind::object, {});
        document.sourceCrop = lenientOptional(
            value, "sourceCrop", [](const Json& v) { return ZoomPixelRect::fromJson(v, "sourceCrop"); });
        document.audio = zoomjson::optionalValue(value, "audio", ValueKind::object, {});
        document.redactions = listOfObjects(value, "redactions");
        document.highlights = listOfObjects(value, "highlights");
        document.captions = zoomjson::optionalValue(value, "captions", ValueKind::object, {});
        document.sourceCaptions = zoomjson::optionalValue(value, "sourceCaptions", ValueKind::object, {});
        document.versions = listOfObjects(value, "versions");
        if (document.versions)
            for (const auto& version : *document.versions)
                json::requiredString(version, "languageId", "versions");
        document.activeVersionId = json::optionalString(value, "activeVersionId");
        document.timelineRebasedBySeconds = json::optionalDouble(value, "timelineRebasedBySeconds");
        document.exportTrim = strictOptional(
            value, "exportTrim", [](const Json& v) { return ZoomExportTrim::fromJson(v, "exportTrim"); });
        document.sectionCuts = recordList<ZoomExportCutRange>(value, "sectionCuts");
        document.speedRegions = recordList<ZoomExportSpeedRegion>(value, "speedRegions");
        document.title = json::optionalString(value, "title");
        // A malformed edit or render date is dropped rather than making the recording unreadable.
        document.lastEditedAt = zoomjson::lenientDate(value, "lastEditedAt");
        document.lastRenderedAt = zoomjson::lenientDate(value, "lastRenderedAt");
        document.steps = zoomjson::optionalValue(value, "steps", ValueKind::object, {});
        document.socialBadges_ = zoomjson::optionalValue(value, "socialBadges", ValueKind::object, {});
        document.creatorBadgesEligible = json::optionalBool(value, "creatorBadgesEligible");

        if (bypassed.value_or(false)) document.setAutomaticZoomsBypassed(true);
        document.schemaVersion = document.requiredSchemaVersion();
        if (document.schemaVersion > maxSupportedSchemaVersion)
            throw ZoomTimelineError::unsupportedSchemaVersion(document.schemaVersion);
        document.validateMasks();
    } catch (const ZoomTimelineError&) {
        throw;
    } catch (const JsonError& error) {
        const std::string description = errorText(error);
        if (maskData) throw ZoomTimelineError::invalidMaskData(description);
        if (zoomResponse)
            throw ZoomTimelineError::invalidCameraZoomResponse(
                "The document containing a camera zoom response is invalid: " + description);
        if (splitFraction)
            throw ZoomTimelineError::invalidCameraSceneSplitFraction(
                "The document containing an authored camera split width is invalid: " + description);
        if (landscapePolicy)
            throw ZoomTimelineError::invalidLandscapeLayoutPolicy(
                "The document containing a landscape layout policy is invalid: " + description);
        throw;
    }
    return document;
}

}  // namespace doziv
