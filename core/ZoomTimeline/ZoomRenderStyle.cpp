#include "ZoomTimeline/ZoomRenderStyle.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>

namespace doziv {

namespace {

// The backdrop padding of the card preset (1 − 0.88): stage insets are measured against it.
constexpr double kPresetPadding = 1 - 0.88;

double limited(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// Intensity within 0…1; anything not above 0 (NaN included) is 0.
double unitIntensity(double intensity) {
    return intensity > 0 ? std::min(intensity, 1.0) : 0;
}

}  // namespace

const ZoomRenderStyle& ZoomRenderStyle::blurredBackdropPreset() {
    static const ZoomRenderStyle preset = [] {
        ZoomRenderStyle style;
        style.blurredBackdrop = true;
        style.paddingScale = 0.88;
        style.cornerRadius = 24;
        style.shadowRadius = 32;
        style.shadowOpacity = 0.42;
        style.shadowOffsetY = 14;
        return style;
    }();
    return preset;
}

const ZoomRenderStyle& ZoomRenderStyle::plain() {
    static const ZoomRenderStyle preset;
    return preset;
}

double ZoomRenderStyle::scaledCornerRadius(double radius, double outputWidth, double outputHeight) {
    if (!(radius > 0)) return 0;
    const double shorter = std::min(outputWidth, outputHeight);
    if (!(shorter > 0)) return radius;
    const double k = shorter / cornerReferenceDimension;
    const double scaled = k * radius;
    if (k >= 1) return limited(scaled, cornerRadiusMinimum, cornerRadiusMaximum * k);
    return limited(scaled, cornerRadiusMinimum, cornerRadiusMaximum);
}

ZoomRenderStyle::ResolvedBackdropStyle ZoomRenderStyle::resolved(double intensity, double outputWidth,
                                                                 double outputHeight) const {
    const double m = unitIntensity(intensity);
    ResolvedBackdropStyle out;
    out.intensity = m;
    out.paddingScale = 1 + m * (paddingScale - 1);
    out.blurRadius = m * blurRadius;
    out.backdropDownscale = limited(backdropDownscale, 0.1, 1);
    out.backdropDimming = limited(m * backdropDimming, 0, 1);
    out.cornerRadius = std::max(0.0, m * scaledCornerRadius(cornerRadius, outputWidth, outputHeight));
    out.shadowRadius = std::max(0.0, m * shadowRadius);
    out.shadowOpacity = limited(m * shadowOpacity, 0, 1);
    out.shadowOffsetY = m * shadowOffsetY;
    out.shadowOffsetX = m * shadowOffsetX;
    out.shadowColorHex = shadowColorHex;
    return out;
}

ZoomRenderStyle::ResolvedBackdropStyle ZoomRenderStyle::resolved(double intensity) const {
    return resolved(intensity, cornerReferenceDimension, cornerReferenceDimension);
}

bool ZoomRenderStyle::carriesCardLook() const {
    if (blurredBackdrop) return true;
    const ZoomRenderStyle& base = plain();
    return background.kind != ZoomBackdropBackground::Kind::contentBlur ||
           cornerRadius != base.cornerRadius || shadowRadius != base.shadowRadius ||
           shadowOpacity != base.shadowOpacity || shadowOffsetY != base.shadowOffsetY ||
           shadowOffsetX != base.shadowOffsetX || shadowColorHex.has_value();
}

double ZoomRenderStyle::stageInsetMultiplier() const {
    if (!blurredBackdrop) return 1;
    return limited((1 - paddingScale) / kPresetPadding, 0.5, 1.6);
}

Json ZoomRenderStyle::toJson() const {
    Json object{{"blurredBackdrop", blurredBackdrop},
                {"constantCard", constantCard},
                {"background", background.toJson()},
                {"paddingScale", paddingScale}};
    zoomjson::putOptional(object, "screenOnlyCanvasPaddingFraction", screenOnlyCanvasPaddingFraction);
    object["blurRadius"] = blurRadius;
    object["backdropDownscale"] = backdropDownscale;
    object["backdropDimming"] = backdropDimming;
    object["cornerRadius"] = cornerRadius;
    object["shadowRadius"] = shadowRadius;
    object["shadowOpacity"] = shadowOpacity;
    object["shadowOffsetY"] = shadowOffsetY;
    object["shadowOffsetX"] = shadowOffsetX;
    zoomjson::putOptional(object, "shadowColorHex", shadowColorHex);
    object["motionBlurEnabled"] = motionBlurEnabled;
    return object;
}

ZoomRenderStyle ZoomRenderStyle::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomRenderStyle style;
    style.blurredBackdrop = json::requiredBool(value, "blurredBackdrop", path);
    style.constantCard = json::requiredBool(value, "constantCard", path);
    style.background = ZoomBackdropBackground::fromJson(zoomjson::required(value, "background", path));
    style.paddingScale = json::requiredDouble(value, "paddingScale", path);
    style.screenOnlyCanvasPaddingFraction =
        json::optionalDouble(value, "screenOnlyCanvasPaddingFraction", path);
    style.blurRadius = json::requiredDouble(value, "blurRadius", path);
    style.backdropDownscale = json::requiredDouble(value, "backdropDownscale", path);
    style.backdropDimming = json::requiredDouble(value, "backdropDimming", path);
    style.cornerRadius = json::requiredDouble(value, "cornerRadius", path);
    style.shadowRadius = json::requiredDouble(value, "shadowRadius", path);
    style.shadowOpacity = json::requiredDouble(value, "shadowOpacity", path);
    style.shadowOffsetY = json::requiredDouble(value, "shadowOffsetY", path);
    style.shadowOffsetX = json::requiredDouble(value, "shadowOffsetX", path);
    style.shadowColorHex = json::optionalString(value, "shadowColorHex", path);
    style.motionBlurEnabled = json::requiredBool(value, "motionBlurEnabled", path);
    return style;
}

}  // namespace doziv
