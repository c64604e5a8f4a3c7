#pragma once
#include "Utilities/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace doziv {

class VideoFrame;

enum class ImageDecoderErrorCode { unreadable, unsupportedFormat, tooLarge, corrupt };

class ImageDecoderError : public TypedError<ImageDecoderErrorCode> {
public:
    using TypedError::TypedError;
};

// PNG and JPEG pictures into premultiplied BGRA frames. The header's size is checked against the
// limits before any pixel is decoded, so a hostile file cannot make us allocate gigabytes; truncated
// or corrupt data is an error, never a crash.
class ImageDecoder {
public:
    struct Limits {
        int maximumSide = 16384;
        int64_t maximumPixels = 64LL * 1000 * 1000;
        size_t maximumFileBytes = 256u << 20;
    };

    static std::shared_ptr<VideoFrame> decode(const uint8_t* data, size_t size, const Limits& limits);
    static std::shared_ptr<VideoFrame> decode(const uint8_t* data, size_t size) {
        return decode(data, size, Limits{});
    }
    // Reads the file (up to the byte limit) and decodes it.
    static std::shared_ptr<VideoFrame> decodeFile(const std::string& path, const Limits& limits);
    static std::shared_ptr<VideoFrame> decodeFile(const std::string& path) {
        return decodeFile(path, Limits{});
    }
};

}  // namespace doziv
