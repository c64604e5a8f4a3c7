#pragma once
#include "Utilities/Geometry.h"

namespace doziv {

// The canvas geometry shared by the screen-only canvas and the framing geometry: layouts are computed
// in canvas pixels and mapped linearly into master pixels.
struct ZoomCanvasLayoutPlanner {
    // Where the camera band stacks on a tall canvas.
    enum class StackPosition { top, bottom };

    // The largest rectangle of `aspect` (width ÷ height) centred in `rect`; `rect` unchanged when its
    // sides or the aspect are not positive.
    static Rect aspectFit(double aspect, const Rect& rect);
    static Rect masterSpaceRect(const Rect& canvasRect, const Size& canvasSize, const Rect& masterRect);
};

}  // namespace doziv
