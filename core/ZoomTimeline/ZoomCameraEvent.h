#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// Why the camera bubble is hidden.
enum class ZoomCameraHiddenReason { user, outsideCapture, unavailableGeometry };
std::string_view rawValue(ZoomCameraHiddenReason reason);
std::optional<ZoomCameraHiddenReason> zoomCameraHiddenReasonFromRawValue(std::string_view text);

// One event of the camera track. What it does follows from the fields it carries: all four of x, y,
// w, h place the bubble; "visible" shows or hides it; "mirrored" changes mirroring from here on.
struct ZoomCameraEvent {
    double t = 0;
    std::optional<double> x, y, w, h;
    std::optional<bool> visible;
    std::optional<ZoomCameraHiddenReason> hiddenReason;
    std::optional<bool> mirrored;
    std::optional<bool> sceneTransition;
    // Set by the scene compiler; never written.
    bool isDiscretePlacement = false;
    std::optional<double> preparedVisibilityDuration;

    static ZoomCameraEvent geometry(double t, const Rect& rect,
                                    std::optional<bool> sceneTransition = std::nullopt);
    static ZoomCameraEvent hidden(double t, std::optional<bool> sceneTransition = std::nullopt,
                                  std::optional<ZoomCameraHiddenReason> reason = std::nullopt);
    static ZoomCameraEvent mirror(double t, bool mirrored);

    std::optional<Rect> rect() const;
    bool isGeometry() const { return x && y && w && h; }
    bool isHidden() const { return visible && !*visible; }

    Json toJson() const;
    static ZoomCameraEvent fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCameraEvent&, const ZoomCameraEvent&) = default;
};

}  // namespace doziv
