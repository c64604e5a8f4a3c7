#pragma once
#include "Video/VideoFrame.h"

#include <cstdint>

namespace doziv {

class ThreadPool;

// BT.709 colour conversion between BGRA and NV12 in exact integer math.
//
// Forward (BGRA -> NV12, limited range), 16-bit fixed-point coefficients (value / 65536):
//   Y  = 16  + ( 11966 R + 40254 G +  4064 B) / 65536     (219/255 * {0.2126, 0.7152, 0.0722})
//   Cb = 128 + ( -6596 R - 22188 G + 28784 B) / 65536     (224/255 * {-0.1146, -0.3854, 0.5})
//   Cr = 128 + ( 28784 R - 26145 G -  2639 B) / 65536     (224/255 * {0.5, -0.4542, -0.0458})
// rounded half up. The chroma rows sum to zero, so greys give Cb = Cr = 128 exactly. Chroma is taken
// from the sum of each 2x2 block (divided by 4 * 65536). Alpha is ignored: premultiplied pixels are
// their composite over black, which is what the encoder should see.
//
// Inverse (NV12 -> BGRA), 16-bit coefficients of the BT.709 inverse for limited or full range; alpha
// is set to 255. Results are clamped to 0...255.
namespace PixelConversion {

// Row kernels: `width` pixels of two BGRA rows into two Y rows and one CbCr row (width even). The
// dispatching kernel uses AVX2 where the CPU has it and gives exactly the scalar kernel's bytes.
void bgraRowPairToNV12(const uint8_t* bgra0, const uint8_t* bgra1, uint8_t* y0, uint8_t* y1, uint8_t* cbcr,
                       int width);
void bgraRowPairToNV12Scalar(const uint8_t* bgra0, const uint8_t* bgra1, uint8_t* y0, uint8_t* y1,
                             uint8_t* cbcr, int width);
bool hasVectorKernels();

// Whole frames; sizes must match (NV12 needs even sizes). Throws Error on a mismatch.
// BGRA -> NV12 runs in row bands on the shared pool (or the given one); the result does not depend on
// the thread count. The reference runs the scalar kernel on the calling thread.
void bgraToNV12(const VideoFrame& source, VideoFrame& destination);
void bgraToNV12(const VideoFrame& source, VideoFrame& destination, ThreadPool& pool);
void bgraToNV12Reference(const VideoFrame& source, VideoFrame& destination);
void nv12ToBGRA(const VideoFrame& source, VideoFrame& destination);
// Limited-range copy of an NV12 frame (a full-range frame is compressed to 16...235 / 16...240).
void nv12ToLimitedRange(const VideoFrame& source, VideoFrame& destination);

}  // namespace PixelConversion
}  // namespace doziv
