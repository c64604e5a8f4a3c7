#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomTypingHandoff.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

struct ZoomPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ZoomPoint&, const ZoomPoint&) = default;
};

// How a zoom's centre moves; "static" keeps it on its centre, "follow" follows the path keyframes.
enum class ZoomTrackingMode { staticCenter, follow };
std::string_view rawValue(ZoomTrackingMode mode);
std::optional<ZoomTrackingMode> zoomTrackingModeFromRawValue(std::string_view text);

// One point of a framing path: seconds on the timeline clock, capture pixels.
struct ZoomPathKeyframe {
    double t = 0;
    double x = 0;
    double y = 0;

    ZoomPoint point() const { return {x, y}; }
    Json toJson() const;
    static ZoomPathKeyframe fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomPathKeyframe&, const ZoomPathKeyframe&) = default;
};

// One zoom on the timeline. The fields the document classifies and sanitises are typed; every other
// member of the segment's JSON object is carried through unchanged in `otherFields`.
struct ZoomSegment {
    enum class Source { automatic, user };
    static std::string_view rawValue(Source source);  // "auto", "user"
    static std::optional<Source> sourceFromRawValue(std::string_view text);

    std::string id;
    double start = 0;
    double end = 0;
    ZoomPoint center;
    double scale = 1;
    Source source = Source::automatic;
    std::optional<ZoomTrackingMode> trackingMode;
    std::optional<std::vector<ZoomPathKeyframe>> centerKeyframes;
    std::optional<std::string> pathOrigin;
    std::optional<std::string> framingTarget;
    std::optional<std::string> pointerGuidance;
    std::optional<bool> enabled;
    std::optional<bool> enabledBeforeMasterBypass;
    Json otherFields = Json::object();
    // Set while one delivery is built (outgoing on the leaving zoom, incoming on the receiving one);
    // never written to the sidecar.
    std::optional<ZoomTypingHandoff> typingHandoff;
    std::optional<ZoomTypingHandoff> incomingTypingHandoff;

    ZoomTrackingMode resolvedTrackingMode() const;
    bool isFollowPath() const;
    bool isCursorPathFollow() const;
    bool hasSynthesizedPanPrefix() const;
    bool isSynthesizedPan() const;
    bool isFittedToTarget() const;
    bool isEnabled() const;  // absent counts as enabled
    // The master switch of automatic zooms applied to this segment: automatic segments are disabled with
    // their state saved; a saved state is restored when the switch is off.
    ZoomSegment applyingAutomaticZoomBypass(bool bypassed) const;

    Json toJson() const;
    static ZoomSegment fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomSegment&, const ZoomSegment&) = default;
};

// The enabled segments in order (the same list when none is disabled).
std::vector<ZoomSegment> enabledOnly(const std::vector<ZoomSegment>& segments);

}  // namespace doziv
