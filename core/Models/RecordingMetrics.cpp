#include "Models/RecordingMetrics.h"

#include "Utilities/HostHardware.h"

namespace doziv {

RecordingMetrics::RecordingMetrics(std::string sessionId, Date startTime)
    : sessionId(std::move(sessionId)), startTime(startTime), cpuModel(HostHardware::cpuModel()) {}

void RecordingMetrics::recordFrameDrop(double currentDropRate) {
    ++framesDropped;
    if (currentDropRate > peakDropRate) peakDropRate = currentDropRate;
}

double RecordingMetrics::dropRate() const {
    if (framesWritten <= 0) return 0;
    return static_cast<double>(framesDropped) / static_cast<double>(framesWritten + framesDropped);
}

std::optional<double> RecordingMetrics::duration() const {
    if (!endTime) return std::nullopt;
    return std::chrono::duration<double>(*endTime - startTime).count();
}

Json RecordingMetrics::toJson() const {
    Json object = Json::object();
    object["sessionId"] = sessionId;
    object["startTime"] = json::toReferenceSeconds(startTime);
    if (endTime) object["endTime"] = json::toReferenceSeconds(*endTime);
    object["framesWritten"] = framesWritten;
    object["framesDropped"] = framesDropped;
    object["peakDropRate"] = peakDropRate;
    object["autoDowngradeCount"] = autoDowngradeCount;
    Json overlays = Json::array();
    for (const auto& overlay : overlaysActive) overlays.push_back(overlay);
    object["overlaysActive"] = std::move(overlays);
    if (cursorHighlightStyle) object["cursorHighlightStyle"] = *cursorHighlightStyle;
    object["cameraBlurEnabled"] = cameraBlurEnabled;
    object["isAppleSilicon"] = isAppleSilicon;
    object["recordingFPS"] = recordingFPS;
    object["resolution"] = resolution;
    return object;
}

RecordingMetrics RecordingMetrics::fromJson(const Json& object) {
    constexpr std::string_view path = "metrics";
    json::requireObject(object, path);
    std::string sessionId = json::requiredString(object, "sessionId", path);
    if (!isUuidString(sessionId)) throw JsonError("metrics.sessionId: expected a UUID");
    RecordingMetrics metrics(std::move(sessionId),
                             json::fromReferenceSeconds(json::requiredDouble(object, "startTime", path)));
    if (auto end = json::optionalDouble(object, "endTime", path))
        metrics.endTime = json::fromReferenceSeconds(*end);
    metrics.framesWritten = json::requiredInt(object, "framesWritten", path);
    metrics.framesDropped = json::requiredInt(object, "framesDropped", path);
    metrics.peakDropRate = json::requiredDouble(object, "peakDropRate", path);
    metrics.autoDowngradeCount = json::requiredInt(object, "autoDowngradeCount", path);
    auto overlays = object.find("overlaysActive");
    if (overlays == object.end() || !overlays->is_array()) {
        throw JsonError("metrics.overlaysActive: expected an array");
    }
    for (const auto& overlay : *overlays) {
        if (!overlay.is_string()) throw JsonError("metrics.overlaysActive: expected strings");
        metrics.overlaysActive.insert(overlay.get<std::string>());
    }
    metrics.cursorHighlightStyle = json::optionalString(object, "cursorHighlightStyle", path);
    metrics.cameraBlurEnabled = json::requiredBool(object, "cameraBlurEnabled", path);
    metrics.isAppleSilicon = json::requiredBool(object, "isAppleSilicon", path);
    metrics.recordingFPS = json::requiredInt(object, "recordingFPS", path);
    metrics.resolution = json::requiredString(object, "resolution", path);
    return metrics;
}

}  // namespace doziv
