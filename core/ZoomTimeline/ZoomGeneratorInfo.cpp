#include "ZoomTimeline/ZoomGeneratorInfo.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

ZoomGeneratorInfo ZoomGeneratorInfo::intentAwareV1() {
    return {"intentAwareV1", 1.2, 0.15, std::nullopt, std::nullopt};
}

Json ZoomGeneratorInfo::toJson() const {
    Json object{{"policy", policy},
                {"inactivitySeconds", inactivitySeconds},
                {"clickDebounceSeconds", clickDebounceSeconds}};
    if (suppressedByReason) {
        Json table = Json::object();
        for (const auto& [reason, count] : *suppressedByReason) table[reason] = count;
        object["suppressedByReason"] = std::move(table);
    }
    zoomjson::putOptional(object, "peakScale", peakScale);
    return object;
}

ZoomGeneratorInfo ZoomGeneratorInfo::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomGeneratorInfo info;
    info.policy = json::requiredString(value, "policy", path);
    info.inactivitySeconds = json::requiredDouble(value, "inactivitySeconds", path);
    info.clickDebounceSeconds = json::requiredDouble(value, "clickDebounceSeconds", path);
    if (const Json* table = json::optionalObject(value, "suppressedByReason", path)) {
        std::map<std::string, int64_t> counts;
        const std::string tablePath = zoomjson::joinPath(path, "suppressedByReason");
        for (auto it = table->begin(); it != table->end(); ++it)
            counts[it.key()] = json::requiredInt(*table, it.key(), tablePath);
        info.suppressedByReason = std::move(counts);
    }
    info.peakScale = json::optionalDouble(value, "peakScale", path);
    return info;
}

}  // namespace doziv
