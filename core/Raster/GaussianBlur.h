#pragma once
#include "Raster/PixelView.h"
#include "Raster/Resampler.h"

#include <cstdint>
#include <vector>

namespace doziv {

class RasterContext;

// Gaussian blur approximated by three box blurs per axis, edges repeated (a clamped picture blurred,
// then cropped back). Large sigmas run on a reduced copy and are scaled back up, which looks the same
// and costs a fraction. Scratch is kept between calls.
class GaussianBlur {
public:
    // Above this sigma the work runs at reduced resolution.
    static constexpr double reducedResolutionSigma = 8.0;

    // Blurs `image` in place with standard deviation `sigma` (pixels). Sigma at or below 0.3 (or not
    // finite) leaves it unchanged.
    void apply(const PixelView& image, double sigma, RasterContext& context);

    // The three box widths (odd) whose repeated application approximates the sigma.
    static void boxSizes(double sigma, int sizes[3]);

private:
    void blurFullResolution(const PixelView& image, double sigma, RasterContext& context);
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> reduced_;
    Resampler down_, up_;
};

}  // namespace doziv
