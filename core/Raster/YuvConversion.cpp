#include "Raster/YuvConversion.h"

#include "Raster/RasterContext.h"
#include "Utilities/Error.h"
#include "Utilities/ThreadPool.h"
#include "Video/VideoFrame.h"

#include <libyuv/convert_argb.h>

namespace doziv::YuvConversion {

// Bands start on even rows, so each band reads whole chroma rows.
void nv12ToBGRA(const VideoFrame& source, const PixelView& destination, RasterContext& context) {
    if (source.format() != PixelFormat::NV12 || source.width() != destination.width() ||
        source.height() != destination.height())
        throw Error("NV12 to BGRA needs an NV12 source of the destination's size");
    const auto* matrix = source.fullRange() ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    const int pairs = source.height() / 2;
    context.pool().forEachBand(pairs, 8, [&](int begin, int end) {
        libyuv::NV12ToARGBMatrix(
            source.data(0) + static_cast<ptrdiff_t>(2 * begin) * source.stride(0), source.stride(0),
            source.data(1) + static_cast<ptrdiff_t>(begin) * source.stride(1), source.stride(1),
            destination.row(2 * begin), destination.stride(), matrix, source.width(), 2 * (end - begin));
    });
}

void i420ToBGRA(const uint8_t* y, int strideY, const uint8_t* u, int strideU, const uint8_t* v, int strideV,
                bool fullRange, const PixelView& destination, RasterContext& context) {
    if (destination.isEmpty()) return;
    const auto* matrix = fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    const int height = destination.height();
    const int pairs = (height + 1) / 2;
    context.pool().forEachBand(pairs, 8, [&](int begin, int end) {
        const int rows = std::min(2 * end, height) - 2 * begin;
        libyuv::I420ToARGBMatrix(
            y + static_cast<ptrdiff_t>(2 * begin) * strideY, strideY,
            u + static_cast<ptrdiff_t>(begin) * strideU, strideU, v + static_cast<ptrdiff_t>(begin) * strideV,
            strideV, destination.row(2 * begin), destination.stride(), matrix, destination.width(), rows);
    });
}

}  // namespace doziv::YuvConversion
