#include "Composition/ZoomCropGeometry.h"

#include <algorithm>

namespace doziv {

Rect ZoomCropGeometry::normalizedCropRect(const Rect& crop, const Rect& masterRect) {
    if (!(masterRect.width() > 0) || !(masterRect.height() > 0)) return Rect(0, 0, 0, 0);
    const double w = masterRect.width(), h = masterRect.height();
    return {(crop.minX() - masterRect.minX()) / w, (crop.minY() - masterRect.minY()) / h, crop.width() / w,
            crop.height() / h};
}

AffineTransform ZoomCropGeometry::videoCompositionTransform(const Rect& cropRect, const Rect&,
                                                            const Size& outputSize, const Size&,
                                                            const AffineTransform& preferredTransform) {
    const double s = std::min(outputSize.width / cropRect.width(), outputSize.height / cropRect.height());
    return preferredTransform.translatedBy(-cropRect.minX() * s, -cropRect.minY() * s).scaledBy(s, s);
}

}  // namespace doziv
