#include "Compositor/ZoomStepBadgeMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace doziv {

ZoomStepEntranceAnimation ZoomStepBadgeMetrics::entrance(std::string_view raw) {
    if (raw == "pop") return ZoomStepEntranceAnimation::pop;
    if (raw == "bounce") return ZoomStepEntranceAnimation::bounce;
    if (raw == "pulse") return ZoomStepEntranceAnimation::pulse;
    if (raw == "fade") return ZoomStepEntranceAnimation::fade;
    return ZoomStepEntranceAnimation::none;
}

double ZoomStepBadgeMetrics::alphaAt(double t, double start, double end, double opacity, double fadeIn,
                                     double fadeOut, ZoomStepEntranceAnimation entrance) {
    if (!std::isfinite(opacity)) return 0;
    const double age = t - start;
    double alpha = std::clamp(opacity, 0.0, 1.0);
    if (fadeIn > 0.001) alpha *= std::clamp(age / fadeIn, 0.0, 1.0);
    if (fadeOut > 0.001) alpha *= std::clamp((end - t) / fadeOut, 0.0, 1.0);
    if (entrance == ZoomStepEntranceAnimation::fade) alpha *= std::clamp(age / fadeEntranceSeconds, 0.0, 1.0);
    return std::isfinite(alpha) ? alpha : 0;
}

double ZoomStepBadgeMetrics::entranceScale(double age, ZoomStepEntranceAnimation entrance) {
    constexpr double pi = std::numbers::pi;
    double scale = 1;
    switch (entrance) {
        case ZoomStepEntranceAnimation::pop:
            if (age >= 0 && age < 0.35) {
                const double u = age / 0.35;
                scale = u < 0.7 ? 0.6 + 0.48 * u / 0.7 : 1.08 - 0.08 * (u - 0.7) / 0.3;
            }
            break;
        case ZoomStepEntranceAnimation::bounce:
            if (age >= 0 && age < 0.5) scale = 1 + 0.25 * std::exp(-8 * age) * std::sin(8 * pi * age);
            break;
        case ZoomStepEntranceAnimation::pulse:
            if (age >= 0 && age < 1.5) scale = 1 + 0.05 * (1 - age / 1.5) * std::sin(4 * pi * age);
            break;
        case ZoomStepEntranceAnimation::none:
        case ZoomStepEntranceAnimation::fade:
            break;
    }
    return std::abs(scale - 1) <= 0.001 ? 1 : scale;
}

double ZoomStepBadgeMetrics::diameter(double styleSize, Size outputSize, std::optional<Rect> contentRect,
                                      bool screenAnchored) {
    double base = outputSize.height / 1080;
    if (!screenAnchored && contentRect && contentRect->width() > 1 && outputSize.width > 0) {
        const double ratio = std::max(contentRect->width() / outputSize.width, 0.05);
        if (ratio < 1) base *= ratio;
    }
    const double d = base * styleSize;
    return std::isfinite(d) ? std::max(d, minimumDiameter) : minimumDiameter;
}

std::optional<ZoomStepBadgeMetrics::Layout> ZoomStepBadgeMetrics::layout(std::string_view shape,
                                                                         double diameter, double labelWidth,
                                                                         std::optional<double> borderWidth,
                                                                         std::optional<double> shadowRadius,
                                                                         std::optional<double> glowRadius) {
    const auto finiteOr0 = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    if (!std::isfinite(diameter) || !(diameter > 0)) return std::nullopt;
    Layout result;
    result.bodyHeight = diameter;
    result.bodyWidth =
        shape == "roundedBadge" ? std::max(diameter, 0.5 * diameter + std::max(labelWidth, 0.0)) : diameter;
    result.border = finiteOr0(borderWidth) * diameter / 44;
    const double blur = std::max(finiteOr0(shadowRadius), finiteOr0(glowRadius));
    result.padding = std::ceil(result.border + 2 * blur + 4);
    const double width = std::ceil(2 * result.padding + result.bodyWidth);
    const double height = std::ceil(2 * result.padding + result.bodyHeight);
    // A badge larger than any frame is a broken style, not something to allocate.
    constexpr double largest = 16384;
    if (!(width >= 1 && height >= 1) || width > largest || height > largest) return std::nullopt;
    result.bitmapWidth = static_cast<int>(width);
    result.bitmapHeight = static_cast<int>(height);
    return result;
}

std::optional<ZoomStepBadgeColor> ZoomStepBadgeMetrics::color(std::string_view hex) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!hex.empty() && space(hex.front())) hex.remove_prefix(1);
    while (!hex.empty() && space(hex.back())) hex.remove_suffix(1);
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : hex) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    if (hex.size() == 6) value = value << 8 | 0xFF;
    return ZoomStepBadgeColor{((value >> 24) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0,
                              ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

}  // namespace doziv
