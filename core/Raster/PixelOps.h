#pragma once
#include "Raster/PixelView.h"

#include <array>
#include <cstdint>

namespace doziv {

class CoverageMask;
class RasterContext;

// Whole-picture operations in row bands on the context's pool.
namespace PixelOps {

// Every pixel of `rect` (clipped) replaced by the colour.
void fill(const PixelView& image, const PixelRect& rect, PixelColor color, RasterContext& context);
// The colour drawn over the picture through the mask's coverage, times opacity.
void fillMasked(const PixelView& image, const CoverageMask& mask, PixelColor color, uint8_t opacity,
                RasterContext& context);
// `source` drawn 1:1 over the picture with its top-left corner at (x, y), through an optional mask
// (destination pixels) and an opacity.
void drawOver(const PixelView& image, const PixelView& source, int x, int y, uint8_t opacity,
              const CoverageMask* mask, RasterContext& context);

// A colour matrix over premultiplied pixels: rows B, G, R, A of (b, g, r, a, bias) with bias in 0...1.
using ColorMatrix = std::array<double, 20>;
ColorMatrix opacityMatrix(double opacity);  // every channel scaled: a fade to transparent
ColorMatrix dimMatrix(double amount);       // colour scaled by 1 − amount: a black veil of that alpha
void applyColorMatrix(const PixelView& image, const ColorMatrix& matrix, RasterContext& context);

// Blocks of `block` pixels (from the rect's top-left corner) replaced by their average.
void pixelate(const PixelView& image, const PixelRect& rect, int block, RasterContext& context);

}  // namespace PixelOps
}  // namespace doziv
