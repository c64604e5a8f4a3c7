#include "ZoomTimeline/ZoomCameraScene.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <cmath>

namespace doziv {

ZoomCameraScene::ZoomCameraScene(std::string id, double start, double end, CameraSceneLayout layout,
                                 std::optional<Rect> bubbleRect, std::optional<ZoomCameraStyle> styleOverride,
                                 std::optional<double> splitFraction)
    : id_(std::move(id)),
      start_(start),
      end_(end),
      layout_(std::move(layout)),
      styleOverride_(std::move(styleOverride)),
      splitFraction_(normalizedSplitFraction(splitFraction)) {
    setBubbleRect(bubbleRect);
}

std::optional<double> ZoomCameraScene::normalizedSplitFraction(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || *value < 0.25 || *value > 0.5) return std::nullopt;
    return value;
}

void ZoomCameraScene::setFrameValues(std::optional<double> x, std::optional<double> y,
                                     std::optional<double> w, std::optional<double> h) {
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
}

std::optional<Rect> ZoomCameraScene::bubbleRect() const {
    if (!x_ || !y_ || !w_ || !h_) return std::nullopt;
    return Rect{*x_, *y_, *w_, *h_};
}

void ZoomCameraScene::setBubbleRect(std::optional<Rect> rect) {
    if (!rect) {
        setFrameValues(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    setFrameValues(rect->origin.x, rect->origin.y, std::fabs(rect->size.width), std::fabs(rect->size.height));
}

Json ZoomCameraScene::toJson() const {
    Json object{{"id", id_}, {"start", start_}, {"end", end_}, {"layout", layout_.rawValue()}};
    zoomjson::putOptional(object, "x", x_);
    zoomjson::putOptional(object, "y", y_);
    zoomjson::putOptional(object, "w", w_);
    zoomjson::putOptional(object, "h", h_);
    if (styleOverride_) object["styleOverride"] = styleOverride_->toJson();
    zoomjson::putOptional(object, "splitFraction", normalizedSplitFraction(splitFraction_));
    return object;
}

ZoomCameraScene ZoomCameraScene::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCameraScene scene;
    scene.id_ = json::requiredString(value, "id", path);
    scene.start_ = json::requiredDouble(value, "start", path);
    scene.end_ = json::requiredDouble(value, "end", path);
    if (const Json* layout = zoomjson::member(value, "layout"); layout && layout->is_string())
        scene.layout_ = CameraSceneLayout::fromJson(*layout);
    scene.x_ = json::optionalDouble(value, "x", path);
    scene.y_ = json::optionalDouble(value, "y", path);
    scene.w_ = json::optionalDouble(value, "w", path);
    scene.h_ = json::optionalDouble(value, "h", path);
    if (const Json* style = json::optionalObject(value, "styleOverride", path))
        scene.styleOverride_ = ZoomCameraStyle::fromJson(*style, zoomjson::joinPath(path, "styleOverride"));
    scene.splitFraction_ = normalizedSplitFraction(json::lenientDouble(value, "splitFraction"));
    return scene;
}

bool ZoomCameraSceneSplitFractionPresence::hasAuthoredFraction(const Json& track) {
    const Json* scenes = zoomjson::member(track, "scenes");
    if (!scenes || !scenes->is_array()) return false;
    for (const auto& element : *scenes) {
        const Json* fraction = zoomjson::member(element, "splitFraction");
        if (!fraction || !fraction->is_number()) continue;
        const double value = fraction->get<double>();
        if (std::isfinite(value) && value >= 0.25 && value <= 0.5) return true;
    }
    return false;
}

}  // namespace doziv
