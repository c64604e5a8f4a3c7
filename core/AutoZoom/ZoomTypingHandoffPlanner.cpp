#include "AutoZoom/ZoomTypingHandoffPlanner.h"

#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFollowPathRefiner.h"
#include "AutoZoom/ZoomFramingPathFragment.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomSegmentFields.h"

#include "ZoomTimeline/ZoomSegmentGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace doziv {

namespace {

constexpr ZoomMotionStyle handoffFallback = ZoomMotionStyle::soft;

// A segment's framing at presentation time p, held at its plateau between its own ramps.
Rect heldFraming(const ZoomSegment& segment, double presentation, double plateau, const Rect& masterRect,
                 bool reduceMotion) {
    const Point center =
        ZoomCropEvaluator::framingCenter(segment, presentation, plateau, masterRect, reduceMotion);
    return ZoomCropEvaluator::cropRect(center, segment.scale, masterRect);
}

// How far the source segments before each one reach; nothing when ids repeat, times are not finite or
// the segments are not ordered by start.
std::optional<std::vector<double>> sourceCoverage(const std::vector<ZoomSegment>& source) {
    std::set<std::string> ids;
    for (size_t i = 0; i < source.size(); ++i) {
        if (!ids.insert(source[i].id).second) return std::nullopt;
        if (!std::isfinite(source[i].start) || !std::isfinite(source[i].end)) return std::nullopt;
        if (i > 0 && source[i].start < source[i - 1].start) return std::nullopt;
    }
    std::vector<double> coveredUntil(source.size(), -std::numeric_limits<double>::infinity());
    for (size_t i = 1; i < source.size(); ++i)
        coveredUntil[i] = std::max(coveredUntil[i - 1], source[i - 1].end);
    return coveredUntil;
}

}  // namespace

bool ZoomTypingHandoffPlanner::eligibleOwner(const ZoomSegment& segment) {
    const auto rule = ZoomSegmentFields::rule(segment);
    return segment.enabled != false && segment.source == ZoomSegment::Source::automatic &&
           !ZoomSegmentFields::framingRepairOptOut(segment) && rule && *rule != "hold" &&
           !segment.pointerGuidance && std::isfinite(segment.start) && std::isfinite(segment.end) &&
           segment.start < segment.end && std::isfinite(segment.scale) && segment.scale > 1;
}

bool ZoomTypingHandoffPlanner::bridgeOwner(const ZoomSegment& segment) {
    return eligibleOwner(segment) &&
           (!segment.isFollowPath() || segment.isSynthesizedPan() || segment.isCursorPathFollow());
}

double ZoomTypingHandoffPlanner::handoffStart(const ZoomSegment& leaving,
                                              const std::optional<ZoomTypingHandoff>& received) {
    const double ready = received && received->toID == leaving.id
                             ? received->end
                             : leaving.start + ZoomFramingScales::handedExitRampIn(leaving, handoffFallback);
    const double rampOut = ZoomFramingScales::intrinsicRampDurations(leaving, handoffFallback).rampOut;
    return std::max(ready, leaving.end - rampOut);
}

bool ZoomTypingHandoffPlanner::holdsSameCrop(const ZoomSegment& a, const ZoomSegment& b,
                                             const Rect& masterRect) {
    if (a.isFollowPath() || b.isFollowPath()) return false;
    if (ZoomFramingPathFragment::segmentHasFragments(a) || ZoomFramingPathFragment::segmentHasFragments(b))
        return false;
    if (!(std::fabs(a.scale - b.scale) < 1e-9)) return false;
    const Rect first = ZoomCropEvaluator::cropRect(Point{a.center.x, a.center.y}, a.scale, masterRect);
    const Rect second = ZoomCropEvaluator::cropRect(Point{b.center.x, b.center.y}, b.scale, masterRect);
    return std::fabs(first.minX() - second.minX()) <= 0.5 && std::fabs(first.minY() - second.minY()) <= 0.5 &&
           std::fabs(first.width() - second.width()) <= 0.5 &&
           std::fabs(first.height() - second.height()) <= 0.5;
}

std::optional<ZoomTypingHandoffPlanner::Pair> ZoomTypingHandoffPlanner::active(
    double t, const std::vector<ZoomSegment>& segments) {
    if (segments.size() < 2) return std::nullopt;
    for (size_t k = 0; k + 1 < segments.size(); ++k) {
        const auto& handoff = segments[k].typingHandoff;
        if (!handoff || !(handoff->start <= t && t <= handoff->end)) continue;
        if (handoff->fromID != segments[k].id || handoff->toID != segments[k + 1].id) continue;
        if (segments[k + 1].incomingTypingHandoff != handoff) continue;
        return Pair{*handoff, &segments[k], &segments[k + 1]};
    }
    return std::nullopt;
}

Rect ZoomTypingHandoffPlanner::crop(double t, const Pair& pair, const Rect& masterRect, bool reduceMotion) {
    const ZoomTypingHandoff& handoff = pair.handoff;
    const ZoomSegment& from = *pair.from;
    const ZoomSegment& to = *pair.to;
    const auto fromRamps = ZoomFramingScales::intrinsicRampDurations(from, handoffFallback);
    const auto toRamps = ZoomFramingScales::intrinsicRampDurations(to, handoffFallback);

    const double presentationFrom = std::min(handoff.adoption, t);
    const double plateauFrom = std::min(from.end, std::max(from.start + fromRamps.rampIn, presentationFrom));
    const Rect leaving = heldFraming(from, presentationFrom, plateauFrom, masterRect, reduceMotion);

    const double presentationTo = std::max(handoff.adoption, t);
    const double plateauTo =
        std::min(to.end - toRamps.rampOut, std::max(to.start + toRamps.rampIn, presentationTo));
    const Rect receiving = heldFraming(to, presentationTo, plateauTo, masterRect, reduceMotion);

    const double base = handoff.panStart.value_or(handoff.adoption);
    double u = (t - base) / (handoff.end - base);
    u = std::isnan(u) ? 0 : std::clamp(u, 0.0, 1.0);
    if (!reduceMotion) u = u * u * u * (u * (6 * u - 15) + 10);  // smootherstep
    return ZoomCropEvaluator::interpolateRect(leaving, receiving, u);
}

}  // namespace doziv

namespace doziv {

namespace {

using Type = ZoomTimelineEvent::EventType;

constexpr double proofWindowSeconds = 5.0;
constexpr double appSwitchClickSeconds = 0.3;
constexpr double lookupTolerance = 1e-6;

std::optional<Rect> usableRect(const std::optional<double>& x, const std::optional<double>& y,
                               const std::optional<double>& w, const std::optional<double>& h) {
    if (!x || !y || !w || !h) return std::nullopt;
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*w) || !std::isfinite(*h))
        return std::nullopt;
    if (!std::isfinite(*x + *w) || !std::isfinite(*y + *h) || !(*w > 0) || !(*h > 0)) return std::nullopt;
    return Rect(*x, *y, *w, *h);
}

bool interrupts(Type type) {
    return type == Type::rewindCut || type == Type::rightClick || type == Type::scroll ||
           type == Type::dragEnd;
}

bool handoffEventType(Type type) {
    switch (type) {
        case Type::click:
        case Type::keystroke:
        case Type::holdStart:
        case Type::holdEnd:
        case Type::pauseStart:
        case Type::pauseEnd:
        case Type::rewindCut:
        case Type::rightClick:
        case Type::scroll:
        case Type::dragEnd:
        case Type::focusRegion:
        case Type::appSwitch:
            return true;
        default:
            return false;
    }
}

struct Evidence {
    double click = 0;
    double adoption = 0;
    double validUntil = std::numeric_limits<double>::infinity();
};

// Walks the recorded events and collects proof that a click went into a field that was then typed into.
class TypingEvidence {
public:
    std::vector<Evidence> collect(const std::vector<const ZoomTimelineEvent*>& events) {
        for (const ZoomTimelineEvent* event : events) take(*event);
        return std::move(evidence_);
    }

private:
    struct Click {
        double t = 0;
        Point point;
        std::optional<Rect> openingWindow;
        std::optional<std::string> previousFieldID;
    };
    struct Field {
        double t = 0;
        Rect rect;
        std::optional<std::string> targetID;
    };

    void close(double t) {
        for (size_t i = firstOpen_; i < evidence_.size(); ++i) evidence_[i].validUntil = t;
        firstOpen_ = evidence_.size();
    }
    void forgetClick() {
        click_.reset();
        typing_.reset();
    }
    void interrupt(double t) {
        close(t);
        forgetClick();
        field_.reset();
        fresh_ = true;
    }

    void take(const ZoomTimelineEvent& event) {
        const double t = event.t;
        switch (event.type) {
            case Type::click:
                takeClick(event);
                return;
            case Type::keystroke:
                if (paused_ || held_ || !click_) return;
                if (fresh_) {
                    typing_ = t;
                    prove();
                }
                fresh_ = false;
                return;
            case Type::holdStart:
            case Type::holdEnd:
                interrupt(t);
                held_ = event.type == Type::holdStart;
                return;
            case Type::pauseStart:
            case Type::pauseEnd:
                interrupt(t);
                paused_ = event.type == Type::pauseStart;
                return;
            case Type::appSwitch: {
                // The window a click just opened may announce itself as an application switch.
                const auto window = usableRect(event.x, event.y, event.w, event.h);
                if (click_ && t - click_->t <= appSwitchClickSeconds && window &&
                    window->contains(click_->point))
                    return;
                interrupt(t);
                return;
            }
            case Type::focusRegion:
                takeFocus(event);
                return;
            default:
                if (interrupts(event.type)) interrupt(t);
                return;
        }
    }

    void takeClick(const ZoomTimelineEvent& event) {
        close(event.t);
        forgetClick();
        if (paused_ || held_) return;
        if (!event.x || !event.y || !std::isfinite(*event.x) || !std::isfinite(*event.y)) return;
        Click click{event.t, {*event.x, *event.y}, std::nullopt, field_ ? field_->targetID : std::nullopt};
        if (event.context && event.context->axRole == "AXButton") {
            const auto& context = *event.context;
            const auto element = usableRect(context.axX, context.axY, context.axW, context.axH);
            const auto window = usableRect(context.winX, context.winY, context.winW, context.winH);
            if (element && element->contains(click.point) && window && window->contains(click.point))
                click.openingWindow = window;
        }
        if (click.openingWindow)
            field_.reset();
        else if (field_ && !(event.t - field_->t <= proofWindowSeconds && field_->rect.contains(click.point)))
            field_.reset();
        fresh_ = true;
        click_ = std::move(click);
    }

    void takeFocus(const ZoomTimelineEvent& event) {
        const double t = event.t;
        const auto& observation = event.focusObservation;
        if (observation && observation->isInvalidated) {
            if (!fresh_ || (click_ && click_->openingWindow && field_)) {
                close(t);
                forgetClick();
            }
            field_.reset();
            fresh_ = true;
            return;
        }
        const auto rect = usableRect(event.x, event.y, event.w, event.h);
        if (held_ || paused_ || !rect) {
            interrupt(t);
            return;
        }
        const std::optional<std::string> target = observation ? observation->targetID : std::nullopt;
        if (field_ && field_->targetID && target && *target != *field_->targetID) {
            close(t);
            forgetClick();
        }
        if (click_ && !click_->openingWindow && !rect->contains(click_->point)) {
            close(t);
            forgetClick();
        }
        field_ = Field{t, *rect, target};
        prove();
    }

    void prove() {
        if (!click_ || !typing_ || !field_) return;
        if (!(click_->t <= *typing_ && *typing_ <= click_->t + proofWindowSeconds)) return;
        if (!(std::fabs(field_->t - *typing_) <= proofWindowSeconds)) return;
        bool proven = false;
        if (!click_->openingWindow) {
            proven = field_->rect.contains(click_->point);
        } else {
            // A button that opened a window: typing went into a new field inside that window.
            proven = field_->targetID &&
                     (!click_->previousFieldID || *field_->targetID != *click_->previousFieldID) &&
                     field_->t >= click_->t && click_->openingWindow->contains(field_->rect);
        }
        if (!proven) return;
        const double adoption = std::max(*typing_, field_->t);
        if (!evidence_.empty() && evidence_.back().click == click_->t &&
            evidence_.back().adoption == adoption)
            return;
        evidence_.push_back({click_->t, adoption, std::numeric_limits<double>::infinity()});
    }

    std::optional<Click> click_;
    std::optional<double> typing_;
    std::optional<Field> field_;
    bool held_ = false;
    bool paused_ = false;
    bool fresh_ = true;
    std::vector<Evidence> evidence_;
    size_t firstOpen_ = 0;
};

const Evidence* evidenceAdoptedAt(const std::vector<Evidence>& evidence, double time) {
    const auto found = std::lower_bound(evidence.begin(), evidence.end(), time - lookupTolerance,
                                        [](const Evidence& e, double wanted) { return e.adoption < wanted; });
    if (found == evidence.end() || std::fabs(found->adoption - time) > lookupTolerance) return nullptr;
    return &*found;
}

bool isCinematic(const ZoomSegment& segment) {
    return ZoomSegmentFields::motionStyle(segment) == ZoomMotionStyle::cinematic;
}

}  // namespace

std::vector<ZoomSegment> ZoomTypingHandoffPlanner::preparing(const std::vector<ZoomSegment>& source,
                                                             const std::vector<ZoomSegment>& delivered,
                                                             const ZoomTimelineInfo* timeline,
                                                             const std::vector<CutRange>& cuts,
                                                             const DeliveredTime& deliveredTime,
                                                             const VisibleCopies& visibleCopies) {
    std::vector<ZoomSegment> result = delivered;
    for (auto& segment : result) {
        segment.typingHandoff.reset();
        segment.incomingTypingHandoff.reset();
    }
    if (source.size() < 2 || source.size() > maximumSourceSegments || !timeline ||
        timeline->events.size() > maximumTimelineEvents)
        return result;

    std::vector<const ZoomTimelineEvent*> events;
    for (const auto& event : timeline->events)
        if (std::isfinite(event.t) && handoffEventType(event.type)) events.push_back(&event);
    std::stable_sort(events.begin(), events.end(), [](const auto* a, const auto* b) { return a->t < b->t; });
    const std::vector<Evidence> evidence = TypingEvidence().collect(events);
    if (evidence.empty()) return result;

    const auto coverage = sourceCoverage(source);
    if (!coverage) return result;
    const std::vector<double>& coveredUntil = *coverage;

    const std::vector<ZoomSegment> copies = visibleCopies ? visibleCopies(result) : result;
    std::map<std::string, const ZoomSegment*> visible;
    for (const auto& copy : copies) visible.emplace(copy.id, &copy);
    std::map<std::string, size_t> deliveredIndex;
    for (size_t i = 0; i < result.size(); ++i) deliveredIndex.emplace(result[i].id, i);
    auto toDelivered = [&](double t) { return deliveredTime ? deliveredTime(t) : t; };
    auto ramps = [](const ZoomSegment& segment) {
        return ZoomFramingScales::intrinsicRampDurations(segment, handoffFallback);
    };

    for (size_t i = 0; i + 1 < source.size(); ++i) {
        const ZoomSegment& leaving = source[i];
        const ZoomSegment& receiving = source[i + 1];
        const bool leavingFieldZoom = ZoomSegmentFields::rule(leaving) == "field" && !leaving.isFollowPath();
        if (!eligibleOwner(leaving) || !eligibleOwner(receiving)) continue;
        if (!(leavingFieldZoom || leaving.isSynthesizedPan() || leaving.isCursorPathFollow())) continue;
        if (!(leaving.start >= coveredUntil[i]) || ZoomSegmentFields::rule(receiving) != "field") continue;

        const Evidence* proof = evidenceAdoptedAt(evidence, receiving.start);
        if (!proof)
            proof = evidenceAdoptedAt(evidence, receiving.start + (isCinematic(receiving) ? 0.8 : 0.3));
        if (!proof || !(leaving.start <= proof->click && proof->click <= leaving.end)) continue;

        const auto leavingAt = deliveredIndex.find(leaving.id);
        const auto receivingAt = deliveredIndex.find(receiving.id);
        if (leavingAt == deliveredIndex.end() || receivingAt == deliveredIndex.end() ||
            receivingAt->second != leavingAt->second + 1)
            continue;

        const double leavingRampOut = ramps(leaving).rampOut;
        const double exitAllowance = isCinematic(leaving) ? 1.0 : 0.4;
        const bool adjacent = std::fabs(leaving.end - receiving.start) <= lookupTolerance;
        const bool panOverlap = (leaving.isSynthesizedPan() || leaving.isCursorPathFollow()) &&
                                receiving.start < leaving.end && leaving.end < receiving.end &&
                                leaving.end <= receiving.start + exitAllowance &&
                                proof->click <= leaving.end - leavingRampOut;
        const bool naturalClickEnd =
            std::fabs(leaving.end - (proof->click + ZoomPolicyConstants::clickInactivitySeconds +
                                     exitAllowance)) <= lookupTolerance;
        if (!adjacent && !panOverlap && !naturalClickEnd) continue;

        ZoomSegment raised = receiving;
        raised.start = std::max(receiving.start, leaving.end);
        const double reached = std::max(proof->adoption, leaving.end) + ramps(raised).rampIn;
        if (!(proof->validUntil >= reached)) continue;
        if (i + 2 < source.size() && !(reached < source[i + 2].start)) continue;

        const double guardedFrom = std::min(leaving.end - leavingRampOut, proof->click);
        const bool cut = std::any_of(cuts.begin(), cuts.end(), [&](const CutRange& range) {
            return range.first <= reached && range.second >= guardedFrom;
        });
        if (cut) continue;

        const auto visibleLeaving = visible.find(leaving.id);
        const auto visibleReceiving = visible.find(receiving.id);
        if (visibleLeaving == visible.end() || visibleReceiving == visible.end()) continue;
        const ZoomSegment& from = *visibleLeaving->second;
        const ZoomSegment& to = *visibleReceiving->second;
        ZoomSegment& deliveredLeaving = result[leavingAt->second];
        ZoomSegment& deliveredReceiving = result[receivingAt->second];
        const double start = handoffStart(from, deliveredLeaving.incomingTypingHandoff);
        const double adoption = std::max(to.start, toDelivered(proof->adoption));
        const auto toRamps = ramps(to);
        const double end = adoption + toRamps.rampIn;
        if (!(start <= adoption && adoption < end && end <= to.end - toRamps.rampOut && to.start >= from.end))
            continue;
        if (deliveredLeaving.incomingTypingHandoff && !(start > deliveredLeaving.incomingTypingHandoff->end))
            continue;

        const ZoomTypingHandoff handoff{leaving.id, receiving.id, start, adoption, end, std::nullopt, false};
        deliveredLeaving.typingHandoff = handoff;
        deliveredReceiving.incomingTypingHandoff = handoff;
    }
    return result;
}

}  // namespace doziv

namespace doziv {

namespace {

constexpr double bridgeGapSeconds = 0.25;
constexpr double frameStep = 1.0 / 60;

// Recorded points in the legacy point space of an older capture are brought into output pixels.
Point canonicalPoint(double x, double y, const ZoomCaptureInfo* capture) {
    if (!capture) return {x, y};
    const auto& master = capture->masterRect;
    const double width = static_cast<double>(capture->outputSize.width);
    const double height = static_cast<double>(capture->outputSize.height);
    const bool legacy = std::fabs(master.x) > 0.5 || std::fabs(master.y) > 0.5 ||
                        std::fabs(master.width - width) > 0.5 || std::fabs(master.height - height) > 0.5;
    if (legacy && master.width > 0 && master.height > 0) {
        x = (x - master.x) * width / master.width;
        y = (y - master.y) * height / master.height;
    }
    return {std::clamp(x, 0.0, std::max(width, 0.0)), std::clamp(y, 0.0, std::max(height, 0.0))};
}

// The visible cursor samples with a usable position, in time order.
std::vector<const ZoomTimelineEvent*> visibleCursorSamples(const ZoomTimelineInfo* timeline) {
    std::vector<const ZoomTimelineEvent*> samples;
    if (!timeline) return samples;
    for (const auto& event : timeline->events) {
        if (event.type != Type::cursorSample || !std::isfinite(event.t) || event.cursorVisible == false)
            continue;
        if (!event.x || !event.y || !std::isfinite(*event.x) || !std::isfinite(*event.y)) continue;
        samples.push_back(&event);
    }
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto* a, const auto* b) { return a->t < b->t; });
    return samples;
}

}  // namespace

std::vector<ZoomSegment> ZoomTypingHandoffPlanner::bridgingAdjacent(const std::vector<ZoomSegment>& source,
                                                                    const std::vector<ZoomSegment>& delivered,
                                                                    const std::optional<Rect>& masterRect,
                                                                    const std::vector<CutRange>& cuts,
                                                                    const ZoomTimelineInfo* cursorTimeline,
                                                                    const ZoomCaptureInfo* capture,
                                                                    const VisibleCopies& visibleCopies) {
    std::vector<ZoomSegment> result = delivered;
    if (!masterRect || !(masterRect->width() > 0) || !(masterRect->height() > 0) ||
        !std::isfinite(masterRect->minX()) || !std::isfinite(masterRect->minY()) ||
        !std::isfinite(masterRect->width()) || !std::isfinite(masterRect->height()))
        return result;
    if (source.size() < 2 || source.size() > maximumSourceSegments) return result;
    const Rect& master = *masterRect;
    std::map<std::string, size_t> deliveredIndex;
    for (size_t i = 0; i < result.size(); ++i)
        if (!deliveredIndex.emplace(result[i].id, i).second) return result;
    const auto coverage = sourceCoverage(source);
    if (!coverage) return result;
    const std::vector<double>& coveredUntil = *coverage;

    const std::vector<ZoomSegment> copies = visibleCopies ? visibleCopies(result) : result;
    std::map<std::string, const ZoomSegment*> visible;
    for (const auto& copy : copies) visible.emplace(copy.id, &copy);
    const auto samples = visibleCursorSamples(cursorTimeline);
    const ZoomFollowPathRefiner::Config refinement(0.15, 30, ZoomFollowSpeed::cinematic, 1);
    std::map<std::string, ZoomSegment> refinedByID;
    auto refined = [&](const ZoomSegment& segment) -> const ZoomSegment& {
        auto found = refinedByID.find(segment.id);
        if (found == refinedByID.end()) {
            ZoomSegment made =
                segment.isFollowPath()
                    ? ZoomFollowPathRefiner::refinedSegments({segment}, master, refinement).front()
                    : segment;
            found = refinedByID.emplace(segment.id, std::move(made)).first;
        }
        return found->second;
    };
    auto ramps = [](const ZoomSegment& segment) {
        return ZoomFramingScales::intrinsicRampDurations(segment, handoffFallback);
    };
    auto peakCrop = [&](const ZoomSegment& segment, double t) {
        const ZoomSegment& path = refined(segment);
        const Point center = ZoomCropEvaluator::framingCenter(path, t, t, master, false);
        return ZoomCropEvaluator::cropRect(center, segment.scale, master);
    };

    for (size_t j = 0; j + 1 < source.size(); ++j) {
        size_t c = source.size() - 1;
        for (size_t k = j + 1; k < source.size(); ++k) {
            if (source[k].end > coveredUntil[k]) {
                c = k;
                break;
            }
        }
        ZoomSegment leaving = source[j];
        ZoomSegment receiving = source[c];
        leaving.start = std::max(leaving.start, coveredUntil[j]);
        receiving.start = std::max(receiving.start, coveredUntil[c]);
        if (!bridgeOwner(leaving) || !bridgeOwner(receiving)) continue;
        const double gap = receiving.start - leaving.end;
        if (!(gap >= -1e-6 && gap <= bridgeGapSeconds)) continue;

        const auto leavingAt = deliveredIndex.find(leaving.id);
        const auto receivingAt = deliveredIndex.find(receiving.id);
        const auto visibleLeaving = visible.find(leaving.id);
        const auto visibleReceiving = visible.find(receiving.id);
        if (leavingAt == deliveredIndex.end() || receivingAt == deliveredIndex.end() ||
            visibleLeaving == visible.end() || visibleReceiving == visible.end())
            continue;
        if (!(leavingAt->second < receivingAt->second)) continue;
        bool shownBetween = false;
        for (size_t k = leavingAt->second + 1; k < receivingAt->second && !shownBetween; ++k)
            shownBetween = visible.count(result[k].id) > 0;
        if (shownBetween) continue;
        ZoomSegment& deliveredLeaving = result[leavingAt->second];
        ZoomSegment& deliveredReceiving = result[receivingAt->second];
        if (deliveredLeaving.typingHandoff || deliveredReceiving.incomingTypingHandoff) continue;

        const double receivingRampIn = ramps(receiving).rampIn;
        if (!(receivingRampIn > 0)) continue;
        const double reached = receiving.start + receivingRampIn;
        if (c + 1 < source.size() && !(reached < source[c + 1].start)) continue;
        const double leavingPeakEnd = leaving.end - ramps(leaving).rampOut;
        if (std::any_of(cuts.begin(), cuts.end(), [&](const CutRange& range) {
                return range.first <= reached && range.second >= leavingPeakEnd;
            }))
            continue;

        const Rect from = peakCrop(leaving, leavingPeakEnd);
        const Rect to = peakCrop(receiving, reached);
        const double distance = std::hypot(from.midX() - to.midX(), from.midY() - to.midY());
        const double narrower = std::min(from.width(), to.width());
        if (!std::isfinite(distance) || !(narrower > 0) ||
            !(distance <= std::min(receivingRampIn, 1.2) * 0.9 * narrower))
            continue;

        const ZoomSegment& shownLeaving = *visibleLeaving->second;
        const ZoomSegment& shownReceiving = *visibleReceiving->second;
        const double start = handoffStart(shownLeaving, deliveredLeaving.incomingTypingHandoff);
        const double adoption = shownReceiving.start;
        const auto shownRamps = ramps(shownReceiving);
        const double end = adoption + shownRamps.rampIn;
        if (!(start <= adoption && adoption < end && end <= shownReceiving.end - shownRamps.rampOut &&
              shownLeaving.end <= shownReceiving.start))
            continue;
        if (deliveredLeaving.incomingTypingHandoff && !(deliveredLeaving.incomingTypingHandoff->end < start))
            continue;

        const std::vector<ZoomSegment> pair =
            ZoomFollowPathRefiner::refinedSegments({shownLeaving, shownReceiving}, master, refinement);
        const double framesFrom =
            std::max(deliveredReceiving.start + ramps(deliveredReceiving).rampIn, start);
        const Point receivingCenter = ZoomCropEvaluator::framingCenter(pair[1], end, end, master, false);
        // A hand-off hides the cursor when its pan leaves out a point that zooming out and in would show.
        auto hides = [&](const ZoomTypingHandoff& handoff) {
            const Pair candidate{handoff, &pair[0], &pair[1]};
            auto hiddenAt = [&](double t, Point point) {
                const Rect panned = crop(t, candidate, master, false);
                if (panned.contains(point)) return false;
                return ZoomCropEvaluator::cropRect(t, pair, master, ZoomMotionStyle::soft, false)
                    .contains(point);
            };
            const auto first =
                std::lower_bound(samples.begin(), samples.end(), handoff.start,
                                 [](const ZoomTimelineEvent* e, double t) { return e->t < t; });
            for (auto it = first; it != samples.end() && (*it)->t <= handoff.end; ++it) {
                if (hiddenAt((*it)->t, canonicalPoint(*(*it)->x, *(*it)->y, capture))) return true;
            }
            for (int frame = 0;; ++frame) {
                const double t = framesFrom + frame * frameStep;
                if (!(t < handoff.end)) break;
                if (hiddenAt(t, receivingCenter)) return true;
            }
            return false;
        };

        ZoomTypingHandoff handoff{leaving.id,
                                  receiving.id,
                                  start,
                                  adoption,
                                  end,
                                  std::nullopt,
                                  holdsSameCrop(shownLeaving, shownReceiving, master)};
        bool accepted = !hides(handoff);
        for (int k = 1; !accepted && start - frameStep < adoption - k * frameStep; ++k) {
            handoff.panStart = std::max(adoption - k * frameStep, start);
            accepted = !hides(handoff);
        }
        if (!accepted) continue;
        deliveredLeaving.typingHandoff = handoff;
        deliveredReceiving.incomingTypingHandoff = handoff;
    }
    return result;
}

}  // namespace doziv
