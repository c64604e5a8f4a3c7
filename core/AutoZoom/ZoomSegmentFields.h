#pragma once
#include "Video/ZoomMotionStyle.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <optional>
#include <string>

namespace doziv {

// The segment members that the document carries through untyped and automatic zooms read.
class ZoomSegmentFields {
public:
    static std::optional<ZoomMotionStyle> motionStyle(const ZoomSegment& segment);
    // The style the segment names, else the fallback; letter case counts.
    static ZoomMotionStyle resolvedMotionStyle(const ZoomSegment& segment, ZoomMotionStyle fallback);
    static std::optional<std::string> rule(const ZoomSegment& segment);
    static bool framingRepairOptOut(const ZoomSegment& segment);
};

}  // namespace doziv
