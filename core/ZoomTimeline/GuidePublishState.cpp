#include "ZoomTimeline/GuidePublishState.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>

namespace doziv {

using zoomjson::optionalStrictDate;
using zoomjson::putDate;
using zoomjson::putOptional;
using zoomjson::strictDate;

std::vector<std::string> GuidePublishState::ownedHostedVideoGuids() const {
    std::vector<std::string> taken;
    if (hostedVideoGuids) {
        taken = *hostedVideoGuids;
    } else if (hostedGuideId) {
        if (publishedVideoGuid) taken.push_back(*publishedVideoGuid);
        if (previousVideoGuids)
            taken.insert(taken.end(), previousVideoGuids->begin(), previousVideoGuids->end());
    }
    std::vector<std::string> owned;
    for (auto& guid : taken)
        if (!guid.empty() && std::find(owned.begin(), owned.end(), guid) == owned.end())
            owned.push_back(guid);
    return owned;
}

void GuidePublishState::recordHostedVideo(const std::string& guid) {
    auto owned = ownedHostedVideoGuids();
    if (std::find(owned.begin(), owned.end(), guid) == owned.end()) owned.push_back(guid);
    hostedVideoGuids = std::move(owned);
}

void GuidePublishState::relinquishHostedVideo(const std::string& guid) {
    auto owned = ownedHostedVideoGuids();
    std::erase(owned, guid);
    hostedVideoGuids = std::move(owned);
    if (publishedVideoGuid == guid) {
        hostedGuideId.reset();
        documentUpdatedAtMs.reset();
        hostedLanguages.reset();
    }
}

Json GuidePublishState::toJson() const {
    Json object = Json::object();
    putOptional(object, "publishedVideoGuid", publishedVideoGuid);
    putOptional(object, "attachmentIds", attachmentIds);
    putOptional(object, "publishedGuideRevision", publishedGuideRevision);
    putDate(object, "lastPublishedAt", lastPublishedAt);
    putOptional(object, "previousVideoGuids", previousVideoGuids);
    putOptional(object, "hostedGuideId", hostedGuideId);
    putOptional(object, "documentUpdatedAtMs", documentUpdatedAtMs);
    putOptional(object, "hostedLanguages", hostedLanguages);
    putOptional(object, "hostedVideoGuids", hostedVideoGuids);
    putOptional(object, "lastLocalExportedRevision", lastLocalExportedRevision);
    putDate(object, "lastLocalExportedAt", lastLocalExportedAt);
    putOptional(object, "attachmentsPublishedVideoGuid", attachmentsPublishedVideoGuid);
    putOptional(object, "attachmentsPublishedGuideRevision", attachmentsPublishedGuideRevision);
    return object;
}

GuidePublishState GuidePublishState::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    GuidePublishState state;
    state.publishedVideoGuid = json::optionalString(value, "publishedVideoGuid", path);
    if (const Json* ids = json::optionalObject(value, "attachmentIds", path)) {
        state.attachmentIds.emplace();
        for (const auto& [key, text] : ids->items()) {
            if (!text.is_string())
                zoomjson::fail(zoomjson::joinPath(path, "attachmentIds"), "expected text values");
            state.attachmentIds->emplace(key, text.get<std::string>());
        }
    }
    state.publishedGuideRevision = json::optionalInt(value, "publishedGuideRevision", path);
    state.lastPublishedAt = optionalStrictDate(value, "lastPublishedAt", path);
    state.previousVideoGuids = zoomjson::optionalStringList(value, "previousVideoGuids", path);
    state.hostedGuideId = json::optionalString(value, "hostedGuideId", path);
    state.documentUpdatedAtMs = json::optionalInt(value, "documentUpdatedAtMs", path);
    state.hostedLanguages = zoomjson::optionalStringList(value, "hostedLanguages", path);
    state.hostedVideoGuids = zoomjson::optionalStringList(value, "hostedVideoGuids", path);
    state.lastLocalExportedRevision = json::optionalInt(value, "lastLocalExportedRevision", path);
    state.lastLocalExportedAt = optionalStrictDate(value, "lastLocalExportedAt", path);
    state.attachmentsPublishedVideoGuid = json::optionalString(value, "attachmentsPublishedVideoGuid", path);
    state.attachmentsPublishedGuideRevision =
        json::optionalInt(value, "attachmentsPublishedGuideRevision", path);
    return state;
}

}  // namespace doziv
