#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

enum class ZoomRedactionStyle { pixelate, solid, blur };
enum class ZoomRedactionIntensity { medium, high, maximum };
std::string_view rawValue(ZoomRedactionStyle style);
std::string_view rawValue(ZoomRedactionIntensity intensity);
double parameterMultiplier(ZoomRedactionIntensity intensity);

// A hidden area of the recording over a time range. Unknown styles and intensities read as the
// strongest concealment (solid, maximum), so an area is never shown because its look is unknown.
struct ZoomRedactionRegion {
    std::string id;
    double start = 0;
    double end = 0;
    ZoomPixelRect rect;
    ZoomRedactionStyle style = ZoomRedactionStyle::solid;
    std::optional<ZoomRedactionIntensity> intensity;

    bool isActive(double time) const { return start <= time && time <= end; }
    ZoomRedactionIntensity effectiveIntensity() const {
        return intensity.value_or(ZoomRedactionIntensity::medium);
    }

    Json toJson() const;
    static ZoomRedactionRegion fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomRedactionRegion&, const ZoomRedactionRegion&) = default;
};

}  // namespace doziv
