#pragma once
#include "Raster/PixelView.h"
#include "Utilities/Geometry.h"

#include <cstdint>
#include <vector>

namespace doziv {

class CoverageMask;
class RasterContext;

enum class ResampleFilter {
    automatic,  // Lanczos3 when enlarging, bilinear (widened to an area filter) when reducing
    bilinear,
    lanczos3,
};

enum class BlendMode { copy, sourceOver };

// Crop-and-scale with sub-pixel sample centres, fused with the blend into the destination: one pass
// per output row band (vertical filter, horizontal filter, blend with mask and opacity). A Resampler
// keeps its filter tables and row scratch between calls, so drawing frame after frame allocates nothing
// once the largest geometry has been seen.
class Resampler {
public:
    struct Options {
        ResampleFilter filter = ResampleFilter::automatic;
        BlendMode blend = BlendMode::copy;
        uint8_t opacity = 255;
        const CoverageMask* mask = nullptr;  // in destination pixels
        bool mirrored = false;               // the source rectangle drawn flipped left to right
    };

    // Draws the part `sourceRect` of `source` (pixels, origin top left, fractional edges allowed) into
    // `destinationRect` of `destination`, clipped to the destination. Samples outside the source repeat
    // its edge pixels. Nothing is drawn for an empty or non-finite rectangle.
    void draw(const PixelView& source, const Rect& sourceRect, const PixelView& destination,
              const PixelRect& destinationRect, const Options& options, RasterContext& context);

private:
    struct Axis {
        int taps = 0;
        std::vector<int32_t> indices;  // per output sample, `taps` source indices
        std::vector<int16_t> weights;  // Q14, summing to 16384 per output sample
        int first = 0, last = 0;       // source index range the samples read
    };
    // Output samples [firstOutput, firstOutput + count) of `totalOutputs` spread over the source span
    // [start, start + length) of a source `sourceSize` pixels long.
    static void buildAxis(Axis& axis, double start, double length, int totalOutputs, int firstOutput,
                          int count, int sourceSize, ResampleFilter filter, bool reversed);

    Axis horizontal_, vertical_;
    std::vector<int16_t> intermediate_;  // per band: one Q6 row of the source span
    std::vector<uint8_t> rows_;          // per band: one output row
    std::vector<const uint8_t*> rowPointers_;
};

}  // namespace doziv
