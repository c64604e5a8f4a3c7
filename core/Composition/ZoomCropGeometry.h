#pragma once
#include "Composition/AffineTransform.h"
#include "Utilities/Geometry.h"

namespace doziv {

// Two small geometry operations for a source crop.
struct ZoomCropGeometry {
    // The crop as fractions of the master; all zero when the master has no positive size.
    static Rect normalizedCropRect(const Rect& crop, const Rect& masterRect);
    // Puts the crop's top-left corner at the output's origin and fits the crop without distortion.
    // `masterRect` and `naturalSize` are not used.
    static AffineTransform videoCompositionTransform(const Rect& cropRect, const Rect& masterRect,
                                                     const Size& outputSize, const Size& naturalSize,
                                                     const AffineTransform& preferredTransform);
};

}  // namespace doziv
