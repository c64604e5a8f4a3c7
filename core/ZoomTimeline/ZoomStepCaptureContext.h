#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The application, window and accessibility element under a step mark, click or agent pin.
struct ZoomStepCaptureContext {
    std::optional<std::string> appBundleID;
    std::optional<std::string> windowTitle;
    std::optional<std::string> axLabel;
    std::optional<std::string> axRole;
    std::optional<double> axX;
    std::optional<double> axY;
    std::optional<double> axW;
    std::optional<double> axH;
    std::optional<double> winX;
    std::optional<double> winY;
    std::optional<double> winW;
    std::optional<double> winH;
    std::optional<std::string> axValue;
    std::optional<std::string> axPath;
    std::optional<std::string> pageURL;

    bool isEmpty() const;
    Json toJson() const;
    static ZoomStepCaptureContext fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomStepCaptureContext&, const ZoomStepCaptureContext&) = default;
};

}  // namespace doziv
