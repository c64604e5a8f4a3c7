#include "Interaction/GuideStepSuggestionMiner.h"

#include "Interaction/ZoomStepStyle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_set>

namespace doziv {
namespace {

using EventType = ZoomTimelineEvent::EventType;
using Kind = GuideStepSuggestion::Kind;

// A merge rewards a repeated action a little, never past this.
constexpr double mergeScoreBonus = 0.1;
constexpr double mergeScoreLimit = 1.8;
constexpr size_t cancellationStride = 512;

bool informative(const std::optional<std::string>& text) {
    return text && !text->empty();
}

bool conflict(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return informative(a) && informative(b) && *a != *b;
}

bool sameInformative(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return informative(a) && b && *a == *b;
}

bool placesConflict(const ZoomStepCaptureContext& a, const ZoomStepCaptureContext& b) {
    return conflict(a.appBundleID, b.appBundleID) || conflict(a.windowTitle, b.windowTitle) ||
           conflict(a.pageURL, b.pageURL);
}

const ZoomStepCaptureContext* contextOf(const ZoomTimelineEvent& event) {
    return event.context ? &*event.context : nullptr;
}

const ZoomStepCaptureContext* contextOf(const GuideStepSuggestion& suggestion) {
    return suggestion.context ? &*suggestion.context : nullptr;
}

bool usable(const ZoomTimelineEvent& event) {
    return std::isfinite(event.t);
}

double finiteOrZero(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? *value : 0.0;
}

bool markerCovers(const ZoomStepMarker& marker, double time, const ZoomStepCaptureContext* context) {
    if (!(std::abs(marker.appearTime - time) <= GuideStepSuggestionMiner::existingMarkerSuppressionSeconds))
        return false;
    return !marker.context || !context || !placesConflict(*marker.context, *context);
}

// Polls the cancellation test once every `cancellationStride` items.
bool cancelledAt(const std::function<bool()>& isCancelled, size_t index) {
    return isCancelled && index % cancellationStride == 0 && isCancelled();
}

bool cancelled(const std::function<bool()>& isCancelled) {
    return isCancelled && isCancelled();
}

}  // namespace

bool GuideStepSuggestionMiner::knownContextChange(const ZoomStepCaptureContext* a,
                                                  const ZoomStepCaptureContext* b) {
    return a && b && placesConflict(*a, *b);
}

bool GuideStepSuggestionMiner::sameElementIdentity(const ZoomStepCaptureContext* a,
                                                   const ZoomStepCaptureContext* b) {
    if (!a || !b) return false;
    if (!sameInformative(a->appBundleID, b->appBundleID) || !sameInformative(a->axRole, b->axRole))
        return false;
    if (ZoomAXRoleClassifier::isTextContentRole(a->axRole))
        return sameInformative(a->windowTitle, b->windowTitle);
    return sameInformative(a->axLabel, b->axLabel);
}

bool GuideStepSuggestionMiner::isCovered(double time, const std::optional<ZoomStepCaptureContext>& context,
                                         const std::vector<ZoomStepMarker>& markers) {
    const ZoomStepCaptureContext* own = context ? &*context : nullptr;
    return std::any_of(markers.begin(), markers.end(),
                       [&](const ZoomStepMarker& marker) { return markerCovers(marker, time, own); });
}

std::vector<double> GuideStepSuggestionMiner::contextBoundaryTimes(
    const std::vector<ZoomTimelineEvent>& events) {
    std::vector<size_t> order;
    order.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        if (usable(events[i])) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return events[a].t < events[b].t; });
    std::vector<double> times;
    const ZoomStepCaptureContext* previous = nullptr;
    for (size_t i : order) {
        const auto& event = events[i];
        if (event.type == EventType::appSwitch) {
            times.push_back(event.t);
            previous = contextOf(event);
        } else if (const auto* context = contextOf(event)) {
            if (knownContextChange(previous, context)) times.push_back(event.t);
            previous = context;
        }
    }
    return times;
}

bool GuideStepSuggestionMiner::hasBoundary(const std::vector<double>& boundaries, double after,
                                           double through) {
    const auto first = std::upper_bound(boundaries.begin(), boundaries.end(), after);
    return first != boundaries.end() && *first <= through;
}

std::vector<std::pair<double, double>> GuideStepSuggestionMiner::scrollRuns(
    const std::vector<ZoomTimelineEvent>& events) {
    std::vector<double> times;
    for (const auto& event : events)
        if (event.type == EventType::scroll && usable(event)) times.push_back(event.t);
    std::sort(times.begin(), times.end());
    std::vector<std::pair<double, double>> runs;
    for (double t : times) {
        if (!runs.empty() && t - runs.back().second <= scrollRunMaxGapSeconds)
            runs.back().second = t;
        else
            runs.emplace_back(t, t);
    }
    return runs;
}

std::vector<GuideStepSuggestion> GuideStepSuggestionMiner::mine(
    const std::vector<ZoomTimelineEvent>& events, const std::vector<ZoomStepMarker>& existingMarkers,
    int64_t cap, const KindWeights& kindWeights, bool respectGuideCaptureExclusions,
    const std::function<bool()>& isCancelled) {
    if (cap < 1 || cancelled(isCancelled)) return {};
    const size_t count = events.size();

    std::vector<char> excluded(count, 0);
    if (respectGuideCaptureExclusions)
        for (size_t i = 0; i < count; ++i) excluded[i] = events[i].guideStepExcluded.value_or(false);

    std::vector<size_t> clickOrder;
    for (size_t i = 0; i < count; ++i)
        if (events[i].type == EventType::click && usable(events[i])) clickOrder.push_back(i);
    std::sort(clickOrder.begin(), clickOrder.end(), [&](size_t a, size_t b) {
        return events[a].t < events[b].t || (events[a].t == events[b].t && a < b);
    });

    // A click that began a drag is part of the drag, not a step of its own.
    std::unordered_set<size_t> claimed;
    for (size_t i = 0; i < count; ++i) {
        const auto& drag = events[i];
        if (drag.type != EventType::dragEnd) continue;
        if (cancelled(isCancelled)) return {};
        if (!usable(drag) || !drag.start || !std::isfinite(*drag.start)) continue;
        const double start = *drag.start;
        auto it =
            std::lower_bound(clickOrder.begin(), clickOrder.end(), start - dragSeedMatchToleranceSeconds,
                             [&](size_t click, double t) { return events[click].t < t; });
        std::optional<size_t> seed;
        double seedDistance = 0;
        for (; it != clickOrder.end() && events[*it].t <= start + dragSeedMatchToleranceSeconds; ++it) {
            const double t = events[*it].t;
            if (t > drag.t || claimed.count(*it)) continue;
            const double distance = std::abs(t - start);
            if (!seed || distance < seedDistance || (distance == seedDistance && *it < *seed)) {
                seed = *it;
                seedDistance = distance;
            }
        }
        if (!seed) continue;
        claimed.insert(*seed);
        if (excluded[*seed]) excluded[i] = 1;
    }

    std::vector<GuideStepSuggestion> candidates;
    for (size_t i = 0; i < count; ++i) {
        if (cancelledAt(isCancelled, i)) return {};
        const auto& event = events[i];
        if (excluded[i] || !usable(event) || !event.x || !event.y) continue;
        if (!std::isfinite(*event.x) || !std::isfinite(*event.y)) continue;
        GuideStepSuggestion candidate;
        candidate.time = event.t;
        candidate.x = *event.x;
        candidate.y = *event.y;
        switch (event.type) {
            case EventType::click:
                if (claimed.count(i)) continue;
                candidate.kind = Kind::click;
                break;
            case EventType::rightClick:
                candidate.kind = Kind::rightClick;
                break;
            case EventType::dragEnd:
                candidate.kind = Kind::drag;
                break;
            case EventType::appSwitch:
                candidate.kind = Kind::appSwitch;
                candidate.x += finiteOrZero(event.w) / 2;
                candidate.y += finiteOrZero(event.h) / 2;
                break;
            default:
                continue;
        }
        candidate.score = GuideStepSuggestion::baseScore(candidate.kind);
        candidate.context = event.context.optional();
        candidates.push_back(std::move(candidate));
    }

    if (cancelled(isCancelled)) return {};
    std::vector<double> boundaries = contextBoundaryTimes(events);
    for (size_t i = 0; i < count; ++i)
        if (excluded[i] && usable(events[i])) boundaries.push_back(events[i].t);
    std::sort(boundaries.begin(), boundaries.end());
    if (cancelled(isCancelled)) return {};

    // Typing belongs to the click or drag that put the focus where the keys went.
    std::vector<double> keystrokes;
    for (const auto& event : events)
        if (event.type == EventType::keystroke && usable(event)) keystrokes.push_back(event.t);
    std::sort(keystrokes.begin(), keystrokes.end());
    std::vector<const GuideStepSuggestion*> anchors;
    for (const auto& candidate : candidates)
        if (candidate.kind == Kind::click || candidate.kind == Kind::drag) anchors.push_back(&candidate);
    std::stable_sort(
        anchors.begin(), anchors.end(),
        [](const GuideStepSuggestion* a, const GuideStepSuggestion* b) { return a->time < b->time; });
    std::vector<GuideStepSuggestion> typing;
    size_t burstFirst = 0, burstSize = 0;
    auto flushBurst = [&] {
        if (burstSize >= static_cast<size_t>(typingBurstMinKeystrokes)) {
            const double first = keystrokes[burstFirst];
            auto end = std::upper_bound(anchors.begin(), anchors.end(), first,
                                        [](double t, const GuideStepSuggestion* a) { return t < a->time; });
            while (end != anchors.begin()) {
                const GuideStepSuggestion* anchor = *--end;
                if (anchor->time < first - typingAnchorWindowSeconds) break;
                if (hasBoundary(boundaries, anchor->time, first)) continue;
                GuideStepSuggestion burst = *anchor;
                burst.time = first;
                burst.kind = Kind::typing;
                burst.score = GuideStepSuggestion::baseScore(Kind::typing);
                burst.navigationBoundary = false;
                burst.burstCount = 1;
                typing.push_back(std::move(burst));
                break;
            }
        }
        burstSize = 0;
    };
    for (size_t i = 0; i < keystrokes.size(); ++i) {
        if (cancelledAt(isCancelled, i)) return {};
        const double t = keystrokes[i];
        if (burstSize > 0) {
            const double last = keystrokes[i - 1];
            if (t - last > typingBurstMaxGapSeconds || hasBoundary(boundaries, last, t)) flushBurst();
        }
        if (burstSize == 0) burstFirst = i;
        ++burstSize;
    }
    flushBurst();
    anchors.clear();
    candidates.insert(candidates.end(), std::make_move_iterator(typing.begin()),
                      std::make_move_iterator(typing.end()));

    if (candidates.empty() || cancelled(isCancelled)) return {};
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const GuideStepSuggestion& a, const GuideStepSuggestion& b) { return a.time < b.time; });

    if (!kindWeights.empty())
        for (auto& candidate : candidates) {
            const auto weight = kindWeights.find(candidate.kind);
            if (weight == kindWeights.end() || std::isnan(weight->second)) continue;
            candidate.score *= std::clamp(weight->second, kindWeightFloor, kindWeightCeiling);
        }

    // Clicks while scrolling are mostly incidental; the first one after a scroll usually lands on what
    // the user scrolled to.
    const auto runs = scrollRuns(events);
    if (!runs.empty()) {
        std::vector<char> used(runs.size(), 0);
        for (auto& candidate : candidates) {
            if (!GuideStepSuggestion::isPointerKind(candidate.kind)) continue;
            const double t = candidate.time;
            auto after = std::upper_bound(runs.begin(), runs.end(), t,
                                          [](double time, const auto& run) { return time < run.first; });
            if (after != runs.begin() && std::prev(after)->second >= t) {
                candidate.score *= scrollDemotionFactor;
                continue;
            }
            auto run = std::lower_bound(runs.begin(), runs.end(), t - postScrollBoostWindowSeconds,
                                        [](const auto& r, double time) { return r.second < time; });
            if (run == runs.end() || !(run->second < t)) continue;
            char& runUsed = used[static_cast<size_t>(run - runs.begin())];
            if (runUsed) continue;
            runUsed = 1;
            candidate.score += postScrollBoost;
        }
    }

    std::vector<GuideStepSuggestion> suggestions;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (cancelledAt(isCancelled, i)) return {};
        auto& candidate = candidates[i];
        if (!suggestions.empty()) {
            auto& last = suggestions.back();
            const double dt = candidate.time - last.time;
            const bool joins =
                last.kind == candidate.kind && GuideStepSuggestion::isPointerKind(candidate.kind) &&
                !knownContextChange(contextOf(last), contextOf(candidate)) &&
                !hasBoundary(boundaries, last.time, candidate.time) &&
                ((dt <= clusterWindowSeconds &&
                  std::hypot(candidate.x - last.x, candidate.y - last.y) <= clusterRadiusPixels) ||
                 (dt <= elementIdentityClusterWindowSeconds &&
                  sameElementIdentity(contextOf(last), contextOf(candidate))));
            if (joins) {
                last.score = std::min(last.score + mergeScoreBonus, mergeScoreLimit);
                ++last.burstCount;
                continue;
            }
        }
        suggestions.push_back(std::move(candidate));
    }
    candidates.clear();

    // A step in another window than the one before it starts a new stretch of the guide.
    std::vector<std::pair<double, const std::string*>> titledMarkers;
    for (const auto& marker : existingMarkers)
        if (marker.context && informative(marker.context->windowTitle) && std::isfinite(marker.appearTime))
            titledMarkers.emplace_back(marker.appearTime, &*marker.context->windowTitle);
    std::stable_sort(titledMarkers.begin(), titledMarkers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::string* previousTitle = nullptr;
    size_t nextMarker = 0;
    for (auto& suggestion : suggestions) {
        while (nextMarker < titledMarkers.size() && titledMarkers[nextMarker].first <= suggestion.time)
            previousTitle = titledMarkers[nextMarker++].second;
        if (!suggestion.context || !informative(suggestion.context->windowTitle)) continue;
        const std::string& title = *suggestion.context->windowTitle;
        if (previousTitle && *previousTitle != title) {
            suggestion.navigationBoundary = true;
            suggestion.score += navigationBoundaryBoost;
        }
        previousTitle = &title;
    }

    // Near a marker but not on it: likely a step the user meant to mark too.
    std::vector<double> markerTimes;
    std::vector<size_t> markersByTime;
    for (size_t i = 0; i < existingMarkers.size(); ++i)
        if (std::isfinite(existingMarkers[i].appearTime)) {
            markerTimes.push_back(existingMarkers[i].appearTime);
            markersByTime.push_back(i);
        }
    std::sort(markerTimes.begin(), markerTimes.end());
    std::sort(markersByTime.begin(), markersByTime.end(), [&](size_t a, size_t b) {
        return existingMarkers[a].appearTime < existingMarkers[b].appearTime;
    });
    if (!markerTimes.empty())
        for (auto& suggestion : suggestions) {
            const auto after = std::lower_bound(markerTimes.begin(), markerTimes.end(), suggestion.time);
            double nearest = std::numeric_limits<double>::infinity();
            if (after != markerTimes.end()) nearest = *after - suggestion.time;
            if (after != markerTimes.begin())
                nearest = std::min(nearest, suggestion.time - *std::prev(after));
            if (nearest > existingMarkerSuppressionSeconds && nearest <= markerNeighborhoodSeconds)
                suggestion.score += markerNeighborBoost;
        }

    // Markers the user placed already stand for these; only markers within reach are looked at.
    std::erase_if(suggestions, [&](const GuideStepSuggestion& suggestion) {
        auto it = std::lower_bound(markersByTime.begin(), markersByTime.end(),
                                   suggestion.time - existingMarkerSuppressionSeconds,
                                   [&](size_t m, double t) { return existingMarkers[m].appearTime < t; });
        for (; it != markersByTime.end() &&
               existingMarkers[*it].appearTime <= suggestion.time + existingMarkerSuppressionSeconds;
             ++it)
            if (markerCovers(existingMarkers[*it], suggestion.time, contextOf(suggestion))) return true;
        return false;
    });

    if (cancelled(isCancelled)) return {};
    std::stable_sort(suggestions.begin(), suggestions.end(), [](const auto& a, const auto& b) {
        return a.score > b.score || (a.score == b.score && a.time < b.time);
    });
    if (static_cast<uint64_t>(cap) < suggestions.size()) suggestions.resize(static_cast<size_t>(cap));
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return suggestions;
}

}  // namespace doziv
