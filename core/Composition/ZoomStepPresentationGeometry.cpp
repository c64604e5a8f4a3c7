#include "Composition/ZoomStepPresentationGeometry.h"

#include <cmath>

namespace doziv {
namespace {

bool hasArea(const Rect& rect) {
    return !rect.isNull() && rect.width() > 0 && rect.height() > 0;
}

bool hasArea(const Size& size) {
    return size.width > 0 && size.height > 0;
}

std::optional<Point> finitePoint(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return Point{x, y};
}

bool sameRect(const Rect& a, const Rect& b) {
    return a == b || a.standardized() == b.standardized();
}

}  // namespace

ZoomStepPresentationGeometry::ZoomStepPresentationGeometry(Rect masterRect, Rect contentCrop,
                                                           std::optional<Rect> contentRect, Size outputSize,
                                                           bool screenIsVisible)
    : masterRect_(masterRect),
      contentCrop_(contentCrop),
      contentRect_(contentRect.value_or(Rect(0, 0, outputSize.width, outputSize.height))),
      outputSize_(outputSize),
      screenIsVisible_(screenIsVisible) {}

Rect ZoomStepPresentationGeometry::sourceSide(bool screenAnchored) const {
    return screenAnchored ? masterRect_ : contentCrop_;
}

Rect ZoomStepPresentationGeometry::outputSide(bool screenAnchored) const {
    return screenAnchored ? Rect(0, 0, outputSize_.width, outputSize_.height) : contentRect_;
}

bool ZoomStepPresentationGeometry::containsContentAnchor(Point source) const {
    return source.x >= contentCrop_.minX() && source.x <= contentCrop_.maxX() &&
           source.y >= contentCrop_.minY() && source.y <= contentCrop_.maxY();
}

std::optional<Point> ZoomStepPresentationGeometry::outputPoint(Point source, bool screenAnchored) const {
    const Rect s = sourceSide(screenAnchored), d = outputSide(screenAnchored);
    if (!hasArea(s) || !hasArea(d)) return std::nullopt;
    // The top edge of the source goes to the top edge of the output: y flips.
    return finitePoint(d.minX() + (source.x - s.minX()) / s.width() * d.width(),
                       d.maxY() - (source.y - s.minY()) / s.height() * d.height());
}

std::optional<Point> ZoomStepPresentationGeometry::sourcePoint(Point output, bool screenAnchored) const {
    const Rect s = sourceSide(screenAnchored), d = outputSide(screenAnchored);
    if (!hasArea(s) || !hasArea(d)) return std::nullopt;
    return finitePoint(s.minX() + (output.x - d.minX()) / d.width() * s.width(),
                       s.minY() + (d.maxY() - output.y) / d.height() * s.height());
}

std::optional<Point> ZoomStepPresentationGeometry::viewPoint(Point source, bool screenAnchored,
                                                             const Rect& videoFrame) const {
    if (!hasArea(outputSize_) || !hasArea(videoFrame)) return std::nullopt;
    const auto output = outputPoint(source, screenAnchored);
    if (!output) return std::nullopt;
    return finitePoint(videoFrame.minX() + output->x / outputSize_.width * videoFrame.width(),
                       videoFrame.minY() + output->y / outputSize_.height * videoFrame.height());
}

std::optional<Point> ZoomStepPresentationGeometry::sourcePointForView(Point view, bool screenAnchored,
                                                                      const Rect& videoFrame) const {
    if (!hasArea(outputSize_) || !hasArea(videoFrame)) return std::nullopt;
    const Point output{outputSize_.width * (view.x - videoFrame.minX()) / videoFrame.width(),
                       outputSize_.height * (view.y - videoFrame.minY()) / videoFrame.height()};
    return sourcePoint(output, screenAnchored);
}

Rect ZoomStepPresentationGeometry::contentBox(const Rect& videoFrame, bool screenAnchored) const {
    if (!hasArea(outputSize_)) return Rect();
    const Rect r = outputSide(screenAnchored);
    const double sx = videoFrame.width() / outputSize_.width, sy = videoFrame.height() / outputSize_.height;
    return Rect(videoFrame.minX() + r.minX() * sx, videoFrame.minY() + r.minY() * sy, r.width() * sx,
                r.height() * sy);
}

bool operator==(const ZoomStepPresentationGeometry& a, const ZoomStepPresentationGeometry& b) {
    return sameRect(a.masterRect_, b.masterRect_) && sameRect(a.contentCrop_, b.contentCrop_) &&
           sameRect(a.contentRect_, b.contentRect_) && a.outputSize_ == b.outputSize_ &&
           a.screenIsVisible_ == b.screenIsVisible_;
}

}  // namespace doziv
