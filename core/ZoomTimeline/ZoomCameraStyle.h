#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The look of the camera bubble as the studio chose it. Only JSON types are checked: limits and
// defaults are applied when drawing, so out-of-range values round-trip unchanged.
struct ZoomCameraStyle {
    std::string shape;
    double cornerRadiusFraction = 0;
    double borderWidth = 0;
    std::optional<std::vector<double>> borderColor;
    bool shadowEnabled = false;
    std::optional<double> shadowRadius;
    std::optional<double> shadowOpacity;
    std::optional<double> shadowOffsetY;
    std::optional<double> cropScale;
    std::optional<double> cropOffsetX;
    std::optional<double> cropOffsetY;
    std::optional<std::string> frameId;
    std::optional<std::vector<double>> frameAccent;

    Json toJson() const;
    static ZoomCameraStyle fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCameraStyle&, const ZoomCameraStyle&) = default;
};

}  // namespace doziv
