#include "ZoomTimeline/ZoomTimelineError.h"

#include <fmt/format.h>

namespace doziv {

ZoomTimelineError::ZoomTimelineError(ZoomTimelineErrorCode code, const std::string& description,
                                     int64_t first, int64_t second, std::string text)
    : TypedError(code, description), first_(first), second_(second), text_(std::move(text)) {}

ZoomTimelineError ZoomTimelineError::unsupportedSchemaVersion(int64_t version) {
    return {ZoomTimelineErrorCode::unsupportedSchemaVersion,
            fmt::format("Unsupported zoom timeline schema version {}", version), version};
}

ZoomTimelineError ZoomTimelineError::wouldDowngradeSchema(int64_t existing, int64_t incoming) {
    return {ZoomTimelineErrorCode::wouldDowngradeSchema,
            fmt::format("Cannot overwrite zoom edit data version {} with older version {}. Reopen the "
                        "recording before saving.",
                        existing, incoming),
            existing, incoming};
}

ZoomTimelineError ZoomTimelineError::invalidMaskData(const std::string& text) {
    return {
        ZoomTimelineErrorCode::invalidMaskData,
        "This recording’s masks could not be read safely. Restore valid edit data before exporting. " + text,
        0, 0, text};
}

ZoomTimelineError ZoomTimelineError::invalidCameraZoomResponse(const std::string& text) {
    return {ZoomTimelineErrorCode::invalidCameraZoomResponse, "Cannot use this camera zoom response. " + text,
            0, 0, text};
}

ZoomTimelineError ZoomTimelineError::invalidCameraSceneSplitFraction(const std::string& text) {
    return {ZoomTimelineErrorCode::invalidCameraSceneSplitFraction,
            "Cannot use this camera split layout. " + text, 0, 0, text};
}

ZoomTimelineError ZoomTimelineError::invalidLandscapeLayoutPolicy(const std::string& text) {
    return {ZoomTimelineErrorCode::invalidLandscapeLayoutPolicy, "Cannot use this landscape layout. " + text,
            0, 0, text};
}

ZoomTimelineError ZoomTimelineError::invalidCreatorData(const std::string& text) {
    return {ZoomTimelineErrorCode::invalidCreatorData,
            "This recording’s Creator badge could not be read safely. " + text, 0, 0, text};
}

ZoomTimelineError ZoomTimelineError::sidecarNotFound() {
    return {ZoomTimelineErrorCode::sidecarNotFound, "Dazu timeline sidecar not found"};
}

ZoomTimelineError ZoomTimelineError::invalidCaptureInfo() {
    return {ZoomTimelineErrorCode::invalidCaptureInfo, "Invalid capture info in zoom timeline"};
}

ZoomTimelineError ZoomTimelineError::schemaUpgradeSourceChanged() {
    return {ZoomTimelineErrorCode::schemaUpgradeSourceChanged,
            "The recording changed while its recovery copy was being saved. Reopen the recording before "
            "saving."};
}

ZoomTimelineError ZoomTimelineError::preparedWriteSourceChanged() {
    return {ZoomTimelineErrorCode::preparedWriteSourceChanged,
            "The recording changed while its edits were being prepared. Please save again."};
}

}  // namespace doziv
