#include "Raster/ImageEncoder.h"

#include "Utilities/Error.h"
#include "Utilities/FileSystem.h"

#include <csetjmp>
#include <vector>

#include <png.h>

namespace doziv::ImageEncoder {
namespace {

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlush(png_structp) {}
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool encodeRows(png_structp png, png_infop info, std::string* out, const std::vector<png_bytep>& rows,
                int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string png(const PixelView& image) {
    if (image.isEmpty()) throw Error("An empty picture cannot be written as PNG");
    const int width = image.width(), height = image.height();
    std::vector<uint8_t> straight(static_cast<size_t>(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = straight.data() + static_cast<size_t>(y) * width * 4;
        rows[y] = out;
        const uint8_t* in = image.row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            const uint32_t a = in[3];
            auto unpremultiply = [&](uint8_t c) {
                return a == 0 ? uint8_t(0)
                              : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255u + a / 2) / a));
            };
            out[0] = unpremultiply(in[2]);
            out[1] = unpremultiply(in[1]);
            out[2] = unpremultiply(in[0]);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::string result;
    const bool ok = info && encodeRows(png, info, &result, rows, width, height);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) throw Error("The picture could not be encoded as PNG");
    return result;
}

void writePng(const PixelView& image, const std::string& path) {
    fs::writeFileAtomically(path, png(image), 0644);
}

}  // namespace doziv::ImageEncoder
