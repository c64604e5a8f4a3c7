#pragma once
#include "Raster/PixelView.h"

#include <string>

namespace doziv {

// Premultiplied BGRA pictures as PNG (straight RGBA, 8 bits): golden images, stills, thumbnails.
namespace ImageEncoder {

std::string png(const PixelView& image);
// Written with the atomic file helper. Throws Error.
void writePng(const PixelView& image, const std::string& path);

}  // namespace ImageEncoder
}  // namespace doziv
