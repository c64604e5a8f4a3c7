#pragma once
#include "Interaction/ZoomStepStyle.h"
#include "ZoomTimeline/ZoomStepCaptureContext.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

enum class ZoomStepNumberingMode { numeric, letters, roman };
enum class ZoomStepPersistenceMode { oneAtATime, automatic, always };
enum class ZoomStepAnchoring { content, screen };
ZoomStepNumberingMode zoomStepNumberingMode(const std::optional<std::string>& documentValue);
ZoomStepPersistenceMode zoomStepPersistenceMode(const std::optional<std::string>& documentValue);
ZoomStepAnchoring zoomStepAnchoring(const std::optional<std::string>& documentValue);
std::string_view rawValue(ZoomStepNumberingMode mode);
std::string_view rawValue(ZoomStepPersistenceMode mode);
// A badge number in the mode's notation; the empty text below 1.
std::string formatStepNumber(ZoomStepNumberingMode mode, int64_t number);

// One numbered badge pinned to a point of the recording (master pixels) from `appearTime` on.
struct ZoomStepMarker {
    std::string id;
    double x = 0;
    double y = 0;
    double appearTime = 0;
    std::optional<double> disappearTime;
    std::optional<double> fadeIn;
    std::optional<double> fadeOut;
    std::optional<std::string> manualLabel;
    std::optional<bool> skipNumbering;
    std::optional<bool> restartNumberingHere;
    std::optional<std::string> name;
    std::optional<bool> showBadge;
    std::optional<bool> locked;
    std::optional<std::string> anchoring;
    std::optional<ZoomStepStyle> styleOverride;
    std::optional<ZoomStepCaptureContext> context;
    std::optional<bool> detachedFromVideo;
    std::optional<bool> endsAtNextStep;

    bool isBadgeVisible() const;
    bool isScreenAnchored() const;
    // The marker's time in the video, nothing when it has no place there (detached, cut, trimmed off).
    std::optional<double> videoAnchorTime(const std::vector<std::pair<double, double>>& cuts,
                                          std::optional<std::pair<double, double>> trim,
                                          std::optional<double> videoDuration) const;
    // 16 lowercase hexadecimal digits: FNV-1a over the step's content.
    std::string contentHash() const;

    Json toJson() const;
    static ZoomStepMarker fromJson(const Json& value);
    friend bool operator==(const ZoomStepMarker&, const ZoomStepMarker&) = default;
};

// The numbered step markers of a recording, stored under "steps" in the zoom timeline sidecar.
struct ZoomStepTrack {
    using Interval = std::pair<double, double>;

    std::vector<ZoomStepMarker> markers;
    ZoomStepStyle style = ZoomStepStyle::filledPreset();
    std::string numberingMode{"numeric"};
    bool autoNumber = true;
    std::optional<std::string> persistence;

    std::vector<ZoomStepMarker> sortedMarkers() const;
    std::map<std::string, std::string> displayLabels(bool includeHiddenBadges) const;
    std::map<std::string, Interval> visibleIntervals(double videoDuration,
                                                     std::vector<double> boundaries) const;
    std::optional<Interval> visibleInterval(const ZoomStepMarker& marker, double videoDuration,
                                            std::vector<double> boundaries) const;
    std::optional<Interval> visibleInterval(const ZoomStepMarker& marker, double videoDuration) const;
    static std::vector<double> navigationBoundaryTimes(const std::vector<ZoomTimelineEvent>& events);

    Json toJson() const;
    // A marker whose id repeats an earlier one's gets a fresh one ("<id>~2", "<id>~3"…), so that labels
    // and intervals, keyed by id, name every marker.
    static ZoomStepTrack fromJson(const Json& value);
    friend bool operator==(const ZoomStepTrack&, const ZoomStepTrack&) = default;
};

}  // namespace doziv
