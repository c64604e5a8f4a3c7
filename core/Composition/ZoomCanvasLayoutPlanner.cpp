#include "Composition/ZoomCanvasLayoutPlanner.h"

namespace doziv {

Rect ZoomCanvasLayoutPlanner::aspectFit(double aspect, const Rect& rect) {
    const double w = rect.width(), h = rect.height();
    if (!(w > 0) || !(h > 0) || !(aspect > 0)) return rect;
    if (aspect >= w / h) {
        const double fitted = w / aspect;
        return {rect.minX(), rect.minY() + (h - fitted) / 2, w, fitted};
    }
    const double fitted = h * aspect;
    return {rect.minX() + (w - fitted) / 2, rect.minY(), fitted, h};
}

Rect ZoomCanvasLayoutPlanner::masterSpaceRect(const Rect& canvasRect, const Size& canvasSize,
                                              const Rect& masterRect) {
    if (!(canvasSize.width > 0) || !(canvasSize.height > 0)) return canvasRect;
    const double sx = masterRect.width() / canvasSize.width, sy = masterRect.height() / canvasSize.height;
    return {masterRect.minX() + canvasRect.minX() * sx, masterRect.minY() + canvasRect.minY() * sy,
            canvasRect.width() * sx, canvasRect.height() * sy};
}

}  // namespace doziv
