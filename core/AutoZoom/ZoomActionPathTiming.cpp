#include "AutoZoom/ZoomActionPathTiming.h"

#include "AutoZoom/ZoomCaptureSpatial.h"
#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomOverZoomGuards.h"
#include "AutoZoom/ZoomSegmentFields.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace doziv {

namespace {

using EventType = ZoomTimelineEvent::EventType;

struct Anchor {
    ZoomPathKeyframe key;
    bool typing = false;
    std::optional<Rect> field;
};

struct PointerSample {
    double t;
    Point point;
};

bool closedContains(const Rect& rect, Point p) {
    return p.x >= rect.minX() && p.x <= rect.maxX() && p.y >= rect.minY() && p.y <= rect.maxY();
}

bool allFinite(std::initializer_list<std::optional<double>> values) {
    return std::all_of(values.begin(), values.end(), [](const auto& v) { return v && std::isfinite(*v); });
}

// The recorded clicks and typing positions, in time order, one per instant.
class AnchorCollector {
public:
    AnchorCollector(const ZoomCaptureInfo& capture, const ZoomActionPathTiming::Options& options,
                    std::unordered_set<double> emptyTargetTimes)
        : capture_(capture),
          options_(options),
          emptyTargetTimes_(std::move(emptyTargetTimes)),
          working_(ZoomCaptureSpatial::outputRect(capture)),
          reference_(ZoomCaptureSpatial::needsLegacyPointScale(capture) ? capture.masterRect.cgRect()
                                                                        : working_) {}

    void take(const ZoomTimelineEvent& event) {
        const double t = event.t;
        switch (event.type) {
            case EventType::click:
            case EventType::rightClick:
            case EventType::dragEnd:
                takeClick(event);
                return;
            case EventType::keystroke:
                takeKeystroke(t);
                return;
            case EventType::holdStart:
                forgetClick();
                hold_ = true;
                return;
            case EventType::holdEnd:
                hold_ = false;
                return;
            case EventType::pauseStart:
                forgetClick();
                paused_ = true;
                hold_ = false;
                return;
            case EventType::pauseEnd:
                paused_ = false;
                return;
            case EventType::scroll:
                typingAnchorTime_.reset();
                run_ = true;
                return;
            case EventType::focusRegion:
                takeFocus(event);
                return;
            case EventType::appSwitch:
                takeAppSwitch(event);
                return;
            default:
                return;
        }
    }

    std::vector<Anchor> finish() {
        std::vector<Anchor> kept;
        for (auto& anchor : anchors_) {
            if (!kept.empty() && kept.back().key.t == anchor.key.t)
                kept.back() = std::move(anchor);
            else
                kept.push_back(std::move(anchor));
        }
        return kept;
    }

private:
    struct Field {
        Rect rect;
        double t;
    };

    void forgetClick() {
        field_.reset();
        lastClickTime_ = 0;
        lastClickPoint_.reset();
        typingAnchorTime_.reset();
        run_ = true;
        waiting_ = true;
    }

    void takeClick(const ZoomTimelineEvent& event) {
        if (paused_ || hold_ || !allFinite({event.x, event.y})) return;
        if (!closedContains(reference_.insetBy(-0.01, -0.01), {*event.x, *event.y})) return;
        const Point point = ZoomCaptureSpatial::canonicalPoint(*event.x, *event.y, capture_);
        if (!closedContains(working_.insetBy(-0.01, -0.01), point)) return;
        lastClickPoint_ = point;
        if (!(event.type == EventType::click && emptyTargetTimes_.count(event.t)))
            anchors_.push_back({{event.t, point.x, point.y}, false, std::nullopt});
        lastClickTime_ = event.t;
        run_ = true;
        typingAnchorTime_.reset();
        waiting_ = false;
    }

    void takeKeystroke(double t) {
        if (!options_.includeTyping || paused_ || hold_ || waiting_ || !lastClickPoint_) return;
        const bool nearClick = t - lastClickTime_ <= 5;
        const bool continuesRun = !run_ && typingAnchorTime_ && t - *typingAnchorTime_ <= 2;
        if (!nearClick && !continuesRun) return;
        std::optional<Rect> field;
        if (field_ && field_->t > lastClickTime_ && !field_->rect.contains(*lastClickPoint_))
            field = field_->rect;
        anchors_.push_back({{t, lastClickPoint_->x, lastClickPoint_->y}, true, field});
        typingAnchorTime_ = t;
        run_ = false;
    }

    void takeFocus(const ZoomTimelineEvent& event) {
        if (!options_.fieldFramingEnabled) return;
        if (event.focusObservation && event.focusObservation->isInvalidated) {
            field_.reset();
            return;
        }
        if (!allFinite({event.x, event.y, event.w, event.h}) || !(*event.w > 0) || !(*event.h > 0)) return;
        const Rect rect = ZoomCaptureSpatial::canonicalRect(*event.x, *event.y, *event.w, *event.h, capture_);
        if (!(rect.size.width > 0 && rect.size.height > 0)) return;
        if (!(ZoomFramingScales::clampRetainedFraction(rect, *event.w, *event.h, capture_) >= 0.5)) return;
        field_ = Field{rect, event.t};
    }

    void takeAppSwitch(const ZoomTimelineEvent& event) {
        if (!waiting_ && event.t - lastClickTime_ <= 0.3 && lastClickPoint_ &&
            allFinite({event.x, event.y, event.w, event.h})) {
            const Rect rect =
                ZoomCaptureSpatial::canonicalRect(*event.x, *event.y, *event.w, *event.h, capture_);
            // The click itself brought the window forward.
            if (rect.size.width > 0 && rect.size.height > 0 && rect.contains(*lastClickPoint_)) return;
        }
        forgetClick();
    }

    const ZoomCaptureInfo& capture_;
    ZoomActionPathTiming::Options options_;
    std::unordered_set<double> emptyTargetTimes_;
    Rect working_;
    Rect reference_;
    std::vector<Anchor> anchors_;
    double lastClickTime_ = 0;
    std::optional<Point> lastClickPoint_;
    std::optional<double> typingAnchorTime_;
    bool run_ = true;
    std::optional<Field> field_;
    bool hold_ = false;
    bool paused_ = false;
    bool waiting_ = true;
};

bool qualifies(const ZoomSegment& segment) {
    return segment.enabled != false && segment.source == ZoomSegment::Source::automatic &&
           !ZoomSegmentFields::framingRepairOptOut(segment) && !segment.framingTarget &&
           (segment.pathOrigin == "synthesizedPan" || segment.isCursorPathFollow()) &&
           segment.centerKeyframes && segment.centerKeyframes->size() >= 2 && std::isfinite(segment.start) &&
           std::isfinite(segment.end) && segment.start < segment.end;
}

Point aimedPoint(const Anchor& anchor, double scale, const Rect& working) {
    Point point{anchor.key.x, anchor.key.y};
    if (anchor.field) {
        const Rect& field = *anchor.field;
        point = {field.midX(), field.midY()};
        if (std::isfinite(scale) && scale > 0 && working.width() > 0 && field.width() > 0) {
            const double crop = working.width() / scale;
            const double margin = 0.06 * crop;
            // A field wider than the view is read from its left edge.
            if (crop < field.width() + 2 * margin) point = {field.minX() - margin + 0.5 * crop, field.midY()};
        }
    }
    return ZoomCropEvaluator::clampPoint(point, working);
}

std::vector<ZoomPathKeyframe> panThroughAnchors(const std::vector<Anchor>& anchors,
                                                const std::vector<Point>& points, const ZoomSegment& segment,
                                                const Rect& working,
                                                const std::vector<PointerSample>& pointer) {
    std::vector<ZoomPathKeyframe> path{{anchors[0].key.t, points[0].x, points[0].y}};
    for (size_t i = 1; i < anchors.size(); ++i) {
        const double t = anchors[i].key.t, p = anchors[i - 1].key.t;
        const Point q = points[i], o = points[i - 1];
        if (q == o) {
            path.push_back({t, q.x, q.y});
            continue;
        }
        const Rect fromCrop = ZoomCropEvaluator::cropRect(o, segment.scale, working);
        const Rect toCrop = ZoomCropEvaluator::cropRect(q, segment.scale, working);
        const double d = std::hypot(toCrop.midX() - fromCrop.midX(), toCrop.midY() - fromCrop.midY()) /
                         (0.6 * working.width());
        const double travel = std::clamp(d, 0.5, 1.2);
        double departure = std::max(t - travel, p);
        // Leave when the pointer left the first target, if it lingered there.
        const double near = 0.15 * fromCrop.width();
        auto it = std::lower_bound(pointer.begin(), pointer.end(), p,
                                   [](const PointerSample& s, double time) { return s.t < time; });
        std::optional<double> lastNear;
        for (; it != pointer.end() && it->t < t; ++it)
            if (std::hypot(it->point.x - o.x, it->point.y - o.y) <= near) lastNear = it->t;
        if (lastNear) departure = std::max({p, t - 2, std::min(departure, *lastNear)});
        if (departure > p) path.push_back({departure, o.x, o.y});
        path.push_back({t, q.x, q.y});
    }
    return path;
}

std::vector<ZoomPathKeyframe> mergedWithAnchors(const std::vector<ZoomPathKeyframe>& keyframes,
                                                const std::vector<Anchor>& anchors,
                                                const std::vector<Point>& points) {
    std::vector<std::pair<double, double>> holds;
    for (size_t i = 1; i < anchors.size(); ++i)
        if (anchors[i].typing && points[i] == points[i - 1])
            holds.emplace_back(anchors[i - 1].key.t, anchors[i].key.t);
    auto existing = keyframes;
    auto byTime = [](const ZoomPathKeyframe& a, const ZoomPathKeyframe& b) { return a.t < b.t; };
    std::stable_sort(existing.begin(), existing.end(), byTime);
    std::vector<ZoomPathKeyframe> result;
    for (const auto& keyframe : existing) {
        // Hold intervals follow each other in time; the last one starting at or before the keyframe decides.
        auto hold = std::upper_bound(holds.begin(), holds.end(), keyframe.t,
                                     [](double t, const auto& interval) { return t < interval.first; });
        if (hold != holds.begin() && keyframe.t <= std::prev(hold)->second) continue;
        auto near = std::lower_bound(anchors.begin(), anchors.end(), keyframe.t - 1e-6,
                                     [](const Anchor& a, double t) { return a.key.t < t; });
        if (near != anchors.end() && near->key.t <= keyframe.t + 1e-6) continue;
        result.push_back(keyframe);
    }
    for (size_t i = 0; i < anchors.size(); ++i)
        result.push_back({anchors[i].key.t, points[i].x, points[i].y});
    std::stable_sort(result.begin(), result.end(), byTime);
    return result;
}

}  // namespace

std::vector<ZoomSegment> ZoomActionPathTiming::preservingActions(const std::vector<ZoomSegment>& segments,
                                                                 const ZoomTimelineInfo* timeline,
                                                                 const ZoomCaptureInfo& capture,
                                                                 const Options& options) {
    if (!timeline || timeline->events.empty()) return segments;
    // Most takes have no moving zoom: the log is then not read at all.
    if (std::none_of(segments.begin(), segments.end(), qualifies)) return segments;
    const auto& events = timeline->events;
    auto byTime = [](const ZoomTimelineEvent* a, const ZoomTimelineEvent* b) { return a->t < b->t; };
    std::vector<const ZoomTimelineEvent*> ordered;
    ordered.reserve(events.size());
    for (const auto& event : events)
        if (std::isfinite(event.t)) ordered.push_back(&event);
    if (!std::is_sorted(ordered.begin(), ordered.end(), byTime))
        std::stable_sort(ordered.begin(), ordered.end(), byTime);

    AnchorCollector collector(capture, options,
                              options.skipsEmptyTargetClicks
                                  ? ZoomOverZoomGuards::emptyTargetClickTimes(events, capture)
                                  : std::unordered_set<double>{});
    for (const ZoomTimelineEvent* event : ordered) collector.take(*event);
    const std::vector<Anchor> anchors = collector.finish();

    // The visible cursor samples, as the cursor evidence gives them, without copying the events.
    std::vector<PointerSample> pointer;
    for (const ZoomTimelineEvent* event : ordered)
        if (event->type == EventType::cursorSample && event->cursorVisible != false && event->x && event->y &&
            std::isfinite(*event->x) && std::isfinite(*event->y))
            pointer.push_back({event->t, ZoomCaptureSpatial::canonicalPoint(*event->x, *event->y, capture)});

    const Rect working = ZoomCaptureSpatial::outputRect(capture);
    std::vector<ZoomSegment> result = segments;
    for (auto& segment : result) {
        if (!qualifies(segment)) continue;
        auto first = std::lower_bound(anchors.begin(), anchors.end(), segment.start,
                                      [](const Anchor& a, double t) { return a.key.t < t; });
        auto last = std::upper_bound(first, anchors.end(), segment.end,
                                     [](double t, const Anchor& a) { return t < a.key.t; });
        if (first == last) continue;
        const std::vector<Anchor> own(first, last);
        std::vector<Point> points;
        points.reserve(own.size());
        for (const auto& anchor : own) points.push_back(aimedPoint(anchor, segment.scale, working));
        if (segment.pathOrigin == "synthesizedPan" && own.size() >= 2)
            segment.centerKeyframes = panThroughAnchors(own, points, segment, working, pointer);
        else
            segment.centerKeyframes = mergedWithAnchors(*segment.centerKeyframes, own, points);
    }
    return result;
}

std::vector<ZoomSegment> ZoomActionPathTiming::reducedMotionCopies(const std::vector<ZoomSegment>& segments,
                                                                   const Rect& masterRect) {
    std::vector<ZoomSegment> result = segments;
    const Rect m = masterRect.standardized();
    if (!(m.width() > 0 && m.height() > 0)) return result;
    for (auto& segment : result) {
        if (!segment.isFollowPath() || !segment.centerKeyframes || !std::isfinite(segment.scale) ||
            !(segment.scale > 1))
            continue;
        const auto& keyframes = *segment.centerKeyframes;
        if (!std::all_of(keyframes.begin(), keyframes.end(), [](const ZoomPathKeyframe& k) {
                return std::isfinite(k.t) && std::isfinite(k.x) && std::isfinite(k.y);
            }))
            continue;
        double minX = keyframes[0].x, maxX = minX, minY = keyframes[0].y, maxY = minY;
        for (const auto& k : keyframes) {
            minX = std::min(minX, k.x);
            maxX = std::max(maxX, k.x);
            minY = std::min(minY, k.y);
            maxY = std::max(maxY, k.y);
        }
        const Rect box = Rect(minX, minY, maxX - minX, maxY - minY).intersection(m);
        if (box.isEmpty()) continue;
        const double neededWidth = box.width() + 2 * 0.03 * m.width();
        const double neededHeight = box.height() + 2 * 0.03 * m.height();
        const double cropWidth = std::max(m.width() / segment.scale, neededWidth);
        const double cropHeight = std::max(m.height() / segment.scale, neededHeight);
        const double fromWidth = std::min(m.width() / std::min(cropWidth, m.width()), segment.scale);
        const double fromHeight = m.height() / std::min(cropHeight, m.height());
        const double scale = std::max(std::min(fromWidth, fromHeight), 1.0);
        const Rect crop = ZoomCropEvaluator::cropRect({box.midX(), box.midY()}, scale, m);
        segment.scale = scale;
        segment.center = {crop.midX(), crop.midY()};
        segment.trackingMode = ZoomTrackingMode::staticCenter;
        segment.centerKeyframes.reset();
        segment.otherFields.erase("framingPathFragments");
    }
    return result;
}

}  // namespace doziv
