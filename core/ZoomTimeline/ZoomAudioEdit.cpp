#include "ZoomTimeline/ZoomAudioEdit.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

std::string shortestWithFraction(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

void requireFinite(double value, std::string_view path) {
    if (!std::isfinite(value)) zoomjson::fail(path, "not a finite number");
}

}  // namespace

std::string ZoomAudioEdit::Range::id() const {
    return shortestWithFraction(start) + "-" + shortestWithFraction(end);
}

bool ZoomAudioEdit::isNeutral() const {
    return std::fabs(volume - 1) <= neutralVolumeTolerance && mutedRanges.empty();
}

std::optional<double> ZoomAudioEdit::normalizedLevel(std::optional<double> level) {
    if (!level || !(*level > 0)) return std::nullopt;
    if (*level > 1) return 1.0;
    return level;
}

bool ZoomAudioEdit::levelsMatch(std::optional<double> a, std::optional<double> b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    return std::fabs(*a - *b) <= neutralVolumeTolerance;
}

ZoomAudioEdit ZoomAudioEdit::sanitized(double duration) const {
    std::vector<Range> kept;
    for (Range range : mutedRanges) {
        if (!std::isfinite(range.start) || !std::isfinite(range.end)) continue;
        auto clampTime = [duration](double t) {
            if (t <= 0) return 0.0;
            if (duration > 0 && t > duration) return duration;
            return t;
        };
        range.start = clampTime(range.start);
        range.end = clampTime(range.end);
        if (range.end - range.start < minimumRangeDuration) continue;
        if (range.level && *range.level > 0) {
            range.level = std::min(*range.level, 1.0);
            if (*range.level >= 0.999) continue;
        } else {
            range.level.reset();
        }
        kept.push_back(range);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Range& a, const Range& b) { return a.start < b.start; });
    std::vector<Range> merged;
    for (const Range& range : kept) {
        if (merged.empty() || range.start > merged.back().end) {
            merged.push_back(range);
            continue;
        }
        Range& last = merged.back();
        if (levelsMatch(last.level, range.level)) {
            last.end = std::max(last.end, range.end);
        } else if (range.end - last.end >= minimumRangeDuration) {
            Range rest = range;
            rest.start = last.end;
            merged.push_back(rest);
        }
    }
    ZoomAudioEdit result;
    result.volume = std::isnan(volume) ? 1.0 : volume <= 0 ? 0.0 : volume > 1 ? 1.0 : volume;
    result.mutedRanges = std::move(merged);
    return result;
}

Json ZoomAudioEdit::toJson() const {
    requireFinite(volume, "audio.volume");
    Json ranges = Json::array();
    for (const auto& range : mutedRanges) {
        requireFinite(range.start, "audio.mutedRanges.start");
        requireFinite(range.end, "audio.mutedRanges.end");
        Json object{{"start", range.start}, {"end", range.end}};
        if (range.level) {
            requireFinite(*range.level, "audio.mutedRanges.level");
            object["level"] = *range.level;
        }
        ranges.push_back(std::move(object));
    }
    return Json{{"volume", volume}, {"mutedRanges", std::move(ranges)}};
}

ZoomAudioEdit ZoomAudioEdit::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomAudioEdit edit;
    edit.volume = json::requiredDouble(value, "volume", path);
    const std::string rangesPath = zoomjson::joinPath(path, "mutedRanges");
    const Json& ranges = zoomjson::required(value, "mutedRanges", path);
    if (!ranges.is_array()) zoomjson::fail(rangesPath, "expected an array");
    for (const auto& range : ranges) {
        json::requireObject(range, rangesPath);
        edit.mutedRanges.push_back({json::requiredDouble(range, "start", rangesPath),
                                    json::requiredDouble(range, "end", rangesPath),
                                    json::optionalDouble(range, "level", rangesPath)});
    }
    return edit;
}

}  // namespace doziv
