#pragma once
#include "Utilities/Json.h"
#include "Utilities/Storage/RecordingDocumentOrigin.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomExportCutRange.h"
#include "ZoomTimeline/ZoomGeneratorInfo.h"
#include "ZoomTimeline/ZoomOverlayStyle.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

class ZoomSegmentGenerator;
struct ZoomSegmentGeneratorPolicy;
struct ZoomTimelinePreparedWrite;
struct ZoomTimelineFileIdentity;

// Which landscape camera layouts a document may use.
enum class ZoomLandscapeLayoutPolicy { legacy, splitV1, splitStageV1 };
std::string_view rawValue(ZoomLandscapeLayoutPolicy policy);
std::optional<ZoomLandscapeLayoutPolicy> zoomLandscapeLayoutPolicyFromRawValue(std::string_view text);

// The segments and the bypass flag right after the first generation of automatic zooms.
struct ZoomRecordedZoomState {
    std::vector<ZoomSegment> segments;
    bool automaticZoomsBypassed = false;

    Json toJson() const;
    static ZoomRecordedZoomState fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomRecordedZoomState&, const ZoomRecordedZoomState&) = default;
};

// The edit document of one recording, stored as a JSON sidecar beside the master video. Records owned
// by the studio's edit tracks (camera, captions, steps, badges, masks, backdrop, audio, framing) are kept
// as the JSON values they were read as, checked for type, depth and finite numbers.
class ZoomTimelineDocument {
public:
    using Path = std::filesystem::path;
    using Date = json::SystemTime;

    static constexpr int64_t currentSchemaVersion = 2;
    static constexpr int64_t cursorTraceSchemaVersion = 3;
    static constexpr int64_t languageVersionsSchemaVersion = 4;
    static constexpr int64_t authoredZoomStateSchemaVersion = 6;
    static constexpr int64_t cameraZoomResponseSchemaVersion = 7;
    static constexpr int64_t cursorCaptureStateSchemaVersion = 8;
    static constexpr int64_t creatorBadgeSchemaVersion = 9;
    static constexpr int64_t cameraSceneSplitFractionSchemaVersion = 10;
    static constexpr int64_t landscapeSplitLayoutSchemaVersion = 11;
    static constexpr int64_t landscapeStageLayoutSchemaVersion = 12;
    static constexpr int64_t maxSupportedSchemaVersion = 12;

    static constexpr std::string_view sidecarExtension = "doziv-zoom.json";
    static constexpr std::string_view schemaUpgradeBackupTag = "pre-authoring-v6";
    static constexpr std::string_view cameraResponseUpgradeBackupTag = "pre-camera-response-v7";
    static constexpr std::string_view burnedInCameraSuppressionReason = "burnedInCamera";
    static constexpr std::string_view agentRecordingSuppressionReason = "agentRecording";
    static constexpr std::string_view agentCaptureIntent = "agent";
    static constexpr double minimumSegmentDuration = 0.05;
    static constexpr double minimumScale = 1.0;
    static constexpr double maximumScale = 4.0;

    ZoomTimelineDocument() = default;
    // A document as the interaction recorder starts one: schema 2, a new identity, no segments.
    static ZoomTimelineDocument makeForCapture(ZoomCaptureInfo capture, Date capturedAt);

    // Plain fields, read and written freely.
    RecordingDocumentOrigin storageOrigin;
    int64_t schemaVersion = currentSchemaVersion;
    std::string recordingId;
    Date capturedAt{};
    ZoomCaptureInfo capture;
    ZoomTimelineInfo timeline;
    ZoomGeneratorInfo generator = ZoomGeneratorInfo::intentAwareV1();
    std::optional<double> segmentsGeneratedAt;
    std::optional<bool> cameraBurnedIntoMaster;
    std::optional<std::string> captureIntent;
    std::optional<Json> backdrop;
    std::optional<bool> overlaysExcludedFromCapture;
    std::optional<ZoomOverlayStyle> overlayStyleRecordedBaseline;
    std::optional<std::string> exportCanvas;
    std::optional<std::string> canvasStackPosition;
    std::optional<double> canvasStackFraction;
    std::optional<bool> canvasScreenFill;
    std::optional<Json> canvasFraming;
    std::optional<ZoomPixelRect> sourceCrop;
    std::optional<Json> audio;
    std::optional<Json> redactions;  // array of hidden areas
    std::optional<Json> highlights;  // array of highlighted areas
    std::optional<Json> captions;
    std::optional<Json> sourceCaptions;
    std::optional<Json> versions;  // array of language versions
    std::optional<std::string> activeVersionId;
    std::optional<double> timelineRebasedBySeconds;
    std::optional<ZoomExportTrim> exportTrim;
    std::optional<std::vector<ZoomExportCutRange>> sectionCuts;
    std::optional<std::vector<ZoomExportSpeedRegion>> speedRegions;
    std::optional<std::string> title;
    std::optional<Date> lastEditedAt;
    std::optional<Date> lastRenderedAt;
    std::optional<Json> steps;
    std::optional<bool> creatorBadgesEligible;

    // Fields whose changes keep the schema version current.
    const std::vector<ZoomSegment>& segments() const { return segments_; }
    void setSegments(std::vector<ZoomSegment> segments);
    void updateSegments(const std::function<void(std::vector<ZoomSegment>&)>& change);
    const std::optional<ZoomRecordedZoomState>& zoomsRecordedBaseline() const {
        return zoomsRecordedBaseline_;
    }
    void setZoomsRecordedBaseline(std::optional<ZoomRecordedZoomState> baseline);
    const std::optional<Json>& camera() const { return camera_; }
    void setCamera(std::optional<Json> camera);
    const std::optional<Json>& cameraRecordedBaseline() const { return cameraRecordedBaseline_; }
    void setCameraRecordedBaseline(std::optional<Json> camera);
    const std::optional<ZoomLandscapeLayoutPolicy>& landscapeLayoutPolicy() const {
        return landscapeLayoutPolicy_;
    }
    void setLandscapeLayoutPolicy(std::optional<ZoomLandscapeLayoutPolicy> policy);
    const std::optional<Json>& socialBadges() const { return socialBadges_; }
    void setSocialBadges(std::optional<Json> badges);
    // Held only as true or absent.
    const std::optional<bool>& automaticZoomsBypassed() const { return automaticZoomsBypassed_; }
    void setAutomaticZoomsBypassed(bool bypassed);

    // Schema versions.
    int64_t requiredSegmentSchemaVersion() const;
    int64_t requiredSchemaVersion() const;
    void stampLanguageVersionsSchemaIfNeeded();
    void markSegmentsGenerated(Date date);

    // Queries.
    bool containsAuthoredCameraSceneSplitFraction() const;
    std::optional<std::string> autoZoomSuppressionReason() const;
    bool isCameraBurnedIntoMaster() const;
    bool hasValidCaptureGeometry() const;
    int64_t clickClassCandidateCount() const;

    // JSON. toJson writes the stored schema version; fromJson reads with the required, strict and
    // lenient keys, refuses newer schemas and classifies failures as ZoomTimelineError where it can.
    Json toJson() const;
    static ZoomTimelineDocument fromJson(const Json& value);
    void validateMasks() const;
    void validateCameraZoomResponses() const;

    // Sanitising: a copy whose values are usable by playback, rendering and editing.
    ZoomTimelineDocument sanitized() const;
    void overlayVoiceFields(const ZoomTimelineDocument& other);

    // Automatic zooms.
    bool needsSegmentGeneration() const;
    std::optional<std::string> generateSegmentsIfNeeded(const ZoomSegmentGenerator& generator,
                                                        const ZoomSegmentGeneratorPolicy& policy,
                                                        std::optional<double> durationHint, Date now);

    // Live edits made lasting at the end of a capture.
    ZoomTimelineDocument materializingRewindCutsIntoSectionCuts(double duration) const;
    ZoomTimelineDocument materializingStepMarksIntoStepTrack(double duration) const;
    ZoomTimelineDocument rebasingTimelineEvents(double offset) const;
    void bindStorageOrigin(const std::optional<RecordingProjectStorage::Reference>& reference);

    // Sidecar files.
    static Path sidecarURL(const Path& videoURL);
    static Path masterURL(const Path& sidecarURL);  // always ".mp4"
    static ZoomTimelineDocument load(const Path& sidecarURL);
    static ZoomTimelineDocument decode(std::string_view bytes);
    std::string encodedData() const;         // pretty, sorted keys
    std::string encodedCompactData() const;  // compact, sorted keys
    void write(const Path& sidecarURL) const;
    bool writeIfChanged(const Path& sidecarURL) const;
    void writeCrashFlush(const Path& sidecarURL) const;
    ZoomTimelinePreparedWrite prepareWrite(
        const Path& sidecarURL, const std::optional<ZoomTimelineFileIdentity>& expectedIdentity) const;
    void validatePreparedWriteDestination(const Path& sidecarURL) const;

    // Everything but the storage origin.
    friend bool operator==(const ZoomTimelineDocument&, const ZoomTimelineDocument&) = default;

private:
    Json buildJson(const std::string* eventsPlaceholder, int64_t version) const;
    static ZoomTimelineDocument decodeObject(const Json& value,
                                             std::vector<ZoomTimelineEvent>* streamedEvents);
    static ZoomTimelineDocument decodeStreaming(std::string_view bytes);
    void runSegmentChangeHook();
    void runCameraChangeHook();
    ZoomTimelineDocument documentForFirstWrite(const Path& destination) const;
    const ZoomTimelineDocument& forFirstWrite(const Path& destination,
                                              std::optional<ZoomTimelineDocument>& storage) const;
    std::string encodeForWrite(bool pretty) const;
    void preservePreviousSchemaIfNeeded(const Path& sidecarURL) const;
    // Writes under the save lease and the sidecar lock, pretty-printed or compact; with `onlyIfChanged`
    // an identical file on disk is left alone. Returns whether it wrote.
    bool writeUnderLock(const Path& sidecarURL, bool compact, bool onlyIfChanged) const;

    std::vector<ZoomSegment> segments_;
    std::optional<bool> automaticZoomsBypassed_;
    std::optional<ZoomRecordedZoomState> zoomsRecordedBaseline_;
    std::optional<Json> camera_;
    std::optional<Json> cameraRecordedBaseline_;
    std::optional<ZoomLandscapeLayoutPolicy> landscapeLayoutPolicy_;
    std::optional<Json> socialBadges_;
};

}  // namespace doziv
