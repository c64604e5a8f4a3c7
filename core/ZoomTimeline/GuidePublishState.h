#pragma once
#include "Utilities/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// Where and at which revision a guide was published, hosted or exported.
struct GuidePublishState {
    std::optional<std::string> publishedVideoGuid;
    std::optional<std::map<std::string, std::string>> attachmentIds;
    std::optional<int64_t> publishedGuideRevision;
    std::optional<json::SystemTime> lastPublishedAt;
    std::optional<std::vector<std::string>> previousVideoGuids;
    std::optional<std::string> hostedGuideId;
    std::optional<int64_t> documentUpdatedAtMs;
    std::optional<std::vector<std::string>> hostedLanguages;
    std::optional<std::vector<std::string>> hostedVideoGuids;
    std::optional<int64_t> lastLocalExportedRevision;
    std::optional<json::SystemTime> lastLocalExportedAt;
    std::optional<std::string> attachmentsPublishedVideoGuid;
    std::optional<int64_t> attachmentsPublishedGuideRevision;

    std::vector<std::string> ownedHostedVideoGuids() const;
    void recordHostedVideo(const std::string& guid);
    void relinquishHostedVideo(const std::string& guid);

    Json toJson() const;
    static GuidePublishState fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const GuidePublishState&, const GuidePublishState&) = default;
};

}  // namespace doziv
