#include "Interaction/ZoomStepTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace doziv {

namespace {

constexpr double kProbe = 0.0001;

template <typename E, size_t N>
E lenient(const std::optional<std::string>& value, const std::string_view (&names)[N], E fallback) {
    if (!value) return fallback;
    for (size_t i = 0; i < N; ++i)
        if (names[i] == *value) return E(i);
    return fallback;
}

constexpr std::string_view kNumbering[] = {"numeric", "letters", "roman"};
constexpr std::string_view kPersistence[] = {"oneAtATime", "auto", "always"};
constexpr std::string_view kAnchoring[] = {"content", "screen"};

template <typename T>
void put(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

}  // namespace

ZoomStepNumberingMode zoomStepNumberingMode(const std::optional<std::string>& v) {
    return lenient(v, kNumbering, ZoomStepNumberingMode::numeric);
}
ZoomStepPersistenceMode zoomStepPersistenceMode(const std::optional<std::string>& v) {
    return lenient(v, kPersistence, ZoomStepPersistenceMode::oneAtATime);
}
ZoomStepAnchoring zoomStepAnchoring(const std::optional<std::string>& v) {
    return lenient(v, kAnchoring, ZoomStepAnchoring::content);
}
std::string_view rawValue(ZoomStepNumberingMode mode) {
    return kNumbering[size_t(mode)];
}
std::string_view rawValue(ZoomStepPersistenceMode mode) {
    return kPersistence[size_t(mode)];
}

std::string formatStepNumber(ZoomStepNumberingMode mode, int64_t n) {
    if (n < 1) return {};
    switch (mode) {
        case ZoomStepNumberingMode::numeric:
            return std::to_string(n);
        case ZoomStepNumberingMode::letters: {
            std::string text;
            while (n > 0) {
                text.insert(text.begin(), char('A' + (n - 1) % 26));
                n = (n - 1) / 26;
            }
            return text;
        }
        case ZoomStepNumberingMode::roman: {
            static const std::pair<int64_t, const char*> table[] = {
                {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
            std::string text;
            for (const auto& [value, numeral] : table)
                while (n >= value) {
                    text += numeral;
                    n -= value;
                }
            return text;
        }
    }
    return {};
}

// Markers -------------------------------------------------------------------------------------------

bool ZoomStepMarker::isBadgeVisible() const {
    return showBadge.value_or(true) && !detachedFromVideo.value_or(false);
}

bool ZoomStepMarker::isScreenAnchored() const {
    return anchoring && *anchoring == "screen";
}

std::optional<double> ZoomStepMarker::videoAnchorTime(const std::vector<std::pair<double, double>>& cuts,
                                                      std::optional<std::pair<double, double>> trim,
                                                      std::optional<double> videoDuration) const {
    const double t = appearTime;
    if (detachedFromVideo.value_or(false) || !std::isfinite(t) || t < 0) return std::nullopt;
    if (videoDuration && t >= *videoDuration) return std::nullopt;
    if (trim && (t < trim->first || t >= trim->second)) return std::nullopt;
    for (const auto& [lower, upper] : cuts)
        if (lower <= t && t < upper) return std::nullopt;
    return t;
}

std::string ZoomStepMarker::contentHash() const {
    std::string text = fmt::format("{:.3f}|{:.1f}|{:.1f}|{}|{}", appearTime, x, y, name.value_or(""),
                                   manualLabel.value_or(""));
    if (context)
        text +=
            fmt::format("|{}|{}|{}|{}", context->appBundleID.value_or(""), context->windowTitle.value_or(""),
                        context->axLabel.value_or(""), context->axRole.value_or(""));
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return fmt::format("{:016x}", hash);
}

Json ZoomStepMarker::toJson() const {
    Json object{{"id", id}, {"x", x}, {"y", y}, {"appearTime", appearTime}};
    put(object, "disappearTime", disappearTime);
    put(object, "fadeIn", fadeIn);
    put(object, "fadeOut", fadeOut);
    put(object, "manualLabel", manualLabel);
    put(object, "skipNumbering", skipNumbering);
    put(object, "restartNumberingHere", restartNumberingHere);
    put(object, "name", name);
    put(object, "showBadge", showBadge);
    put(object, "locked", locked);
    put(object, "anchoring", anchoring);
    if (styleOverride) object["styleOverride"] = styleOverride->toJson();
    if (context) object["context"] = context->toJson();
    put(object, "detachedFromVideo", detachedFromVideo);
    put(object, "endsAtNextStep", endsAtNextStep);
    return object;
}

ZoomStepMarker ZoomStepMarker::fromJson(const Json& value) {
    json::requireObject(value, "marker");
    ZoomStepMarker m;
    m.id = json::requiredString(value, "id", "marker");
    m.x = json::requiredDouble(value, "x", "marker");
    m.y = json::requiredDouble(value, "y", "marker");
    m.appearTime = json::requiredDouble(value, "appearTime", "marker");
    m.disappearTime = json::optionalDouble(value, "disappearTime", "marker");
    m.fadeIn = json::optionalDouble(value, "fadeIn", "marker");
    m.fadeOut = json::optionalDouble(value, "fadeOut", "marker");
    m.manualLabel = json::optionalString(value, "manualLabel", "marker");
    m.skipNumbering = json::optionalBool(value, "skipNumbering", "marker");
    m.restartNumberingHere = json::optionalBool(value, "restartNumberingHere", "marker");
    m.name = json::optionalString(value, "name", "marker");
    m.showBadge = json::optionalBool(value, "showBadge", "marker");
    m.locked = json::optionalBool(value, "locked", "marker");
    m.anchoring = json::optionalString(value, "anchoring", "marker");
    if (const Json* style = json::optionalObject(value, "styleOverride", "marker"))
        m.styleOverride = ZoomStepStyle::fromJson(*style);
    if (const Json* context = json::optionalObject(value, "context", "marker"))
        m.context = ZoomStepCaptureContext::fromJson(*context, "marker.context");
    m.detachedFromVideo = json::optionalBool(value, "detachedFromVideo", "marker");
    m.endsAtNextStep = json::optionalBool(value, "endsAtNextStep", "marker");
    return m;
}

// Track ---------------------------------------------------------------------------------------------

std::vector<ZoomStepMarker> ZoomStepTrack::sortedMarkers() const {
    std::vector<ZoomStepMarker> sorted = markers;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ZoomStepMarker& a, const ZoomStepMarker& b) {
        if (a.appearTime != b.appearTime) return a.appearTime < b.appearTime;
        return a.id < b.id;
    });
    return sorted;
}

std::map<std::string, std::string> ZoomStepTrack::displayLabels(bool includeHiddenBadges) const {
    const auto mode = zoomStepNumberingMode(numberingMode);
    std::map<std::string, std::string> labels;
    int64_t counter = 0;
    for (const auto& m : sortedMarkers()) {
        if (!m.isBadgeVisible() && !includeHiddenBadges) continue;
        if (m.manualLabel && !m.manualLabel->empty()) {
            labels[m.id] = *m.manualLabel;
        } else if (!autoNumber) {
            continue;
        } else if (m.skipNumbering.value_or(false)) {
            labels[m.id] = "";
        } else {
            if (m.restartNumberingHere.value_or(false)) counter = 0;
            labels[m.id] = formatStepNumber(mode, ++counter);
        }
    }
    return labels;
}

std::map<std::string, ZoomStepTrack::Interval> ZoomStepTrack::visibleIntervals(
    double videoDuration, std::vector<double> boundaries) const {
    std::vector<ZoomStepMarker> visible;
    for (auto& m : sortedMarkers())
        if (m.isBadgeVisible()) visible.push_back(std::move(m));
    std::sort(boundaries.begin(), boundaries.end());
    const auto mode = zoomStepPersistenceMode(persistence);
    std::map<std::string, Interval> result;
    size_t nextStep = 0, nextBoundary = 0;
    for (size_t i = 0; i < visible.size(); ++i) {
        const auto& m = visible[i];
        const double a = m.appearTime, probe = a + kProbe;
        nextStep = std::max(nextStep, i + 1);
        while (nextStep < visible.size() && !(visible[nextStep].appearTime > probe)) ++nextStep;
        while (nextBoundary < boundaries.size() && !(boundaries[nextBoundary] > probe)) ++nextBoundary;
        const double fallback = std::max(videoDuration, a);
        double u = fallback;
        if (m.disappearTime) {
            u = *m.disappearTime;
        } else if (mode == ZoomStepPersistenceMode::oneAtATime || m.endsAtNextStep.value_or(false)) {
            u = nextStep < visible.size() ? visible[nextStep].appearTime : fallback;
        } else if (mode == ZoomStepPersistenceMode::automatic && nextBoundary < boundaries.size()) {
            u = std::min(fallback, boundaries[nextBoundary]);
        }
        result[m.id] = {a, std::max(a, std::isnan(u) ? a : u)};
    }
    return result;
}

std::optional<ZoomStepTrack::Interval> ZoomStepTrack::visibleInterval(const ZoomStepMarker& marker,
                                                                      double videoDuration,
                                                                      std::vector<double> boundaries) const {
    if (!marker.isBadgeVisible()) return std::nullopt;
    const double a = marker.appearTime, probe = a + kProbe;
    std::optional<double> next;
    for (const auto& m : sortedMarkers())
        if (m.isBadgeVisible() && m.appearTime > probe) {
            next = m.appearTime;
            break;
        }
    std::sort(boundaries.begin(), boundaries.end());
    std::optional<double> boundary;
    for (double b : boundaries)
        if (b > probe) {
            boundary = b;
            break;
        }
    const auto mode = zoomStepPersistenceMode(persistence);
    const double fallback = std::max(videoDuration, a);
    double u = fallback;
    if (marker.disappearTime)
        u = *marker.disappearTime;
    else if (mode == ZoomStepPersistenceMode::oneAtATime || marker.endsAtNextStep.value_or(false))
        u = next.value_or(fallback);
    else if (mode == ZoomStepPersistenceMode::automatic && boundary)
        u = std::min(fallback, *boundary);
    return Interval{a, std::max(a, std::isnan(u) ? a : u)};
}

std::optional<ZoomStepTrack::Interval> ZoomStepTrack::visibleInterval(const ZoomStepMarker& marker,
                                                                      double videoDuration) const {
    if (!marker.isBadgeVisible()) return std::nullopt;
    const double a = marker.appearTime;
    double u = std::max(videoDuration, a);
    if (marker.disappearTime) {
        u = *marker.disappearTime;
    } else {
        for (const auto& m : sortedMarkers())
            if (m.isBadgeVisible() && m.appearTime > a + kProbe) {
                u = m.appearTime;
                break;
            }
    }
    return Interval{a, std::max(a, std::isnan(u) ? a : u)};
}

std::vector<double> ZoomStepTrack::navigationBoundaryTimes(const std::vector<ZoomTimelineEvent>& events) {
    using Type = ZoomTimelineEvent::EventType;
    std::vector<const ZoomTimelineEvent*> sorted;
    sorted.reserve(events.size());
    for (const auto& e : events) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->t < b->t; });
    std::optional<std::string> current;
    std::vector<double> result;
    for (const auto* e : sorted) {
        const bool titled = e->context && e->context->windowTitle && !e->context->windowTitle->empty();
        if (e->type == Type::appSwitch) {
            result.push_back(e->t);
            if (titled) current = *e->context->windowTitle;
        } else if ((e->type == Type::click || e->type == Type::rightClick || e->type == Type::dragEnd ||
                    e->type == Type::stepMark) &&
                   titled) {
            const auto& title = *e->context->windowTitle;
            if (!current) {
                current = title;
            } else if (*current != title) {
                result.push_back(e->t);
                current = title;
            }
        }
    }
    return result;
}

Json ZoomStepTrack::toJson() const {
    Json list = Json::array();
    for (const auto& m : markers) list.push_back(m.toJson());
    Json object{{"markers", std::move(list)},
                {"style", style.toJson()},
                {"numberingMode", numberingMode},
                {"autoNumber", autoNumber}};
    if (persistence) object["persistence"] = *persistence;
    return object;
}

ZoomStepTrack ZoomStepTrack::fromJson(const Json& value) {
    json::requireObject(value, "steps");
    ZoomStepTrack track;
    if (const auto it = value.find("markers"); it != value.end() && !it->is_null()) {
        if (!it->is_array()) throw JsonError("steps.markers: expected an array");
        std::set<std::string> seen;
        for (const auto& item : *it) {
            auto marker = ZoomStepMarker::fromJson(item);
            if (!seen.insert(marker.id).second) {
                for (int n = 2;; ++n) {
                    const std::string fresh = marker.id + "~" + std::to_string(n);
                    if (seen.insert(fresh).second) {
                        marker.id = fresh;
                        break;
                    }
                }
            }
            track.markers.push_back(std::move(marker));
        }
    }
    if (const Json* style = json::optionalObject(value, "style", "steps"))
        track.style = ZoomStepStyle::fromJson(*style);
    if (auto mode = json::optionalString(value, "numberingMode", "steps")) track.numberingMode = *mode;
    if (auto on = json::optionalBool(value, "autoNumber", "steps")) track.autoNumber = *on;
    track.persistence = json::optionalString(value, "persistence", "steps");
    return track;
}

}  // namespace doziv
