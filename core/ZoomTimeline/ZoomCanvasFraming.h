#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// How the screen recording sits inside the export canvas: its zoom and centre, fixed or following a
// path of keyframes. Reading is lenient key by key.
struct ZoomCanvasFraming {
    enum class Mode { fixed, follow };
    static constexpr double minimumScale = 1;
    static constexpr double maximumScale = 3;
    static constexpr std::string_view flagKey = "enableCanvasFraming";
    static constexpr std::string_view autoFollowFlagKey = "enableCanvasAutoFollow";

    double scale = 1;
    double centerX = 0.5;
    double centerY = 0.5;
    std::optional<std::string> mode;  // kept verbatim; anything but "follow" is fixed
    std::optional<std::vector<ZoomPathKeyframe>> followKeyframes;

    Mode resolvedMode() const { return mode == "follow" ? Mode::follow : Mode::fixed; }
    bool isFollowActive() const;
    bool isDefault() const;
    ZoomCanvasFraming clamped() const;
    ZoomCanvasFraming strippingFollow() const;
    // None when scale or centre is not finite; keyframes filtered and ordered.
    std::optional<ZoomCanvasFraming> sanitizedOrNil() const;
    // The follow planner answers the path's centre (master pixels) at a time.
    using FollowPlanner = std::function<std::optional<ZoomPoint>(
        double time, const std::vector<ZoomPathKeyframe>&, bool reduceMotion)>;
    ZoomCanvasFraming resolved(double time, const Rect& masterRect, bool reduceMotion,
                               const FollowPlanner& planner) const;

    Json toJson() const;
    static ZoomCanvasFraming fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCanvasFraming&, const ZoomCanvasFraming&) = default;
};

}  // namespace doziv
