#pragma once
#include "Raster/CoverageMask.h"
#include "Raster/GaussianBlur.h"
#include "Raster/PixelView.h"
#include "Raster/Resampler.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace doziv {

class RasterContext;

// Draws the camera bubble: the camera picture (mirrored when asked) filling the bubble with the style's
// zoom and pan, clipped to its rounded shape, over a soft drop shadow, under a border ring, faded by an
// opacity. The mask, ring and shadow are kept for the next frame and rebuilt only when the bubble's
// geometry or look changes.
//
// Border width, shadow radius and shadow offset are given for a 1080-pixel output and scaled by the
// output's shorter side, so the bubble looks the same in a small preview and a 4K export.
class CameraBubbleRenderer {
public:
    struct Geometry {
        double cornerRadius = 0;
        double borderWidth = 0;
        double shadowRadius = 0, shadowOpacity = 0,
               shadowOffsetY = 0;  // no shadow when radius or opacity ≤ 0.01
        PixelColor borderColor;
    };
    // The style's numbers for a bubble of the given size in an output of the given shorter side.
    static Geometry geometry(const ZoomCameraStyle& style, double bubbleWidth, double bubbleHeight,
                             double outputShorterSide);
    // The part of the camera picture shown in the bubble (camera pixels, before mirroring is applied).
    static Rect cameraSourceRect(const ZoomCameraStyle& style, double cameraWidth, double cameraHeight,
                                 const Rect& bubble, bool mirrored);

    // Draws over `output`; `bubble` is in output pixels, origin top left.
    void draw(const PixelView& output, const PixelView& camera, const Rect& bubble,
              const ZoomCameraStyle& style, bool mirrored, double opacity, RasterContext& context);

private:
    struct ShapeKey {
        Rect bubble;
        double radius = -1, border = -1;
        int layerX = 0, layerY = 0;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShadowKey {
        Rect bubble;
        double radius = -1, shadowRadius = -1, opacity = -1, offset = 0;
        bool operator==(const ShadowKey&) const = default;
    };
    ShapeKey shapeKey_;
    CoverageMask mask_, ring_, shadowShape_;  // mask and ring in layer pixels
    ShadowKey shadowKey_;
    std::vector<uint8_t> shadowPixels_;
    PixelView shadow_;
    int shadowX_ = 0, shadowY_ = 0;
    std::vector<uint8_t> layerPixels_;
    Resampler resampler_;
    GaussianBlur blur_;
};

}  // namespace doziv
