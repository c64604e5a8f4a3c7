#pragma once
#include "AutoZoom/ZoomFollowSpeed.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

namespace doziv {

// Turns a follow zoom's literal centre path into a camera path: resampled at a fixed rate and chased by a
// critically damped spring with a dead zone and a look-ahead; optionally planned moves between holds
// played as eased curves, the followed point kept inside the crop, speed bounded and abrupt speed
// changes smoothed. Pure functions; keyframes are crop centres in master pixels.
class ZoomFollowPathRefiner {
public:
    class Config {
    public:
        Config(double safeZoneFraction, double sampleRate, ZoomFollowSpeed speed, double leadFactor);

        double safeZoneFraction = 0.15;
        bool preservesTargetVisibility = false;
        bool easesPlannedMoves = false;
        bool easesAbruptSpeedChanges = true;
        double sampleRate = 30;
        ZoomFollowSpeed speed = ZoomFollowSpeed::cinematic;

        double leadFactor() const { return leadFactor_; }
        void setLeadFactor(double value) { leadFactor_ = clampedLeadFactor(value); }
        // Kept in 0…1; a value that is no finite number gives 1.
        static double clampedLeadFactor(double value);

    private:
        double leadFactor_ = 1;
    };

    // The range of centres for which a crop stays wholly inside the master.
    struct Rails {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };

    // A path longer than this many samples is left as it is rather than resampled (a timestamp of an
    // absurd size must not decide how much memory a refinement takes): four hours at 30 per second.
    static constexpr double maximumSampleCount = 432000;

    static std::vector<ZoomSegment> refinedSegments(const std::vector<ZoomSegment>& segments,
                                                    const Rect& masterRect, const Config& config);
    static std::vector<ZoomPathKeyframe> refine(const std::vector<ZoomPathKeyframe>& keyframes, double scale,
                                                const Rect& masterRect, const Config& config);

    static Rails rails(double cropWidth, double cropHeight, const Rect& masterRect);
    static std::vector<ZoomPathKeyframe> boundedVisibleMotion(const std::vector<ZoomPathKeyframe>& camera,
                                                              const std::vector<ZoomPathKeyframe>& targets,
                                                              double cropWidth, double cropHeight,
                                                              const Rails& bounds);
    static std::vector<ZoomPathKeyframe> easingAbruptSpeedChanges(
        const std::vector<ZoomPathKeyframe>& camera, const std::vector<ZoomPathKeyframe>& targets,
        double cropWidth, double cropHeight, const Rails& bounds);
    // Indices of keyframes whose incoming leg is a move between holds slow enough to play as a curve.
    static std::set<size_t> plannedMoves(const std::vector<ZoomPathKeyframe>& targets, double cropWidth,
                                         double cropHeight, const Rails& bounds);
    // The band of centres on one axis that keeps each target inside the crop with a 4 % margin.
    static std::pair<std::vector<double>, std::vector<double>> visibilityCorridor(
        const std::vector<double>& targets, double crop, double low, double high);
    static std::vector<double> easedAxis(const std::vector<double>& times, const std::vector<double>& values,
                                         const std::vector<double>& targets, double crop, double low,
                                         double high);
};

}  // namespace doziv
