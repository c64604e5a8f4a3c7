#include "AutoZoom/ZoomSegmentFields.h"

namespace doziv {

namespace {

const std::string* stringMember(const ZoomSegment& segment, const char* key) {
    const auto it = segment.otherFields.find(key);
    if (it == segment.otherFields.end() || !it->is_string()) return nullptr;
    return &it->get_ref<const std::string&>();
}

}  // namespace

std::optional<ZoomMotionStyle> ZoomSegmentFields::motionStyle(const ZoomSegment& segment) {
    const std::string* text = stringMember(segment, "motion");
    if (!text) return std::nullopt;
    return zoomMotionStyleFromRawValue(*text);
}

ZoomMotionStyle ZoomSegmentFields::resolvedMotionStyle(const ZoomSegment& segment, ZoomMotionStyle fallback) {
    return motionStyle(segment).value_or(fallback);
}

std::optional<std::string> ZoomSegmentFields::rule(const ZoomSegment& segment) {
    const std::string* text = stringMember(segment, "rule");
    if (!text) return std::nullopt;
    return *text;
}

bool ZoomSegmentFields::framingRepairOptOut(const ZoomSegment& segment) {
    const auto it = segment.otherFields.find("framingRepairOptOut");
    return it != segment.otherFields.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace doziv
