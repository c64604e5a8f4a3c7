#include "AutoZoom/ZoomFollowPathRefiner.h"

#include "AutoZoom/ZoomSegmentFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {

constexpr double speedLimitPerCrop = 2.4;  // crop sizes per second a viewer can follow
constexpr double visibilityMargin = 0.04;  // share of the crop kept between the target and the edge

using Keyframes = std::vector<ZoomPathKeyframe>;

double clampTo(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

bool samePoint(const ZoomPathKeyframe& a, const ZoomPathKeyframe& b) {
    return a.x == b.x && a.y == b.y;
}

// The target path read linearly at t (its ends held); a leg without duration gives its end keyframe.
ZoomPoint linearAt(const Keyframes& sorted, double t) {
    if (t <= sorted.front().t) return sorted.front().point();
    if (t >= sorted.back().t) return sorted.back().point();
    const auto found = std::lower_bound(sorted.begin() + 1, sorted.end() - 1, t,
                                        [](const ZoomPathKeyframe& k, double time) { return k.t < time; });
    const ZoomPathKeyframe& b = *found;
    const ZoomPathKeyframe& a = *(found - 1);
    const double span = b.t - a.t;
    if (!(span > 0)) return b.point();
    const double u = (t - a.t) / span;
    return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
}

double slope(const std::vector<double>& times, const std::vector<double>& values, size_t from) {
    const double span = times[from + 1] - times[from];
    return span > 0 ? (values[from + 1] - values[from]) / span : 0;
}

// One axis kept within speed limit d, pulled into the targets' corridor; nothing changes when the axis
// already keeps to the limit or the corridor cannot be followed at it.
bool boundAxis(const std::vector<double>& times, std::vector<double>& values,
               const std::vector<double>& targets, double crop, double low, double high) {
    const double limit = speedLimitPerCrop * crop;
    bool fast = false;
    for (size_t i = 1; i < values.size(); ++i)
        if (std::fabs(values[i] - values[i - 1]) > limit * (times[i] - times[i - 1]) + 1e-6) fast = true;
    if (!fast) return false;
    auto [lower, upper] = ZoomFollowPathRefiner::visibilityCorridor(targets, crop, low, high);
    for (size_t i = values.size() - 1; i-- > 0;) {
        const double reach = limit * (times[i + 1] - times[i]);
        lower[i] = std::max(lower[i], lower[i + 1] - reach);
        upper[i] = std::min(upper[i], upper[i + 1] + reach);
    }
    for (size_t i = 0; i < values.size(); ++i)
        if (upper[i] < lower[i]) return false;
    values[0] = clampTo(values[0], lower[0], upper[0]);
    for (size_t i = 1; i < values.size(); ++i) {
        const double reach = limit * (times[i] - times[i - 1]);
        values[i] = clampTo(values[i], std::max(lower[i], values[i - 1] - reach),
                            std::min(upper[i], values[i - 1] + reach));
    }
    return true;
}

// A cubic Hermite span from (t0, v0) with slope m0 to (t1, v1) with slope m1.
struct HermiteSpan {
    double t0, v0, m0, t1, v1, m1;

    double duration() const { return t1 - t0; }
    double valueAt(double t) const {
        const double h = duration();
        const double s = (t - t0) / h;
        const double s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * h * m0 + (3 * s2 - 2 * s3) * v1 +
               (s3 - s2) * h * m1;
    }
    // d/ds of the curve is a s² + b s + c.
    double a() const { return 6 * (v0 - v1) + 3 * duration() * (m0 + m1); }
    double b() const { return -6 * (v0 - v1) - duration() * (4 * m0 + 2 * m1); }
    double c() const { return duration() * m0; }
    double peakSpeed() const {
        const double h = duration();
        double peak = std::max(std::fabs(c()), std::fabs(a() + b() + c()));
        if (a() != 0) {
            const double s = -b() / (2 * a());
            if (s > 0 && s < 1) peak = std::max(peak, std::fabs(a() * s * s + b() * s + c()));
        }
        return peak / h;
    }
    double peakAcceleration() const {
        const double h = duration();
        return std::max(std::fabs(b()), std::fabs(2 * a() + b())) / (h * h);
    }
    bool monotoneTangents() const {
        const double delta = v1 - v0;
        if (std::fabs(delta) > 1e-9) {
            const double r0 = m0 * duration() / delta;
            const double r1 = m1 * duration() / delta;
            return r0 >= 0 && r0 <= 3 && r1 >= 0 && r1 <= 3;
        }
        return std::fabs(m0) <= 1e-9 && std::fabs(m1) <= 1e-9;
    }
};

// The camera path split into per-axis series, with the target's position at each camera time.
struct AxisSamples {
    std::vector<double> times, xs, ys, targetXs, targetYs;
};

AxisSamples axisSamples(const Keyframes& camera, const Keyframes& targets) {
    AxisSamples samples;
    for (const auto& k : camera) {
        samples.times.push_back(k.t);
        samples.xs.push_back(k.x);
        samples.ys.push_back(k.y);
        const ZoomPoint p = linearAt(targets, k.t);
        samples.targetXs.push_back(p.x);
        samples.targetYs.push_back(p.y);
    }
    return samples;
}

Keyframes keyframesFrom(const std::vector<double>& times, const std::vector<double>& xs,
                        const std::vector<double>& ys) {
    Keyframes result;
    result.reserve(times.size());
    for (size_t i = 0; i < times.size(); ++i) result.push_back({times[i], xs[i], ys[i]});
    return result;
}

}  // namespace

ZoomFollowPathRefiner::Config::Config(double safeZoneFraction, double sampleRate, ZoomFollowSpeed speed,
                                      double leadFactor)
    : safeZoneFraction(safeZoneFraction),
      sampleRate(sampleRate),
      speed(speed),
      leadFactor_(clampedLeadFactor(leadFactor)) {}

double ZoomFollowPathRefiner::Config::clampedLeadFactor(double value) {
    if (!std::isfinite(value)) return 1;
    return std::clamp(value, 0.0, 1.0);
}

ZoomFollowPathRefiner::Rails ZoomFollowPathRefiner::rails(double cropWidth, double cropHeight,
                                                          const Rect& masterRect) {
    const double minX = masterRect.minX() + cropWidth / 2;
    const double minY = masterRect.minY() + cropHeight / 2;
    return {minX, std::max(minX, masterRect.maxX() - cropWidth / 2), minY,
            std::max(minY, masterRect.maxY() - cropHeight / 2)};
}

std::vector<ZoomSegment> ZoomFollowPathRefiner::refinedSegments(const std::vector<ZoomSegment>& segments,
                                                                const Rect& masterRect,
                                                                const Config& config) {
    std::vector<ZoomSegment> result = segments;
    for (ZoomSegment& segment : result) {
        if (segment.trackingMode != ZoomTrackingMode::follow || !segment.centerKeyframes ||
            segment.centerKeyframes->size() < 2)
            continue;
        Config own = config;
        const auto style = segment.otherFields.find("followStyle");
        if (style != segment.otherFields.end() && style->is_string()) {
            if (const auto speed = zoomFollowSpeedFromRawValue(style->get_ref<const std::string&>()))
                own.speed = *speed;
        }
        const std::string origin = segment.pathOrigin.value_or("");
        if (origin == "synthesizedPan" || origin == "cursorPathWithPanPrefix") own.setLeadFactor(0);
        own.preservesTargetVisibility = false;
        own.easesPlannedMoves = false;
        const bool automatic = segment.source == ZoomSegment::Source::automatic;
        if (automatic && !ZoomSegmentFields::framingRepairOptOut(segment)) {
            if (origin == "cursorPath") {
                own.preservesTargetVisibility = true;
            } else if (origin == "cursorPathWithPanPrefix" ||
                       (origin == "synthesizedPan" && !segment.framingTarget)) {
                own.preservesTargetVisibility = true;
                own.easesPlannedMoves = true;
            }
        }
        segment.centerKeyframes = refine(*segment.centerKeyframes, segment.scale, masterRect, own);
    }
    return result;
}

std::vector<ZoomPathKeyframe> ZoomFollowPathRefiner::refine(const std::vector<ZoomPathKeyframe>& keyframes,
                                                            double scale, const Rect& masterRect,
                                                            const Config& config) {
    if (keyframes.size() < 2 || !(scale > 1) || !(config.sampleRate > 0)) return keyframes;
    Keyframes sorted = keyframes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    const double firstTime = sorted.front().t;
    const double lastTime = sorted.back().t;
    if (!(firstTime < lastTime)) return keyframes;
    const double count = std::max(std::ceil((lastTime - firstTime) * config.sampleRate), 1.0);
    if (!std::isfinite(count) || count > maximumSampleCount) return keyframes;

    const double cropWidth = masterRect.width() / scale;
    const double cropHeight = masterRect.height() / scale;
    const Rails bounds = rails(cropWidth, cropHeight, masterRect);
    const bool visible = config.preservesTargetVisibility;
    const double omega = springOmega(config.speed);
    const double lookAhead = 2 * config.leadFactor() / omega;

    std::vector<double> times;
    times.reserve(static_cast<size_t>(count) + (visible ? sorted.size() : 0));
    for (size_t k = 1; k <= static_cast<size_t>(count); ++k)
        times.push_back(std::min(firstTime + static_cast<double>(k) / config.sampleRate, lastTime));
    if (visible) {
        for (size_t i = 1; i < sorted.size(); ++i) times.push_back(sorted[i].t);
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
    }
    const std::set<size_t> planned = visible && config.easesPlannedMoves
                                         ? plannedMoves(sorted, cropWidth, cropHeight, bounds)
                                         : std::set<size_t>{};

    double x = clampTo(sorted.front().x, bounds.minX, bounds.maxX);
    double y = clampTo(sorted.front().y, bounds.minY, bounds.maxY);
    double restX = x, restY = y, vx = 0, vy = 0;
    Keyframes result;
    result.reserve(times.size() + 1);
    result.push_back({firstTime, x, y});

    size_t l = 1;
    size_t enteredPlan = 0;  // the planned interval whose start state is held; 0 is none
    double startX = 0, startY = 0, startVX = 0, startVY = 0;
    double previousTime = firstTime;
    for (double time : times) {
        while (l + 1 < sorted.size() && time > sorted[l].t) ++l;
        const ZoomPathKeyframe& from = sorted[l - 1];
        const ZoomPathKeyframe& to = sorted[l];
        ZoomPoint target = to.point();
        if (time < to.t && to.t - from.t > 0) {
            const double u = (time - from.t) / (to.t - from.t);
            target = {from.x + u * (to.x - from.x), from.y + u * (to.y - from.y)};
        }

        if (planned.count(l)) {
            if (enteredPlan != l) {
                enteredPlan = l;
                startX = x, startY = y, startVX = vx, startVY = vy;
            }
            const double endX = clampTo(to.x, bounds.minX, bounds.maxX);
            const double endY = clampTo(to.y, bounds.minY, bounds.maxY);
            const double h = to.t - from.t;
            if (!(h > 0)) {
                x = endX, y = endY, vx = 0, vy = 0;
            } else {
                const double u = clampTo((time - from.t) / h, 0, 1);
                // The camera leaves with its own velocity (at most three times the move's average speed,
                // from rest when it pointed away) and arrives at the keyframe's time with zero speed.
                auto axis = [&](double start, double startVelocity, double end, double& position,
                                double& velocity) {
                    const double distance = end - start;
                    if (distance == 0) {
                        position = end;
                        velocity = 0;
                        return;
                    }
                    const double m0 = distance * clampTo(startVelocity * h / distance, 0, 3) / h;
                    const double u2 = u * u, u3 = u2 * u;
                    position =
                        end * (3 * u2 - 2 * u3) + start * (2 * u3 - 3 * u2 + 1) + h * (u3 - 2 * u2 + u) * m0;
                    velocity =
                        (end * (6 * u - 6 * u2) + start * (6 * u2 - 6 * u) + h * (3 * u2 - 4 * u + 1) * m0) /
                        h;
                };
                axis(startX, startVX, endX, x, vx);
                axis(startY, startVY, endY, y, vy);
            }
            restX = x, restY = y;
        } else {
            enteredPlan = 0;
            double ahead = std::min(lastTime, time + lookAhead);
            if (visible && samePoint(from, to)) ahead = std::min(ahead, to.t);
            const ZoomPoint wanted = linearAt(sorted, ahead);
            auto deadZone = [&](double want, double& rest, double size, double low, double high) {
                const double half = config.safeZoneFraction * size / 2;
                if (std::fabs(want - rest) > half) rest = want - std::copysign(half, want - rest);
                rest = clampTo(rest, low, high);
            };
            deadZone(wanted.x, restX, cropWidth, bounds.minX, bounds.maxX);
            deadZone(wanted.y, restY, cropHeight, bounds.minY, bounds.maxY);
            const double dt = visible ? time - previousTime : 1 / config.sampleRate;
            const double e = std::exp(-omega * dt);
            auto spring = [&](double& position, double& velocity, double rest) {
                const double c = velocity + omega * (position - rest);
                position = rest + e * (position - rest + dt * c);
                velocity = e * (velocity - omega * dt * c);
            };
            spring(x, vx, restX);
            spring(y, vy, restY);
        }
        x = clampTo(x, bounds.minX, bounds.maxX);
        y = clampTo(y, bounds.minY, bounds.maxY);

        if (visible) {
            auto keepInView = [](double& position, double& velocity, double wanted, double size, double low,
                                 double high) {
                double lower = std::max(low, wanted - size / 2 + visibilityMargin * size);
                double upper = std::min(high, wanted + size / 2 - visibilityMargin * size);
                if (lower > upper) lower = upper = clampTo(wanted, low, high);
                if (position < lower) {
                    position = lower;
                    if (velocity < 0) velocity = 0;
                } else if (position > upper) {
                    position = upper;
                    if (velocity > 0) velocity = 0;
                }
            };
            keepInView(x, vx, target.x, cropWidth, bounds.minX, bounds.maxX);
            keepInView(y, vy, target.y, cropHeight, bounds.minY, bounds.maxY);
        }
        result.push_back({time, x, y});
        previousTime = time;
    }

    if (visible) {
        result = boundedVisibleMotion(result, sorted, cropWidth, cropHeight, bounds);
        if (config.easesAbruptSpeedChanges)
            result = easingAbruptSpeedChanges(result, sorted, cropWidth, cropHeight, bounds);
    }
    return result;
}

std::vector<ZoomPathKeyframe> ZoomFollowPathRefiner::boundedVisibleMotion(
    const std::vector<ZoomPathKeyframe>& camera, const std::vector<ZoomPathKeyframe>& targets,
    double cropWidth, double cropHeight, const Rails& bounds) {
    if (camera.size() < 2 || targets.empty()) return camera;
    auto [times, xs, ys, targetXs, targetYs] = axisSamples(camera, targets);
    const bool changedX = boundAxis(times, xs, targetXs, cropWidth, bounds.minX, bounds.maxX);
    const bool changedY = boundAxis(times, ys, targetYs, cropHeight, bounds.minY, bounds.maxY);
    if (!changedX && !changedY) return camera;
    return keyframesFrom(times, xs, ys);
}

std::vector<ZoomPathKeyframe> ZoomFollowPathRefiner::easingAbruptSpeedChanges(
    const std::vector<ZoomPathKeyframe>& camera, const std::vector<ZoomPathKeyframe>& targets,
    double cropWidth, double cropHeight, const Rails& bounds) {
    if (camera.size() < 3 || targets.empty()) return camera;
    auto [times, xs, ys, targetXs, targetYs] = axisSamples(camera, targets);
    const auto easedX = easedAxis(times, xs, targetXs, cropWidth, bounds.minX, bounds.maxX);
    const auto easedY = easedAxis(times, ys, targetYs, cropHeight, bounds.minY, bounds.maxY);
    if (easedX == xs && easedY == ys) return camera;
    return keyframesFrom(times, easedX, easedY);
}

std::set<size_t> ZoomFollowPathRefiner::plannedMoves(const std::vector<ZoomPathKeyframe>& targets,
                                                     double cropWidth, double cropHeight,
                                                     const Rails& bounds) {
    std::set<size_t> planned;
    const size_t n = targets.size();
    if (n < 2) return planned;
    auto plannable = [&](size_t k) {
        const double duration = targets[k].t - targets[k - 1].t;
        if (!(duration >= 0.25)) return false;
        const double dx = clampTo(targets[k].x, bounds.minX, bounds.maxX) -
                          clampTo(targets[k - 1].x, bounds.minX, bounds.maxX);
        const double dy = clampTo(targets[k].y, bounds.minY, bounds.maxY) -
                          clampTo(targets[k - 1].y, bounds.minY, bounds.maxY);
        return 1.5 * std::fabs(dx) <= speedLimitPerCrop * cropWidth * duration &&
               1.5 * std::fabs(dy) <= speedLimitPerCrop * cropHeight * duration;
    };
    auto moving = [&](size_t k) { return !samePoint(targets[k], targets[k - 1]); };
    size_t k = 1;
    while (k < n) {
        if (!moving(k)) {
            ++k;
            continue;
        }
        size_t last = k;
        while (last + 1 < n && moving(last + 1)) ++last;
        const bool fromHold = k == 1 || samePoint(targets[k - 2], targets[k - 1]);
        const bool intoHold = last == n - 1 || samePoint(targets[last + 1], targets[last]);
        bool allPlannable = true;
        for (size_t i = k; i <= last && allPlannable; ++i) allPlannable = plannable(i);
        if (fromHold && intoHold && allPlannable)
            for (size_t i = k; i <= last; ++i) planned.insert(i);
        k = last + 1;
    }
    return planned;
}

std::pair<std::vector<double>, std::vector<double>> ZoomFollowPathRefiner::visibilityCorridor(
    const std::vector<double>& targets, double crop, double low, double high) {
    const double margin = visibilityMargin * crop;
    std::vector<double> lower, upper;
    lower.reserve(targets.size());
    upper.reserve(targets.size());
    for (double p : targets) {
        double a = std::max(low, p - crop / 2 + margin);
        double b = std::min(high, p + crop / 2 - margin);
        if (a > b) a = b = clampTo(p, low, high);
        lower.push_back(a);
        upper.push_back(b);
    }
    return {std::move(lower), std::move(upper)};
}

std::vector<double> ZoomFollowPathRefiner::easedAxis(const std::vector<double>& times,
                                                     const std::vector<double>& values,
                                                     const std::vector<double>& targets, double crop,
                                                     double low, double high) {
    const size_t n = values.size();
    if (n < 3 || times.size() != n || targets.size() != n) return values;
    const auto [lower, upper] = visibilityCorridor(targets, crop, low, high);
    std::vector<double> result = values;
    std::vector<bool> tried(n, false);
    const double kinkThreshold = 0.6 * crop;
    const double speedLimit = speedLimitPerCrop * crop + 1e-6;

    for (int iteration = 0; iteration < 64; ++iteration) {
        size_t chosen = 0;
        double bestScore = kinkThreshold;
        for (size_t i = 1; i + 1 < n; ++i) {
            if (tried[i]) continue;
            const double score = std::fabs(slope(times, result, i) - slope(times, result, i - 1));
            if (score > bestScore) {
                bestScore = score;
                chosen = i;
            }
        }
        if (chosen == 0) return result;
        tried[chosen] = true;

        std::optional<HermiteSpan> best;
        std::pair<size_t, size_t> bestSpan{0, 0};
        for (size_t f = chosen; f-- > 0;) {
            if (times[chosen + 1] - times[f] > 0.6) break;
            for (size_t l = chosen + 1; l < n && times[l] - times[f] <= 0.6; ++l) {
                const HermiteSpan span{times[f], result[f], f == 0 ? 0 : slope(times, result, f - 1),
                                       times[l], result[l], l + 1 == n ? 0 : slope(times, result, l)};
                if (!(span.duration() > 0) || !span.monotoneTangents() || span.peakSpeed() > speedLimit)
                    continue;
                double sharpest = 0;
                for (size_t i = f + 1; i < l; ++i) {
                    const double halfSpan = (times[i + 1] - times[i - 1]) / 2;
                    if (halfSpan > 0)
                        sharpest = std::max(
                            sharpest,
                            std::fabs(slope(times, result, i) - slope(times, result, i - 1)) / halfSpan);
                }
                const double acceleration = span.peakAcceleration();
                if (acceleration > 0.8 * sharpest) continue;
                bool inCorridor = true;
                for (size_t i = f + 1; i < l && inCorridor; ++i) {
                    const double v = span.valueAt(times[i]);
                    inCorridor = v >= lower[i] - 1e-6 && v <= upper[i] + 1e-6;
                }
                if (!inCorridor) continue;
                if (!best || acceleration < best->peakAcceleration()) {
                    best = span;
                    bestSpan = {f, l};
                }
            }
        }
        if (!best) continue;
        for (size_t i = bestSpan.first + 1; i < bestSpan.second; ++i) result[i] = best->valueAt(times[i]);
        std::fill(tried.begin(), tried.end(), false);
    }
    return result;
}

}  // namespace doziv
