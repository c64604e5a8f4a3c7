#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// How the camera bubble shrinks while a zoom magnifies the screen. Every value has version 1 and a
// finite size factor from 0.4 to 1.0: no way of building one yields anything else.
class ZoomCameraZoomResponse {
public:
    static constexpr int64_t currentVersion = 1;
    static constexpr double defaultSizeFactor = 0.6;
    static constexpr double minimumSizeFactor = 0.4;
    static constexpr double maximumSizeFactor = 1.0;
    static constexpr std::string_view triggerZoomMagnification = "zoomMagnification";
    static constexpr std::string_view anchorCenter = "center";

    // Throws ZoomTimelineError::invalidCameraZoomResponse outside 0.4 ... 1.0.
    explicit ZoomCameraZoomResponse(double sizeFactor);
    static const ZoomCameraZoomResponse& defaultResponse();
    // The occlusion modes a track with a response may use: "shrink" and "none".
    static void validate(const std::optional<std::string>& mode);

    int64_t version() const { return currentVersion; }
    double sizeFactor() const { return sizeFactor_; }

    Json toJson() const;
    // Every failure is ZoomTimelineError::invalidCameraZoomResponse.
    static ZoomCameraZoomResponse fromJson(const Json& value);
    friend bool operator==(const ZoomCameraZoomResponse&, const ZoomCameraZoomResponse&) = default;

private:
    double sizeFactor_;
};

}  // namespace doziv
