#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class ZoomHighlightDim { medium, high, maximum };
std::string_view rawValue(ZoomHighlightDim dim);
double dimOpacity(ZoomHighlightDim dim);

// A highlighted area of the recording over a time range: everything around it is dimmed.
struct ZoomHighlightRegion {
    std::string id;
    double start = 0;
    double end = 0;
    ZoomPixelRect rect;
    std::optional<ZoomHighlightDim> dim;

    bool isActive(double time) const { return start <= time && time <= end; }
    ZoomHighlightDim effectiveDim() const { return dim.value_or(ZoomHighlightDim::medium); }

    Json toJson() const;
    static ZoomHighlightRegion fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomHighlightRegion&, const ZoomHighlightRegion&) = default;
};

}  // namespace doziv
