#include "Raster/ImageDecoder.h"

#include "Utilities/FileSystem.h"
#include "Video/VideoFrame.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace doziv {
namespace {

[[noreturn]] void fail(ImageDecoderErrorCode code, const std::string& text) {
    throw ImageDecoderError(code, text);
}

void checkSize(uint32_t width, uint32_t height, const ImageDecoder::Limits& limits) {
    if (width == 0 || height == 0) fail(ImageDecoderErrorCode::corrupt, "The picture has no pixels");
    if (width > static_cast<uint32_t>(limits.maximumSide) ||
        height > static_cast<uint32_t>(limits.maximumSide) ||
        static_cast<int64_t>(width) * height > limits.maximumPixels)
        fail(ImageDecoderErrorCode::tooLarge, "The picture is too large (" + std::to_string(width) + " × " +
                                                  std::to_string(height) + " pixels)");
}

void premultiply(VideoFrame& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        uint8_t* p = frame.data() + static_cast<ptrdiff_t>(y) * frame.stride();
        for (int x = 0; x < frame.width(); ++x, p += 4) {
            const uint32_t a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
        }
    }
}

// ---- PNG ----

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "truncated");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Each step that may longjmp keeps only plain data in its frame.
bool pngHeader(PngHandles& h, PngSource& source, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(h.png))) return false;
    png_set_read_fn(h.png, &source, pngRead);
    // libpng's own ceiling stays generous: our limits are checked right after, with our error.
    png_set_user_limits(h.png, 1000000, 1000000);
    png_set_chunk_malloc_max(h.png, 64u << 20);
    png_read_info(h.png, h.info);
    width = png_get_image_width(h.png, h.info);
    height = png_get_image_height(h.png, h.info);
    return true;
}

bool pngTransformsAndRows(PngHandles& h, uint8_t* pixels, int stride, png_uint_32 height) {
    if (setjmp(png_jmpbuf(h.png))) return false;
    const int colorType = png_get_color_type(h.png, h.info);
    png_set_expand(h.png);
    png_set_strip_16(h.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(h.png);
    png_set_bgr(h.png);
    png_set_add_alpha(h.png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(h.png);
    png_read_update_info(h.png, h.info);
    if (png_get_rowbytes(h.png, h.info) > static_cast<size_t>(stride)) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(h.png, pixels + static_cast<ptrdiff_t>(y) * stride, nullptr);
    return true;
}

std::shared_ptr<VideoFrame> decodePng(const uint8_t* data, size_t size, const ImageDecoder::Limits& limits) {
    PngHandles h;
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!h.png) fail(ImageDecoderErrorCode::unreadable, "The PNG reader could not start");
    h.info = png_create_info_struct(h.png);
    if (!h.info) fail(ImageDecoderErrorCode::unreadable, "The PNG reader could not start");
    PngSource source{data, size, 0};
    png_uint_32 width = 0, height = 0;
    if (!pngHeader(h, source, width, height))
        fail(ImageDecoderErrorCode::corrupt, "The PNG header is damaged");
    checkSize(width, height, limits);
    auto frame = VideoFrame::make(PixelFormat::BGRA, static_cast<int>(width), static_cast<int>(height));
    if (!pngTransformsAndRows(h, frame->data(), frame->stride(), height))
        fail(ImageDecoderErrorCode::corrupt, "The PNG data is damaged or cut short");
    premultiply(*frame);
    return frame;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void jpegMessage(j_common_ptr) {}

struct JpegHandle {
    jpeg_decompress_struct info{};
    JpegError error{};
    bool created = false;
    ~JpegHandle() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool jpegHeader(JpegHandle& h, const uint8_t* data, size_t size) {
    h.info.err = jpeg_std_error(&h.error.manager);
    h.error.manager.error_exit = jpegErrorExit;
    h.error.manager.output_message = jpegMessage;
    if (setjmp(h.error.jump)) return false;
    jpeg_create_decompress(&h.info);
    h.created = true;
    h.info.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&h.info, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&h.info, TRUE) == JPEG_HEADER_OK;
}

bool jpegRows(JpegHandle& h, uint8_t* pixels, int stride) {
    if (setjmp(h.error.jump)) return false;
    h.info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&h.info);
    while (h.info.output_scanline < h.info.output_height) {
        JSAMPROW row = pixels + static_cast<ptrdiff_t>(h.info.output_scanline) * stride;
        if (jpeg_read_scanlines(&h.info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&h.info);
    return true;
}

std::shared_ptr<VideoFrame> decodeJpeg(const uint8_t* data, size_t size, const ImageDecoder::Limits& limits) {
    JpegHandle h;
    if (!jpegHeader(h, data, size)) fail(ImageDecoderErrorCode::corrupt, "The JPEG header is damaged");
    checkSize(h.info.image_width, h.info.image_height, limits);
    auto frame = VideoFrame::make(PixelFormat::BGRA, static_cast<int>(h.info.image_width),
                                  static_cast<int>(h.info.image_height));
    if (!jpegRows(h, frame->data(), frame->stride()))
        fail(ImageDecoderErrorCode::corrupt, "The JPEG data is damaged or cut short");
    return frame;
}

}  // namespace

std::shared_ptr<VideoFrame> ImageDecoder::decode(const uint8_t* data, size_t size, const Limits& limits) {
    if (data == nullptr || size == 0) fail(ImageDecoderErrorCode::unreadable, "The picture is empty");
    if (size > limits.maximumFileBytes)
        fail(ImageDecoderErrorCode::tooLarge, "The picture file is too large");
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0) return decodePng(data, size, limits);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decodeJpeg(data, size, limits);
    fail(ImageDecoderErrorCode::unsupportedFormat, "The picture is neither PNG nor JPEG");
}

std::shared_ptr<VideoFrame> ImageDecoder::decodeFile(const std::string& path, const Limits& limits) {
    std::string bytes;
    try {
        bytes = fs::readFile(path, limits.maximumFileBytes);
    } catch (const Error&) {
        fail(ImageDecoderErrorCode::unreadable, "The picture could not be read");
    }
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), limits);
}

}  // namespace doziv
