#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// Hosted guide material that still has to be deleted on the server. It stays in the guide document
// until the deletion succeeded, so losing one would leave a deleted guide online.
struct GuideHostedDeletionTombstone {
    std::string id;
    std::string guideID;
    std::optional<std::string> hostedGuideID;
    std::vector<std::string> videoGuids;
    json::SystemTime createdAt{};
    std::optional<bool> keepsGuide;
    std::optional<std::string> languageCode;

    Json toJson() const;
    static GuideHostedDeletionTombstone fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const GuideHostedDeletionTombstone&,
                           const GuideHostedDeletionTombstone&) = default;
};

}  // namespace doziv
