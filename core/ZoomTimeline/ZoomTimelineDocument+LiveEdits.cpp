#include "ZoomTimeline/ZoomSegmentGenerator.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace doziv {

using Type = ZoomTimelineEvent::EventType;

namespace {

constexpr double kMinimumCutDuration = 0.2;
constexpr double kMinimumKeptDuration = 1.0;
constexpr double kKeptDurationTolerance = 0.0001;
constexpr double kStepMarkClickWindow = 0.05;
constexpr double kStepMarkerFadeOut = 0.3;
constexpr double kMinimumRebaseOffset = 0.0005;

using Range = std::pair<double, double>;

// Ranges clamped to 0...duration, sorted, touching or overlapping ones joined, short ones dropped.
std::vector<Range> normalizedCuts(std::vector<Range> ranges, double duration) {
    std::vector<Range> clamped;
    for (auto [start, end] : ranges) {
        start = std::clamp(start, 0.0, duration);
        end = std::clamp(end, 0.0, duration);
        if (start < end) clamped.emplace_back(start, end);
    }
    std::sort(clamped.begin(), clamped.end());
    std::vector<Range> joined;
    for (const auto& range : clamped) {
        if (!joined.empty() && range.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    std::erase_if(joined, [](const Range& r) { return r.second - r.first < kMinimumCutDuration; });
    return joined;
}

bool isFiniteValue(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

Json defaultStepTrack() {
    return Json{{"markers", Json::array()},
                {"style",
                 {{"shape", "filledCircle"},
                  {"colorHex", "#7C3AED"},
                  {"textColorHex", "#FFFFFF"},
                  {"size", 44},
                  {"opacity", 1},
                  {"shadowRadius", 6},
                  {"animationIn", "none"}}},
                {"numberingMode", "numeric"},
                {"autoNumber", true}};
}

}  // namespace

ZoomTimelineDocument ZoomTimelineDocument::materializingRewindCutsIntoSectionCuts(double duration) const {
    const auto& events = timeline.events;
    if (std::none_of(events.begin(), events.end(), [](const auto& e) { return e.type == Type::rewindCut; }))
        return *this;
    const double d = duration > 0 ? duration : 0;
    std::vector<ZoomExportCutRange> candidates;
    for (const auto& event : events) {
        if (event.type != Type::rewindCut) continue;
        const double s = event.start.value_or(event.t);
        if (!std::isfinite(s) || !std::isfinite(event.t) || !(s < event.t)) continue;
        const double start = std::min(d > 0 ? d : s, std::max(s, 0.0));
        const double end = std::min(d > 0 ? d : event.t, std::max(event.t, 0.0));
        if (end - start >= kMinimumCutDuration) candidates.push_back({start, end, std::string("liveRewind")});
    }
    ZoomTimelineDocument copy = *this;
    std::erase_if(copy.timeline.events, [](const auto& e) { return e.type == Type::rewindCut; });
    if (candidates.empty()) return copy;
    const auto existing = sectionCuts.value_or(std::vector<ZoomExportCutRange>{});
    std::vector<Range> accepted;
    for (const auto& cut : existing)
        if (auto range = cut.closedRange()) accepted.push_back(*range);
    double length = d;
    if (length <= 0) {
        for (const auto& cut : candidates) length = std::max(length, cut.end);
        for (const auto& range : accepted) length = std::max(length, range.second);
    }
    if (!(length > 0)) return copy;
    std::vector<ZoomExportCutRange> added;
    for (const auto& candidate : candidates) {
        auto range = candidate.closedRange();
        if (!range) continue;
        auto trial = accepted;
        trial.push_back(*range);
        double cut = 0;
        for (const auto& r : normalizedCuts(trial, length)) cut += r.second - r.first;
        if (length - cut + kKeptDurationTolerance >= kMinimumKeptDuration) {
            accepted.push_back(*range);
            added.push_back(candidate);
        }
    }
    if (!added.empty()) {
        auto cuts = existing;
        cuts.insert(cuts.end(), added.begin(), added.end());
        copy.sectionCuts = std::move(cuts);
    }
    return copy;
}

ZoomTimelineDocument ZoomTimelineDocument::materializingStepMarksIntoStepTrack(double duration) const {
    const auto& events = timeline.events;
    if (events.empty() || std::none_of(events.begin(), events.end(), [](const auto& e) {
            return e.type == Type::stepMark || e.type == Type::stepMarkUndo;
        }))
        return *this;
    std::map<std::tuple<double, double, double>, size_t> byInteraction;
    std::map<std::pair<double, double>, size_t> byPoint;
    std::vector<std::pair<size_t, std::optional<size_t>>> marks;
    std::set<size_t> undoneSources;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& event = events[i];
        if (event.type == Type::click || event.type == Type::rightClick) {
            if (isFiniteValue(event.x) && isFiniteValue(event.y) && std::isfinite(event.t)) {
                byInteraction[{event.t, *event.x, *event.y}] = i;
                byPoint[{*event.x, *event.y}] = i;
            }
        } else if (event.type == Type::stepMark) {
            std::optional<size_t> source;
            if (event.x && event.y) {
                if (isFiniteValue(event.sourceInteractionTime)) {
                    auto found = byInteraction.find({*event.sourceInteractionTime, *event.x, *event.y});
                    if (found != byInteraction.end()) source = found->second;
                } else if (auto found = byPoint.find({*event.x, *event.y}); found != byPoint.end()) {
                    const double clickTime = events[found->second].t;
                    if (clickTime <= event.t && event.t - clickTime <= kStepMarkClickWindow)
                        source = found->second;
                }
            }
            marks.emplace_back(i, source);
        } else if (event.type == Type::stepMarkUndo && !marks.empty()) {
            if (marks.back().second) undoneSources.insert(*marks.back().second);
            marks.pop_back();
        }
    }
    ZoomTimelineDocument copy = *this;
    for (size_t index : undoneSources) copy.timeline.events[index].guideStepExcluded = true;
    std::erase_if(copy.timeline.events,
                  [](const auto& e) { return e.type == Type::stepMark || e.type == Type::stepMarkUndo; });
    const double d = duration > 0 ? duration : 0;
    Json markers = Json::array();
    for (const auto& [index, source] : marks) {
        const auto& mark = events[index];
        if (!isFiniteValue(mark.x) || !isFiniteValue(mark.y) || !std::isfinite(mark.t)) continue;
        double appear = std::max(mark.t, 0.0);
        if (d > 0 && d < appear) appear = d;
        Json marker{{"id", makeUuidString()},
                    {"x", *mark.x},
                    {"y", *mark.y},
                    {"appearTime", appear},
                    {"fadeOut", kStepMarkerFadeOut}};
        if (mark.context) marker["context"] = mark.context->toJson();
        markers.push_back(std::move(marker));
    }
    if (markers.empty()) return copy;
    Json track = copy.steps && copy.steps->is_object() ? *copy.steps : defaultStepTrack();
    if (!track.contains("markers") || !track["markers"].is_array()) track["markers"] = Json::array();
    for (auto& marker : markers) track["markers"].push_back(std::move(marker));
    copy.steps = std::move(track);
    return copy;
}

ZoomTimelineDocument ZoomTimelineDocument::rebasingTimelineEvents(double offset) const {
    if (!(offset > kMinimumRebaseOffset) || !std::isfinite(offset) || timelineRebasedBySeconds) return *this;
    auto shifted = [offset](double value) {
        const double result = value - offset;
        return result >= 0 ? result : 0.0;
    };
    ZoomTimelineDocument copy = *this;
    for (auto& event : copy.timeline.events) {
        event.t = shifted(event.t);
        if (event.start) event.start = shifted(*event.start);
        if (event.sourceInteractionTime) event.sourceInteractionTime = shifted(*event.sourceInteractionTime);
    }
    copy.timelineRebasedBySeconds = offset;
    return copy;
}

void ZoomTimelineDocument::bindStorageOrigin(
    const std::optional<RecordingProjectStorage::Reference>& reference) {
    if (reference) reference->validate();
    storageOrigin.reference = reference;
}

bool ZoomTimelineDocument::needsSegmentGeneration() const {
    return segments_.empty() && !segmentsGeneratedAt;
}

std::optional<std::string> ZoomTimelineDocument::generateSegmentsIfNeeded(
    const ZoomSegmentGenerator& generator, const ZoomSegmentGeneratorPolicy& policy,
    std::optional<double> durationHint, Date now) {
    if (!needsSegmentGeneration()) return std::nullopt;
    const bool bypassed = automaticZoomsBypassed_.value_or(false);
    std::optional<std::string> reason = autoZoomSuppressionReason();
    if (reason) {
        setSegments({});
        const int64_t candidates = clickClassCandidateCount();
        if (candidates > 0)
            this->generator.suppressedByReason = std::map<std::string, int64_t>{{*reason, candidates}};
        else
            this->generator.suppressedByReason.reset();
    } else {
        auto report = generator.generateWithReport(*this, policy, durationHint);
        for (auto& segment : report.segments) segment = segment.applyingAutomaticZoomBypass(bypassed);
        setSegments(std::move(report.segments));
        if (report.suppressedByReason.empty())
            this->generator.suppressedByReason.reset();
        else
            this->generator.suppressedByReason = report.suppressedByReason;
        this->generator.peakScale = report.effectivePeakScale.value_or(policy.peakScale);
    }
    markSegmentsGenerated(now);
    if (!zoomsRecordedBaseline_) setZoomsRecordedBaseline(ZoomRecordedZoomState{segments_, bypassed});
    return reason;
}

}  // namespace doziv
