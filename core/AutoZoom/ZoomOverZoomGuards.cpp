#include "AutoZoom/ZoomOverZoomGuards.h"

#include "AutoZoom/ZoomCaptureSpatial.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace doziv {

namespace {

using EventType = ZoomTimelineEvent::EventType;

struct AcceptedClick {
    size_t index;
    double t;
    Point point;
};

bool isBlank(const std::optional<std::string>& text) {
    if (!text) return true;
    return std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool finite(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

}  // namespace

namespace {

template <typename At>
std::unordered_set<size_t> churnIndices(size_t count, At at, const ZoomCaptureInfo& capture,
                                        const Rect& masterRect, const ZoomSegmentGeneratorPolicy& policy) {
    using Guards = ZoomOverZoomGuards;
    std::vector<AcceptedClick> clicks;
    bool paused = false;
    double lastAccepted = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < count; ++i) {
        const ZoomTimelineEvent& event = at(i);
        switch (event.type) {
            case EventType::pauseStart:
                paused = true;
                lastAccepted = -std::numeric_limits<double>::infinity();
                continue;
            case EventType::pauseEnd:
                paused = false;
                continue;
            case EventType::click:
                break;
            case EventType::rightClick:
                if (!policy.rightClickZoomEnabled) continue;
                break;
            case EventType::dragEnd:
                if (!policy.dragZoomEnabled) continue;
                break;
            default:
                continue;
        }
        if (paused || !event.x || !event.y) continue;
        if (!(event.t - lastAccepted >= policy.clickDebounceSeconds)) continue;
        lastAccepted = event.t;
        clicks.push_back({i, event.t, ZoomCaptureSpatial::canonicalPoint(*event.x, *event.y, capture)});
    }
    std::unordered_set<size_t> result;
    if (clicks.size() < static_cast<size_t>(Guards::churnMinimumClicks)) return result;
    const double spanX = Guards::churnSpanFraction * masterRect.width();
    const double spanY = Guards::churnSpanFraction * masterRect.height();
    size_t first = 0;
    for (size_t i = 0; i < clicks.size(); ++i) {
        while (first < i && clicks[first].t < clicks[i].t - Guards::churnWindowSeconds) ++first;
        if (i - first + 1 < static_cast<size_t>(Guards::churnMinimumClicks)) continue;
        double minX = clicks[first].point.x, maxX = minX, minY = clicks[first].point.y, maxY = minY;
        for (size_t j = first + 1; j <= i; ++j) {
            minX = std::min(minX, clicks[j].point.x);
            maxX = std::max(maxX, clicks[j].point.x);
            minY = std::min(minY, clicks[j].point.y);
            maxY = std::max(maxY, clicks[j].point.y);
        }
        if (maxX - minX > spanX || maxY - minY > spanY)
            for (size_t j = first; j <= i; ++j) result.insert(clicks[j].index);
    }
    return result;
}

}  // namespace

std::unordered_set<size_t> ZoomOverZoomGuards::churnClickIndices(const std::vector<ZoomTimelineEvent>& events,
                                                                 const ZoomCaptureInfo& capture,
                                                                 const Rect& masterRect,
                                                                 const ZoomSegmentGeneratorPolicy& policy) {
    return churnIndices(
        events.size(), [&](size_t i) -> const ZoomTimelineEvent& { return events[i]; }, capture, masterRect,
        policy);
}

std::unordered_set<size_t> ZoomOverZoomGuards::churnClickIndices(
    const std::vector<const ZoomTimelineEvent*>& events, const ZoomCaptureInfo& capture,
    const Rect& masterRect, const ZoomSegmentGeneratorPolicy& policy) {
    return churnIndices(
        events.size(), [&](size_t i) -> const ZoomTimelineEvent& { return *events[i]; }, capture, masterRect,
        policy);
}

bool ZoomOverZoomGuards::isEmptyTargetClick(const ZoomTimelineEvent& event,
                                            std::optional<ZoomCursorShape> cursorShape,
                                            const ZoomCaptureInfo& capture) {
    if (event.type != EventType::click || cursorShape != ZoomCursorShape::arrow) return false;
    if (!event.context) return false;
    const auto& context = *event.context;
    if (!context.pageURL || context.pageURL->empty()) return false;
    if (!context.axRole || std::find(emptyTargetRoles.begin(), emptyTargetRoles.end(), *context.axRole) ==
                               emptyTargetRoles.end())
        return false;
    if (!isBlank(context.axLabel)) return false;
    if (!finite(event.x) || !finite(event.y) || !finite(context.axX) || !finite(context.axY) ||
        !finite(context.axW) || !finite(context.axH) || *context.axW <= 0 || *context.axH <= 0)
        return false;
    const Rect element(*context.axX, *context.axY, *context.axW, *context.axH);
    if (!element.insetBy(-1, -1).contains(Point{*event.x, *event.y})) return false;
    const Rect reference = ZoomCaptureSpatial::needsLegacyPointScale(capture)
                               ? capture.masterRect.cgRect()
                               : ZoomCaptureSpatial::outputRect(capture);
    if (!(reference.width() > 0 && reference.height() > 0)) return false;
    const Rect common = element.intersection(reference);
    if (common.isNull()) return false;
    return common.width() * common.height() >=
           emptyTargetMinimumAreaFraction * reference.width() * reference.height();
}

namespace {

template <typename Events, typename Deref>
std::unordered_set<double> emptyTargetTimes(const Events& events, Deref deref,
                                            const ZoomCaptureInfo& capture) {
    std::unordered_set<double> result;
    const bool anyPage = std::any_of(events.begin(), events.end(), [&](const auto& item) {
        const ZoomTimelineEvent& event = deref(item);
        return event.type == EventType::click && event.context && event.context->pageURL;
    });
    if (!anyPage) return result;
    std::vector<std::pair<double, ZoomCursorShape>> shapes;
    for (const auto& item : events)
        if (const ZoomTimelineEvent& event = deref(item);
            event.type == EventType::cursorSample && std::isfinite(event.t) && event.shape)
            shapes.emplace_back(event.t, *event.shape);
    if (!std::is_sorted(shapes.begin(), shapes.end(),
                        [](const auto& a, const auto& b) { return a.first < b.first; }))
        std::stable_sort(shapes.begin(), shapes.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& item : events) {
        const ZoomTimelineEvent& event = deref(item);
        if (event.type != EventType::click || !std::isfinite(event.t)) continue;
        // The last sample at or before the click.
        auto after = std::upper_bound(shapes.begin(), shapes.end(), event.t,
                                      [](double t, const auto& sample) { return t < sample.first; });
        std::optional<ZoomCursorShape> shape;
        if (after != shapes.begin()) shape = std::prev(after)->second;
        if (ZoomOverZoomGuards::isEmptyTargetClick(event, shape, capture)) result.insert(event.t);
    }
    return result;
}

}  // namespace

std::unordered_set<double> ZoomOverZoomGuards::emptyTargetClickTimes(
    const std::vector<ZoomTimelineEvent>& events, const ZoomCaptureInfo& capture) {
    return emptyTargetTimes(
        events, [](const ZoomTimelineEvent& e) -> const ZoomTimelineEvent& { return e; }, capture);
}

std::unordered_set<double> ZoomOverZoomGuards::emptyTargetClickTimes(
    const std::vector<const ZoomTimelineEvent*>& events, const ZoomCaptureInfo& capture) {
    return emptyTargetTimes(
        events, [](const ZoomTimelineEvent* e) -> const ZoomTimelineEvent& { return *e; }, capture);
}

std::vector<ZoomSegment> ZoomOverZoomGuards::applyRepeatTargetGuard(const std::vector<ZoomSegment>& segments,
                                                                    const Rect& masterRect) {
    if (segments.size() <= 2) return segments;
    std::vector<const ZoomSegment*> sorted;
    sorted.reserve(segments.size());
    for (const auto& segment : segments) sorted.push_back(&segment);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ZoomSegment* a, const ZoomSegment* b) { return a->start < b->start; });
    const double radius = repeatTargetRadiusFraction * masterRect.width();
    struct Cluster {
        ZoomPoint center;
        double lastVisit;
        std::vector<const std::string*> ids;
    };
    std::vector<Cluster> clusters;
    auto within = [radius](const ZoomPoint& a, const ZoomPoint& b) {
        return std::hypot(a.x - b.x, a.y - b.y) <= radius;
    };
    // Clusters are bucketed by a grid of the radius, so a long recording does not compare every zoom with
    // every cluster; the first cluster in creation order still decides.
    const bool gridded = std::isfinite(radius) && radius > 0;
    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    auto cellOf = [radius](double v) { return static_cast<int64_t>(std::floor(v / radius)); };
    auto key = [](int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xFFFFFFFFu);
    };
    std::vector<size_t> candidates;
    for (const ZoomSegment* segment : sorted) {
        if (segment->isFollowPath() || segment->source == ZoomSegment::Source::user ||
            segment->pathOrigin == "synthesizedPan")
            continue;
        candidates.clear();
        const bool placeable =
            gridded && std::isfinite(segment->center.x) && std::isfinite(segment->center.y) &&
            std::abs(segment->center.x / radius) < 1e15 && std::abs(segment->center.y / radius) < 1e15;
        if (placeable) {
            const int64_t cx = cellOf(segment->center.x), cy = cellOf(segment->center.y);
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    if (auto it = grid.find(key(cx + dx, cy + dy)); it != grid.end())
                        candidates.insert(candidates.end(), it->second.begin(), it->second.end());
            std::sort(candidates.begin(), candidates.end());
        } else {
            for (size_t i = 0; i < clusters.size(); ++i) candidates.push_back(i);
        }
        Cluster* counting = nullptr;
        bool near = false;
        for (size_t index : candidates) {
            auto& cluster = clusters[index];
            if (!within(cluster.center, segment->center)) continue;
            near = true;
            if (cluster.lastVisit <= segment->start - repeatTargetMinimumGap) {
                counting = &cluster;
                break;
            }
        }
        if (counting) {
            counting->ids.push_back(&segment->id);
            counting->lastVisit = segment->start;
        } else if (!near) {
            clusters.push_back({segment->center, segment->start, {&segment->id}});
            if (placeable)
                grid[key(cellOf(segment->center.x), cellOf(segment->center.y))].push_back(clusters.size() -
                                                                                          1);
        }
    }
    std::unordered_set<std::string> marked;
    for (const auto& cluster : clusters)
        if (cluster.ids.size() >= static_cast<size_t>(repeatTargetMinimumCount))
            for (size_t i = 1; i < cluster.ids.size(); ++i) marked.insert(*cluster.ids[i]);
    if (marked.empty()) return segments;
    std::vector<ZoomSegment> result;
    result.reserve(segments.size());
    for (const auto& segment : segments)
        if (!marked.count(segment.id)) result.push_back(segment);
    return result;
}

}  // namespace doziv
