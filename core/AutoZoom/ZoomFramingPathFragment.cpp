#include "AutoZoom/ZoomFramingPathFragment.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

// Fragments that meet within this much join without a jump.
constexpr double seamTolerance = 1e-9;

const Json* fragmentArray(const ZoomSegment& segment) {
    const auto it = segment.otherFields.find("framingPathFragments");
    if (it == segment.otherFields.end() || !it->is_array() || it->empty()) return nullptr;
    return &*it;
}

std::optional<double> finiteNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

std::optional<ZoomFramingPathFragment::Evaluation> ZoomFramingPathFragment::evaluation(
    double presentationTime, double plateauTime, const std::vector<ZoomFramingPathFragment>& fragments) {
    if (!std::isfinite(plateauTime)) return std::nullopt;
    size_t index = fragments.size();
    for (size_t i = 0; i < fragments.size(); ++i) {
        if (fragments[i].start <= presentationTime && presentationTime <= fragments[i].end) {
            index = i;
            break;
        }
    }
    if (index == fragments.size()) return std::nullopt;
    while (plateauTime < fragments[index].start && index > 0 &&
           std::fabs(fragments[index - 1].end - fragments[index].start) <= seamTolerance)
        --index;
    while (plateauTime > fragments[index].end && index + 1 < fragments.size() &&
           std::fabs(fragments[index + 1].start - fragments[index].end) <= seamTolerance)
        ++index;
    const auto& fragment = fragments[index];
    return Evaluation{&fragment,
                      std::clamp(plateauTime, fragment.start, std::max(fragment.start, fragment.end))};
}

bool ZoomFramingPathFragment::segmentHasFragments(const ZoomSegment& segment) {
    return fragmentArray(segment) != nullptr;
}

std::vector<ZoomFramingPathFragment> ZoomFramingPathFragment::of(const ZoomSegment& segment) {
    std::vector<ZoomFramingPathFragment> result;
    const Json* array = fragmentArray(segment);
    if (!array) return result;
    for (const Json& entry : *array) {
        if (!entry.is_object()) continue;
        const auto start = finiteNumber(entry, "start");
        const auto end = finiteNumber(entry, "end");
        const auto keyframes = entry.find("keyframes");
        if (!start || !end || *end < *start || keyframes == entry.end() || !keyframes->is_array()) continue;
        ZoomFramingPathFragment fragment{*start, *end, {}};
        for (const Json& keyframe : *keyframes) {
            if (!keyframe.is_object()) continue;
            const auto t = finiteNumber(keyframe, "t");
            const auto x = finiteNumber(keyframe, "x");
            const auto y = finiteNumber(keyframe, "y");
            if (t && x && y) fragment.keyframes.push_back({*t, *x, *y});
        }
        result.push_back(std::move(fragment));
    }
    return result;
}

}  // namespace doziv
