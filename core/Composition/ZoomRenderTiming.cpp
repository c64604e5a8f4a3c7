#include "Composition/ZoomRenderTiming.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

namespace doziv {

namespace {

struct FractionalRate {
    double rate;
    MediaTime duration;
};

constexpr double matchTolerance = 0.0001;
const FractionalRate fractionalRates[] = {
    {24000.0 / 1001.0, MediaTime(1001, 24000)},
    {30000.0 / 1001.0, MediaTime(1001, 30000)},
    {60000.0 / 1001.0, MediaTime(1001, 60000)},
};
const double lowestSourceRate = 24000.0 / 1001.0 - matchTolerance;
constexpr double highestSourceRate = 60.0001;

std::optional<FractionalRate> fractionalMatch(double rate) {
    for (const auto& fractional : fractionalRates) {
        if (std::fabs(fractional.rate - rate) < matchTolerance) return fractional;
    }
    return std::nullopt;
}

bool isUsable(const MediaTime& duration) {
    const double seconds = duration.seconds();
    return duration.isNumeric() && std::isfinite(seconds) && seconds > 0;
}

bool isSupportedSourceRate(double rate) {
    return rate >= lowestSourceRate && rate <= highestSourceRate;
}

std::optional<double> sourceRate(const MediaTime& minimumFrameDuration) {
    if (!isUsable(minimumFrameDuration)) return std::nullopt;
    const double rate = 1.0 / minimumFrameDuration.seconds();
    if (!isSupportedSourceRate(rate)) return std::nullopt;
    return rate;
}

}  // namespace

double ZoomRenderTiming::resolvedFrameRate(float nominalFrameRate) {
    const auto nominal = static_cast<double>(nominalFrameRate);
    if (!std::isfinite(nominal) || !(nominal > 1)) return defaultFPS;
    if (const auto fractional = fractionalMatch(nominal)) return fractional->rate;
    return 1.0 / frameDuration(std::clamp(nominal, minFPS, maxFPS)).seconds();
}

bool ZoomRenderTiming::needsSampling(float nominalFrameRate, const MediaTime& minimumFrameDuration) {
    const double nominal = resolvedFrameRate(nominalFrameRate);
    const auto source = sourceRate(minimumFrameDuration);
    return source && std::fabs(*source - nominal) / nominal > 0.01;
}

double ZoomRenderTiming::resolvedFrameRate(float nominalFrameRate, const MediaTime& minimumFrameDuration,
                                           const std::vector<MediaTime>& sampledDurations) {
    const double nominal = resolvedFrameRate(nominalFrameRate);
    if (!needsSampling(nominalFrameRate, minimumFrameDuration)) return nominal;
    int usable = 0;
    std::map<int64_t, int> votes;
    const size_t examined = std::min(sampledDurations.size(), static_cast<size_t>(maximumSampledDurations));
    for (size_t i = 0; i < examined; ++i) {
        const MediaTime& duration = sampledDurations[i];
        if (!isUsable(duration)) continue;
        ++usable;
        if (!isSupportedSourceRate(1.0 / duration.seconds())) continue;
        ++votes[duration.convertScale(fineTimescale).value];
    }
    if (usable < minimumUsableSamples || votes.empty()) return nominal;
    const auto winner = std::max_element(votes.begin(), votes.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (static_cast<double>(winner->second) / usable < dominantShare) return nominal;
    const double winning = static_cast<double>(fineTimescale) / static_cast<double>(winner->first);
    // An NTSC duration gives its rate exactly (1001/60000 s is 60000 ÷ 1001, not one unit beside it).
    if (const auto fractional = fractionalMatch(winning)) return fractional->rate;
    return 1.0 / frameDuration(winning).seconds();
}

MediaTime ZoomRenderTiming::frameDuration(double fps) {
    if (!std::isfinite(fps) || !(fps > 0)) return MediaTime(1, 30);
    if (const auto fractional = fractionalMatch(fps)) return fractional->duration;
    const double clamped = std::clamp(fps, 1.0, 2147483647.0);
    const double rounded = std::round(clamped);
    if (std::fabs(rounded - clamped) <= matchTolerance) return MediaTime(1, static_cast<int32_t>(rounded));
    return MediaTime::fromSeconds(1.0 / clamped, fineTimescale);
}

int32_t ZoomRenderTiming::exportTimeScale(const MediaTime& frameDuration) {
    if (!frameDuration.isNumeric() || !(frameDuration.seconds() > 0) || frameDuration.timescale < 1)
        return 600;
    const int64_t g = std::gcd(static_cast<int64_t>(frameDuration.timescale), int64_t{600});
    const int64_t n = frameDuration.timescale / g;
    if (n <= 3'579'139) return static_cast<int32_t>(n * 600);
    return frameDuration.timescale;
}

int64_t ZoomRenderTiming::keyframeCount(double durationSeconds, double fps) {
    const double product = std::trunc(durationSeconds * fps);
    if (!std::isfinite(product) || product < 2 || product > 9.2e18) return 1;
    return static_cast<int64_t>(product);
}

}  // namespace doziv
