#include "Interaction/RecordingCoordinateSpace.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

bool hasArea(const Rect& r) {
    return r.size.width > 0 && r.size.height > 0;
}

// Minimum edges included, maximum edges excluded.
bool inside(Point p, const Rect& r) {
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

Rect grown(const Rect& r, double by) {
    return Rect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

}  // namespace

RecordingCoordinateSpace::RecordingCoordinateSpace(Rect displayBounds, std::optional<Rect> sourceRect,
                                                   int64_t videoWidth, int64_t videoHeight, bool studioMode)
    : displayBounds_(displayBounds),
      sourceRect_(sourceRect),
      videoWidth_(videoWidth),
      videoHeight_(videoHeight),
      studioMode_(studioMode) {}

RecordingCoordinateSpace RecordingCoordinateSpace::from(const RecordingConfiguration& configuration,
                                                        Rect displayBounds) {
    return RecordingCoordinateSpace(displayBounds, configuration.sourceRect, configuration.videoWidth,
                                    configuration.videoHeight, configuration.studioMode);
}

Point RecordingCoordinateSpace::displayRelativePoint(Point root) const {
    const double x = std::max(std::min(root.x - displayBounds_.origin.x, displayBounds_.size.width), 0.0);
    const double y = std::max(std::min(root.y - displayBounds_.origin.y, displayBounds_.size.height), 0.0);
    return {x, y};
}

Point RecordingCoordinateSpace::canonicalPoint(Point p, const Rect& display,
                                               const std::optional<Rect>& source, int64_t videoWidth,
                                               int64_t videoHeight) {
    const double w = double(videoWidth), h = double(videoHeight);
    double x = 0, y = 0;
    if (!source) {
        if (!hasArea(display)) return {0, 0};
        x = p.x * w / display.size.width;
        y = p.y * h / display.size.height;
    } else {
        if (!hasArea(*source)) return {0, 0};
        x = (p.x - source->origin.x) * w / source->size.width;
        y = (p.y - source->origin.y) * h / source->size.height;
    }
    return {std::clamp(x, 0.0, std::max(w, 0.0)), std::clamp(y, 0.0, std::max(h, 0.0))};
}

Point RecordingCoordinateSpace::recordingPoint(Point root) const {
    const Point relative = displayRelativePoint(root);
    if (!studioMode_) return relative;
    return canonicalPoint(relative, displayBounds_, sourceRect_, videoWidth_, videoHeight_);
}

std::optional<Rect> RecordingCoordinateSpace::masterRect(const Rect& root) const {
    if (!hasArea(root)) return std::nullopt;
    const Point a = recordingPoint(root.origin);
    const Point b = recordingPoint({root.origin.x + root.size.width, root.origin.y + root.size.height});
    const Rect r(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (!hasArea(r)) return std::nullopt;
    return r;
}

double RecordingCoordinateSpace::retainedFraction(const Rect& root) const {
    if (!hasArea(root)) return 0;
    Rect content = displayBounds_;
    if (sourceRect_)
        content = Rect(displayBounds_.origin.x + sourceRect_->origin.x,
                       displayBounds_.origin.y + sourceRect_->origin.y, sourceRect_->size.width,
                       sourceRect_->size.height);
    const Rect overlap = root.intersection(content);
    if (overlap.isNull() || !hasArea(overlap)) return 0;
    return (overlap.size.width * overlap.size.height) / (root.size.width * root.size.height);
}

bool RecordingCoordinateSpace::containsPoint(Point root) const {
    if (!inside(root, grown(displayBounds_, 0.5))) return false;
    if (!sourceRect_) return true;
    return inside({root.x - displayBounds_.origin.x, root.y - displayBounds_.origin.y},
                  grown(*sourceRect_, 0.5));
}

}  // namespace doziv
