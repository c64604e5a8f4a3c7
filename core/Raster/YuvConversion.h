#pragma once
#include "Raster/PixelView.h"

#include <cstdint>

namespace doziv {

class VideoFrame;
class RasterContext;

// Decoded 4:2:0 video into BGRA (opaque, so premultiplied trivially) with the BT.709 matrices, limited
// or full range as the source says. Row bands run on the context's pool.
namespace YuvConversion {

// NV12 frame → BGRA view of the same size. Throws Error on a format or size mismatch.
void nv12ToBGRA(const VideoFrame& source, const PixelView& destination, RasterContext& context);
// Planar 4:2:0 (three planes) → BGRA.
void i420ToBGRA(const uint8_t* y, int strideY, const uint8_t* u, int strideU, const uint8_t* v, int strideV,
                bool fullRange, const PixelView& destination, RasterContext& context);

}  // namespace YuvConversion
}  // namespace doziv
