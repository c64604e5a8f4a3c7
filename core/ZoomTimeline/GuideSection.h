#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// A chapter over consecutive steps of a guide.
struct GuideSection {
    std::string id;
    std::optional<std::string> title;
    std::vector<std::string> stepIds;
    std::optional<bool> titleUserEdited;

    Json toJson() const;
    static GuideSection fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const GuideSection&, const GuideSection&) = default;
};

}  // namespace doziv
