#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// Which interface target had the focus on a focus event, or that the focus was lost.
struct ZoomFocusObservation {
    std::optional<std::string> targetID;
    bool isInvalidated = false;

    Json toJson() const;
    static ZoomFocusObservation fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomFocusObservation&, const ZoomFocusObservation&) = default;
};

}  // namespace doziv
