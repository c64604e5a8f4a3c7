#pragma once
#include <cstdint>

// Row kernels of the drawing operations. Each has a scalar form, the reference, and a vector form
// (AVX2) chosen by `vector`; both do the same integer arithmetic, so they give identical bytes.
namespace doziv::RowKernels {

// Rounded x / 255 for x in 0...65025, exact for that range.
inline uint32_t div255(uint32_t x) {
    return ((x + 128) * 257) >> 16;
}

// Premultiplied source-over of `width` pixels: dst = src' + dst × (255 − src'.a) / 255, where src' is
// src scaled by opacity × mask / 255² (mask may be null: all 255).
void blendOver(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width,
               bool vector);
// The same with one colour as the source.
void fillOver(uint8_t* dst, uint32_t bgra, const uint8_t* mask, uint8_t opacity, int width, bool vector);
// dst = src × opacity × mask / 255² (a copy that replaces, not blends).
void copyScaled(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width,
                bool vector);

// Vertical resampling: out[j] = saturate16((Σ_t rows[t][j] × weights[t] + 128) >> 8) for j in
// [0, count), weights in Q14, so the result is the filtered value in Q6 (room for a filter's overshoot).
void verticalPass(int16_t* out, const uint8_t* const* rows, const int16_t* weights, int taps, int count,
                  bool vector);
// Horizontal resampling of a Q6 row of pixels: for each output pixel i and channel c,
// clamp((Σ_t in[4 × index[i·taps + t] + c] × weights[i·taps + t] + 2^19) >> 20, 0, 255), then colour
// channels are capped by alpha so ringing cannot leave an invalid premultiplied pixel.
void horizontalPass(uint8_t* out, const int16_t* in, const int32_t* indices, const int16_t* weights, int taps,
                    int width, bool vector);

// Colour matrix in Q12: for each pixel, channel k of the result (order B, G, R, A) is
// clamp((Σ_j m[k·5 + j] × in_j + m[k·5 + 4] + 2048) >> 12) with in in the same order and the fifth
// column a bias already multiplied by 255 × 4096. Colour channels are then capped by alpha.
void colorMatrix(uint8_t* row, const int32_t* matrix, int width, bool vector);

}  // namespace doziv::RowKernels
