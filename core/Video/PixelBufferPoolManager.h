#pragma once
#include "Utilities/Error.h"
#include "Utilities/Json.h"
#include "Video/VideoFrame.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace doziv {

enum class PixelBufferPoolErrorCode { creationFailed, bufferAllocationFailed, poolNotInitialized };

class PixelBufferPoolError : public TypedError<PixelBufferPoolErrorCode> {
public:
    static PixelBufferPoolError creationFailed(int32_t status);
    static PixelBufferPoolError bufferAllocationFailed(int32_t status);
    static PixelBufferPoolError poolNotInitialized();
    int32_t status() const { return status_; }

private:
    PixelBufferPoolError(PixelBufferPoolErrorCode code, int32_t status, const std::string& text)
        : TypedError(code, text), status_(status) {}
    int32_t status_;
};

// Four-character pixel formats: 'BGRA' and NV12 in video ('420v') or full ('420f') range.
constexpr uint32_t fourCharCode(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}
constexpr uint32_t kPixelFormat32BGRA = fourCharCode("BGRA");
constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarVideoRange = fourCharCode("420v");
constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarFullRange = fourCharCode("420f");

struct PixelBufferPoolConfiguration {
    int width = 0;
    int height = 0;
    uint32_t pixelFormat = kPixelFormat32BGRA;
    int poolSize = 0;

    Json poolAttributes() const;         // {"minimumBufferCount": poolSize}
    Json pixelBufferAttributes() const;  // {"pixelFormat", "width", "height"}
};

// A locked wrapper of a frame pool with usage counters. Every member holds the lock for its whole
// run, so one manager may be shared by capture threads.
class PixelBufferPoolManager {
public:
    // Statuses reported by initialize() for a configuration no pool can serve.
    static constexpr int32_t statusInvalidPixelFormat = -6680;
    static constexpr int32_t statusInvalidSize = -6661;

    explicit PixelBufferPoolManager(PixelBufferPoolConfiguration configuration);
    // Creates the pool and fills it with poolSize ready frames. Throws creationFailed; a failure keeps
    // the previous pool and counters.
    void initialize();
    std::shared_ptr<VideoFrame> getBuffer();  // nullptr without a pool
    void returnBuffer(const std::shared_ptr<VideoFrame>& buffer);
    void flush();
    void invalidate();
    struct Statistics {
        int inUse = 0;
        int total = 0;
    };
    Statistics statistics() const;
    const PixelBufferPoolConfiguration& configuration() const { return configuration_; }

private:
    std::shared_ptr<FramePool> pool_;
    PixelBufferPoolConfiguration configuration_;
    mutable std::mutex lock_;
    int buffersInUse_ = 0;
    int totalAllocated_ = 0;
};

}  // namespace doziv
