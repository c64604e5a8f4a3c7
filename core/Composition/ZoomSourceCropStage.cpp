#include "Composition/ZoomSourceCropStage.h"

#include "Composition/ZoomCropGeometry.h"

#include <cmath>

namespace doziv {

Rect ZoomSourceCropStage::orientedPixelRect(const Rect& n, const Size& naturalSize,
                                            const AffineTransform& transform) {
    const double w = naturalSize.width, h = naturalSize.height;
    const Rect natural(n.minX() * w, h - n.maxY() * h, n.width() * w, n.height() * h);
    return transform.apply(natural);
}

std::optional<Rect> ZoomSourceCropStage::croppedScreenRect(const Rect& extent,
                                                           const AffineTransform& transform) const {
    const Rect n = ZoomCropGeometry::normalizedCropRect(cropInRaw, rawMasterRect);
    Rect crop(0, 0, 0, 0);
    if (transform.isApproximatelyIdentity()) {
        crop = Rect(extent.minX() + n.minX() * extent.width(),
                    extent.minY() + (1 - n.minY() - n.height()) * extent.height(), n.width() * extent.width(),
                    n.height() * extent.height());
    } else {
        const Size natural = rawMasterRect.size;
        const Rect oriented = orientedPixelRect(n, natural, transform);
        const Rect orientedFrame =
            transform.apply(Rect(0, 0, std::abs(natural.width), std::abs(natural.height)));
        const double ow = orientedFrame.width(), oh = orientedFrame.height();
        if (ow != 0 && oh != 0 && !std::isnan(ow) && !std::isnan(oh)) {
            const double sx = extent.width() / std::abs(ow), sy = extent.height() / std::abs(oh);
            crop = Rect(extent.minX() + oriented.minX() * sx, extent.minY() + oriented.minY() * sy,
                        oriented.width() * sx, oriented.height() * sy);
        }
    }
    const Rect cut = crop.intersection(extent);
    if (cut.isNull() || !(cut.width() > 1) || !(cut.height() > 1)) return std::nullopt;
    return cut;
}

std::optional<Rect> ZoomSourceCropStage::croppedScreenRectTopDown(const Size& frameSize,
                                                                  const AffineTransform& transform) const {
    const auto bottomUp = croppedScreenRect(Rect(0, 0, frameSize.width, frameSize.height), transform);
    if (!bottomUp) return std::nullopt;
    return Rect(bottomUp->minX(), frameSize.height - bottomUp->maxY(), bottomUp->width(), bottomUp->height());
}

}  // namespace doziv
