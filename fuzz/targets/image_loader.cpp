// Pictures for backdrops and stills, as the image decoder reads them: PNG or JPEG from the user's disk.
#include "FuzzTarget.h"
#include "Raster/ImageDecoder.h"
#include "Video/VideoFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    // Small limits keep each run fast; the header check is the same at any limit.
    ImageDecoder::Limits limits;
    limits.maximumSide = 2048;
    limits.maximumPixels = 1 << 20;
    try {
        auto frame = ImageDecoder::decode(data, size, limits);
        if (frame->width() > limits.maximumSide || frame->height() > limits.maximumSide) __builtin_trap();
    } catch (const ImageDecoderError&) {
    }
    return 0;
}
