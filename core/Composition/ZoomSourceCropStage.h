#pragma once
#include "Composition/AffineTransform.h"
#include "Utilities/Geometry.h"

#include <optional>

namespace doziv {

// The source crop as the frame compositor applies it to each screen frame: the resolved crop and the
// whole master, both in raw master pixels with the origin top left.
struct ZoomSourceCropStage {
    Rect cropInRaw;
    Rect rawMasterRect;

    // The cropped picture's own space: at (0, 0) with the crop's size.
    Rect effectiveMasterRect() const { return {0, 0, cropInRaw.width(), cropInRaw.height()}; }

    // The part of a decoded screen frame the crop covers, in the frame's pixels with the origin at the
    // bottom left (`extent` is the frame's rectangle in that space). None when the crop would leave at
    // most one pixel of the frame in either direction: the frame is then used uncropped. The caller
    // moves the returned rectangle's corner to (0, 0).
    std::optional<Rect> croppedScreenRect(const Rect& extent,
                                          const AffineTransform& preferredTransform) const;
    // The same for a frame stored top row first (our frames), in that frame's pixels.
    std::optional<Rect> croppedScreenRectTopDown(const Size& frameSize,
                                                 const AffineTransform& preferredTransform) const;

    // The four corners of a normalised top-left rectangle in natural pixels (y flipped to a bottom-left
    // origin) under the preferred transform, and their bounding rectangle.
    static Rect orientedPixelRect(const Rect& normalizedTopLeft, const Size& naturalSize,
                                  const AffineTransform& preferredTransform);

    friend bool operator==(const ZoomSourceCropStage&, const ZoomSourceCropStage&) = default;
};

}  // namespace doziv
