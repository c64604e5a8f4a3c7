#pragma once
#include "Composition/CompositorRenderStyle.h"
#include "Raster/CoverageMask.h"
#include "Raster/GaussianBlur.h"
#include "Raster/PixelView.h"
#include "Raster/Resampler.h"
#include "Utilities/Geometry.h"

#include <cstdint>
#include <vector>

namespace doziv {

class RasterContext;
class VideoFrame;

// Draws the screen part of a frame: the zoom crop full bleed, or the card look (the crop on a rounded
// card with a soft shadow over a backdrop: colour, gradient, a prepared picture or the content itself
// reduced, blurred and dimmed). The card's mask and shadow are kept until its geometry changes.
class ScreenCardRenderer {
public:
    // The card rectangle (output pixels, origin top left) for a crop: the crop's size scaled by
    // max(padding × width / crop width, padding × height / crop height), centred and clipped to the
    // output; the whole output for a degenerate crop or output.
    static Rect cardRect(const Size& output, const Size& crop, double paddingScale);

    // `crop` is in the screen frame's pixels (origin top left).
    void drawFullBleed(const PixelView& output, const PixelView& screen, const Rect& crop,
                       RasterContext& context);
    void drawCard(const PixelView& output, const PixelView& screen, const Rect& crop,
                  const CompositorRenderStyle& style, const VideoFrame* preparedBackdrop,
                  RasterContext& context);

private:
    void drawBackdrop(const PixelView& output, const PixelView& screen, const Rect& crop,
                      const CompositorRenderStyle& style, const VideoFrame* preparedBackdrop,
                      double pixelScale, RasterContext& context);
    struct CardKey {
        Rect card;
        double radius = -1, shadowRadius = -1, shadowOpacity = -1, offsetX = 0, offsetY = 0;
        uint32_t shadowColor = 0;
        bool operator==(const CardKey&) const = default;
    };
    CardKey key_;
    CoverageMask cardMask_, shadowShape_;
    std::vector<uint8_t> shadowPixels_, reducedPixels_, gradientPixels_;
    PixelView shadow_;
    int shadowX_ = 0, shadowY_ = 0;
    Resampler screenResampler_, backdropDown_, backdropUp_;
    GaussianBlur shadowBlur_, backdropBlur_;
};

}  // namespace doziv
