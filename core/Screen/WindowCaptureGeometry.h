#pragma once
#include "Utilities/Geometry.h"

#include <cstdint>
#include <utility>

namespace doziv::WindowCaptureGeometry {

// The pixel size at which a window is captured: shrinks to fit the maximum, never grows, even, ≥ 2.
std::pair<int64_t, int64_t> outputSize(Size pointSize, double pixelScale, Size maximumSize);
// A rectangle of the top-left-origin global space in the bottom-left-origin window-system space.
Rect appKitRect(const Rect& cgRect, double primaryDisplayHeight);
// Where a picture of `content` size goes in a frame of `canvas` size: as large as fits with its
// proportions kept, centred, in whole pixels (the rest of the frame is a bar).
Rect letterboxRect(Size content, Size canvas);

}  // namespace doziv::WindowCaptureGeometry
