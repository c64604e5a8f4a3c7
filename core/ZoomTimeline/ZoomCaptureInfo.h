#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A rectangle in capture pixels (origin top-left of the captured area, y down).
struct ZoomPixelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static ZoomPixelRect fromRect(const Rect& rect);  // width and height never negative
    Rect cgRect() const;
    // Finite values, positive size, finite far edges.
    bool isUsable() const;

    Json toJson() const;
    static ZoomPixelRect fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomPixelRect&, const ZoomPixelRect&) = default;
};

struct ZoomPixelSize {
    int64_t width = 0;
    int64_t height = 0;

    Json toJson() const;
    static ZoomPixelSize fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomPixelSize&, const ZoomPixelSize&) = default;
};

// What was captured and how recorded positions relate to the master video.
struct ZoomCaptureInfo {
    enum class CaptureMode { display, region, window };
    static std::string_view rawValue(CaptureMode mode);
    static std::optional<CaptureMode> fromRawValue(std::string_view text);

    static constexpr std::string_view canonicalCoordinateSpace = "displayTopLeftEvenPixels";

    CaptureMode mode = CaptureMode::display;
    uint32_t displayID = 0;
    ZoomPixelRect masterRect;
    ZoomPixelSize outputSize;
    std::string coordinateSpace{canonicalCoordinateSpace};
    std::optional<double> displayBackingScale;
    std::optional<bool> includeWatermark;

    static ZoomCaptureInfo make(CaptureMode mode, uint32_t displayID, const Rect& masterRect,
                                int64_t outputWidth, int64_t outputHeight,
                                std::string coordinateSpace = std::string(canonicalCoordinateSpace),
                                std::optional<double> displayBackingScale = std::nullopt,
                                std::optional<bool> includeWatermark = std::nullopt);

    Json toJson() const;
    static ZoomCaptureInfo fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCaptureInfo&, const ZoomCaptureInfo&) = default;
};

}  // namespace doziv
