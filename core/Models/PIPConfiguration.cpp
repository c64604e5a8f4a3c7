#include "Models/PIPConfiguration.h"

#include "Utilities/Hash.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace doziv {

namespace {

std::string number(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e16)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

std::string sizeText(Size size) {
    return "(" + number(size.width) + ", " + number(size.height) + ")";
}

double clampSize(double value) {
    return std::clamp(value, PIPConfiguration::minNormalizedSize, PIPConfiguration::maxNormalizedSize);
}

PIPConfiguration preset(double x, double y, double size) {
    return PIPConfiguration({x, y}, {size, size}, 0.5, 2.0, PIPConfiguration::ColorComponents::white(), true,
                            10.0, 0.3);
}

std::pair<double, double> pair(const Json& object, const char* key) {
    if (!object.contains(key)) throw JsonError(fmt::format("pipConfiguration.{}: missing", key));
    const Json& value = object.at(key);
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw JsonError(fmt::format("pipConfiguration.{}: expected an array of two numbers", key));
    }
    return {value[0].get<double>(), value[1].get<double>()};
}

// Any JSON number, integral or not (a stored 1 is the double 1.0).
double numberAt(const Json& object, const char* key, const char* path) {
    if (!object.contains(key)) throw JsonError(fmt::format("{}.{}: missing", path, key));
    const Json& value = object.at(key);
    if (!value.is_number()) throw JsonError(fmt::format("{}.{}: expected a number", path, key));
    return value.get<double>();
}

// Each warning has its own once-only flag: composition runs on several threads.
std::once_flag invalidCanvasOnce, invalidInputsOnce, invalidSizesOnce;

}  // namespace

PIPConfiguration::PIPConfiguration(Point normalizedPosition, Size normalizedSize, double cornerRadiusFraction,
                                   double borderWidth, ColorComponents borderColor, bool shadowEnabled,
                                   double shadowRadius, double shadowOpacity)
    : normalizedPosition(normalizedPosition),
      normalizedSize(normalizedSize),
      sizeCoordinateVersion(2),
      cornerRadiusFraction(cornerRadiusFraction),
      borderWidth(borderWidth),
      borderColor(borderColor),
      shadowEnabled(shadowEnabled),
      shadowRadius(shadowRadius),
      shadowOpacity(shadowOpacity) {}

PIPConfiguration PIPConfiguration::bottomLeft(double s) {
    return preset(defaultMargin, defaultMargin, s);
}
PIPConfiguration PIPConfiguration::bottomRight(double s) {
    return preset(1 - s - defaultMargin, defaultMargin, s);
}
PIPConfiguration PIPConfiguration::topLeft(double s) {
    return preset(defaultMargin, 1 - s - defaultMargin, s);
}
PIPConfiguration PIPConfiguration::topRight(double s) {
    return preset(1 - s - defaultMargin, 1 - s - defaultMargin, s);
}
PIPConfiguration PIPConfiguration::centerLarge(double s) {
    return preset((1 - s) * 0.5, (1 - s) * 0.5, s);
}

Json PIPConfiguration::toJson() const {
    Json json = Json::object();
    json["normalizedPosition"] = Json::array({normalizedPosition.x, normalizedPosition.y});
    json["normalizedSize"] = Json::array({normalizedSize.width, normalizedSize.height});
    json["cornerRadiusFraction"] = cornerRadiusFraction;
    json["borderWidth"] = borderWidth;
    json["borderColor"] =
        Json{{"r", borderColor.r}, {"g", borderColor.g}, {"b", borderColor.b}, {"a", borderColor.a}};
    json["shadowEnabled"] = shadowEnabled;
    json["shadowRadius"] = shadowRadius;
    json["shadowOpacity"] = shadowOpacity;
    json["sizeCoordinateVersion"] = 2;  // always the current version, whatever the field says
    return json;
}

PIPConfiguration PIPConfiguration::fromJson(const Json& json) {
    const Json& object = json::requireObject(json, "pipConfiguration");
    PIPConfiguration result;
    auto [x, y] = pair(object, "normalizedPosition");
    auto [width, height] = pair(object, "normalizedSize");
    result.normalizedPosition = {x, y};
    result.cornerRadiusFraction = numberAt(object, "cornerRadiusFraction", "pipConfiguration");
    result.borderWidth = numberAt(object, "borderWidth", "pipConfiguration");
    if (!object.contains("borderColor")) throw JsonError("pipConfiguration.borderColor: missing");
    const Json& color = json::requireObject(object.at("borderColor"), "pipConfiguration.borderColor");
    result.borderColor = {numberAt(color, "r", "pipConfiguration.borderColor"),
                          numberAt(color, "g", "pipConfiguration.borderColor"),
                          numberAt(color, "b", "pipConfiguration.borderColor"),
                          numberAt(color, "a", "pipConfiguration.borderColor")};
    result.shadowEnabled = json::requiredBool(object, "shadowEnabled", "pipConfiguration");
    result.shadowRadius = numberAt(object, "shadowRadius", "pipConfiguration");
    result.shadowOpacity = numberAt(object, "shadowOpacity", "pipConfiguration");
    auto version = json::optionalInt(object, "sizeCoordinateVersion", "pipConfiguration");
    if (!version || *version <= 1) {
        // Version 1 stored the height relative to the canvas height; the mean is the square it meant.
        double side = (width + height) * 0.5;
        width = side;
        height = side;
    }
    result.normalizedSize = {width, height};
    result.sizeCoordinateVersion = 2;
    return result;
}

Size PIPConfiguration::pixelSize(Size canvas) const {
    if (!(canvas.width > 0) || !(canvas.height > 0)) {
        std::call_once(invalidCanvasOnce, [&] {
            logWarning("PIPConfiguration", "⚠️ Invalid canvas size: {} (logged once)", sizeText(canvas));
        });
        return {100, 100};
    }
    return {std::max(clampSize(normalizedSize.width) * canvas.width, 10.0),
            std::max(clampSize(normalizedSize.height) * canvas.width, 10.0)};
}

Point PIPConfiguration::pixelPosition(Size canvas, double itemHeight, Size screen) const {
    if (!(canvas.width > 0) || !(canvas.height > 0) || !(itemHeight > 0) || !(screen.width > 0) ||
        !(screen.height > 0)) {
        std::call_once(invalidInputsOnce, [&] {
            logWarning("PIPConfiguration",
                       "⚠️ Invalid input sizes - canvas: {}, screen: {}, itemHeight: {} "
                       "(logged once)",
                       sizeText(canvas), sizeText(screen), number(itemHeight));
        });
        return {0, 0};
    }
    double nx = std::clamp(normalizedPosition.x, 0.0, 1.0);
    double ny = std::clamp(normalizedPosition.y, 0.0, 1.0);
    double x = std::max(std::min(nx * canvas.width, std::max(canvas.width - 1, 0.0)), 0.0);
    double y = std::max((1 - ny) * canvas.height - itemHeight, 0.0);
    y = std::min(y, std::max(canvas.height - itemHeight, 0.0));
    return {x, y};
}

Point PIPConfiguration::pixelPosition(Size canvas) const {
    return {normalizedPosition.x * canvas.width, normalizedPosition.y * canvas.height};
}

Size PIPConfiguration::normalizedSizeFrom(Size pixel, Size canvas) {
    if (!(canvas.width > 0) || !(canvas.height > 0) || !(pixel.width > 0) || !(pixel.height > 0)) {
        std::call_once(invalidSizesOnce, [&] {
            logWarning("PIPConfiguration", "⚠️ Invalid sizes - pixel: {}, canvas: {} (logged once)",
                       sizeText(pixel), sizeText(canvas));
        });
        return {0.1, 0.1};
    }
    return {clampSize(pixel.width / canvas.width), clampSize(pixel.height / canvas.width)};
}

Point PIPConfiguration::normalizedPositionFrom(Point pixel, Size canvas) {
    if (canvas.width > 0 && canvas.height > 0) return {pixel.x / canvas.width, pixel.y / canvas.height};
    return {0, 0};
}

double PIPConfiguration::normalizedHeightFraction(Size canvas) const {
    if (canvas.width > 0 && canvas.height > 0) return normalizedSize.height * canvas.width / canvas.height;
    return normalizedSize.height;
}

void PIPConfiguration::constrainSizeAndStyle() {
    normalizedSize.width = clampSize(normalizedSize.width);
    normalizedSize.height = clampSize(normalizedSize.height);
    cornerRadiusFraction = std::clamp(cornerRadiusFraction, 0.0, 0.5);
    borderWidth = std::max(borderWidth, 0.0);
    shadowRadius = std::max(shadowRadius, 0.0);
    shadowOpacity = std::clamp(shadowOpacity, 0.0, 1.0);
    borderColor.r = std::clamp(borderColor.r, 0.0, 1.0);
    borderColor.g = std::clamp(borderColor.g, 0.0, 1.0);
    borderColor.b = std::clamp(borderColor.b, 0.0, 1.0);
    borderColor.a = std::clamp(borderColor.a, 0.0, 1.0);
}

void PIPConfiguration::constrainToBounds() {
    constrainSizeAndStyle();
    normalizedPosition.x = std::max(std::min(normalizedPosition.x, 1 - normalizedSize.width), 0.0);
    normalizedPosition.y = std::max(std::min(normalizedPosition.y, 1 - normalizedSize.height), 0.0);
}

void PIPConfiguration::constrainToBounds(Size canvas) {
    constrainSizeAndStyle();
    double h = normalizedHeightFraction(canvas);
    normalizedPosition.x = std::max(std::min(normalizedPosition.x, 1 - normalizedSize.width), 0.0);
    normalizedPosition.y = std::max(std::min(normalizedPosition.y, std::max(1 - h, 0.0)), 0.0);
}

bool PIPConfiguration::isValid() const {
    const auto& p = normalizedPosition;
    const auto& s = normalizedSize;
    return p.x >= 0 && p.y >= 0 && p.x + s.width <= 1 && p.y + s.height <= 1 &&
           s.width >= minNormalizedSize && s.width <= maxNormalizedSize && s.height >= minNormalizedSize &&
           s.height <= maxNormalizedSize;
}

bool PIPConfiguration::isValid(Size canvas) const {
    const auto& p = normalizedPosition;
    const auto& s = normalizedSize;
    double h = normalizedHeightFraction(canvas);
    return p.x >= 0 && p.y >= 0 && p.x + s.width <= 1.000000001 && p.y + h <= 1.000000001 &&
           s.width >= minNormalizedSize && s.width <= maxNormalizedSize && s.height >= minNormalizedSize &&
           s.height <= maxNormalizedSize;
}

std::string PIPConfiguration::description() const {
    return fmt::format(
        "PIPConfiguration(\n    position: ({:.2f}, {:.2f}),\n    size: ({:.2f}, {:.2f}),\n    cornerRadius: "
        "{:.2f},\n    "
        "border: {}px,\n    shadow: {}\n)",
        normalizedPosition.x, normalizedPosition.y, normalizedSize.width, normalizedSize.height,
        cornerRadiusFraction, number(borderWidth), shadowEnabled ? "enabled" : "disabled");
}

}  // namespace doziv

size_t std::hash<doziv::PIPConfiguration>::operator()(const doziv::PIPConfiguration& v) const noexcept {
    size_t seed = 0;
    auto feed = [&seed](auto value) { doziv::hashCombineValue(seed, value); };
    feed(v.normalizedPosition.x);
    feed(v.normalizedPosition.y);
    feed(v.normalizedSize.width);
    feed(v.normalizedSize.height);
    feed(v.sizeCoordinateVersion);
    feed(v.cornerRadiusFraction);
    feed(v.borderWidth);
    feed(v.borderColor.r);
    feed(v.borderColor.g);
    feed(v.borderColor.b);
    feed(v.borderColor.a);
    feed(v.shadowEnabled);
    feed(v.shadowRadius);
    feed(v.shadowOpacity);
    return seed;
}
