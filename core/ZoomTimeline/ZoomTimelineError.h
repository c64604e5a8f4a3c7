#pragma once
#include "Utilities/Error.h"

#include <cstdint>
#include <string>

namespace doziv {

enum class ZoomTimelineErrorCode {
    unsupportedSchemaVersion,
    wouldDowngradeSchema,
    invalidMaskData,
    invalidCameraZoomResponse,
    invalidCameraSceneSplitFraction,
    invalidLandscapeLayoutPolicy,
    invalidCreatorData,
    sidecarNotFound,
    invalidCaptureInfo,
    schemaUpgradeSourceChanged,
    preparedWriteSourceChanged,
};

// Errors of reading and writing the zoom timeline sidecar; description() is the text the user sees.
class ZoomTimelineError : public TypedError<ZoomTimelineErrorCode> {
public:
    static ZoomTimelineError unsupportedSchemaVersion(int64_t version);
    static ZoomTimelineError wouldDowngradeSchema(int64_t existing, int64_t incoming);
    static ZoomTimelineError invalidMaskData(const std::string& text);
    static ZoomTimelineError invalidCameraZoomResponse(const std::string& text);
    static ZoomTimelineError invalidCameraSceneSplitFraction(const std::string& text);
    static ZoomTimelineError invalidLandscapeLayoutPolicy(const std::string& text);
    static ZoomTimelineError invalidCreatorData(const std::string& text);
    static ZoomTimelineError sidecarNotFound();
    static ZoomTimelineError invalidCaptureInfo();
    static ZoomTimelineError schemaUpgradeSourceChanged();
    static ZoomTimelineError preparedWriteSourceChanged();

    // The version of unsupportedSchemaVersion, the existing one of wouldDowngradeSchema.
    int64_t version() const { return first_; }
    int64_t existing() const { return first_; }
    int64_t incoming() const { return second_; }
    // The detail text of the cases that carry one.
    const std::string& text() const { return text_; }

private:
    ZoomTimelineError(ZoomTimelineErrorCode code, const std::string& description, int64_t first = 0,
                      int64_t second = 0, std::string text = {});
    int64_t first_;
    int64_t second_;
    std::string text_;
};

}  // namespace doziv
