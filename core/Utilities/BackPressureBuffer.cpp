#include "Utilities/BackPressureBuffer.h"

namespace doziv {

Json BackPressureStatistics::toJson() const {
    Json object = Json::object();
    object["totalEnqueued"] = totalEnqueued;
    object["totalDequeued"] = totalDequeued;
    object["totalDropped"] = totalDropped;
    object["maxQueueDepth"] = maxQueueDepth;
    object["backPressureEvents"] = backPressureEvents;
    object["dropRate"] = dropRate;
    return object;
}

BackPressureStatistics BackPressureStatistics::fromJson(const Json& object) {
    constexpr std::string_view path = "statistics";
    json::requireObject(object, path);
    BackPressureStatistics s;
    s.totalEnqueued = json::requiredInt(object, "totalEnqueued", path);
    s.totalDequeued = json::requiredInt(object, "totalDequeued", path);
    s.totalDropped = json::requiredInt(object, "totalDropped", path);
    s.maxQueueDepth = json::requiredInt(object, "maxQueueDepth", path);
    s.backPressureEvents = json::requiredInt(object, "backPressureEvents", path);
    s.dropRate = json::requiredDouble(object, "dropRate", path);
    return s;
}

}  // namespace doziv
