#pragma once
#include "Raster/PixelView.h"
#include "Utilities/Error.h"
#include "Video/VideoFrame.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace doziv {

// The badge could not be drawn on several frames in a row: the recording must stop rather than drop
// every frame from here on.
class WatermarkError : public Error {
public:
    WatermarkError()
        : Error("The watermark could not be drawn on the recording's frames, so the recording stopped.") {}
};

// Burns the product badge into captured screen frames: the badge bitmap is made once per frame size,
// each frame is copied into a pooled buffer with the badge drawn over it, and the stamped copy is
// returned. Re-stamping the same source frame (a paced duplicate) returns the earlier copy.
class WatermarkFrameCompositor {
public:
    // The badge of a frame size: a premultiplied BGRA image and the frame rectangle it covers (origin
    // top left). None when the badge cannot be made for that size.
    struct Badge {
        std::shared_ptr<VideoFrame> image;
        PixelRect bounds;
    };
    using BadgeMaker =
        std::function<std::optional<Badge>(int frameWidth, int frameHeight, const std::string& text)>;

    // At most this many stamped frames may be held downstream at once; more are refused (dropped).
    static constexpr size_t poolAllocationThreshold = 8;
    // Badge failures in a row after which stamping throws WatermarkError.
    static constexpr int maximumConsecutiveFailures = 3;
    static constexpr const char* labelText = "Recorded with doziv.app";

    explicit WatermarkFrameCompositor(BadgeMaker badgeMaker);

    // The stamped copy, or null when this frame must be dropped (a frame under 2 × 2, not BGRA, or the
    // pool is exhausted). Throws WatermarkError once the badge has failed for several frames in a row.
    std::shared_ptr<VideoFrame> stamped(const std::shared_ptr<VideoFrame>& source);
    std::shared_ptr<VideoFrame> stampedForEnforcement(const std::shared_ptr<VideoFrame>& source) {
        return stamped(source);
    }

    // How many badge bitmaps were made (one per frame size change).
    int cacheBuilds() const;

private:
    struct Cache {
        int width = 0, height = 0;
        Badge stamp;
        std::shared_ptr<FramePool> pool;
    };
    std::shared_ptr<VideoFrame> makeStamped(const std::shared_ptr<VideoFrame>& source);
    std::optional<Cache> buildCache(int width, int height) const;
    void noteFailure();

    BadgeMaker badgeMaker_;
    mutable std::mutex lock_;
    std::optional<Cache> cache_;
    // Held, not weak: a pooled source cannot come back with new pixels while it is the memo's key.
    std::shared_ptr<VideoFrame> lastSource_;
    std::shared_ptr<VideoFrame> lastStamped_;
    int consecutiveFailures_ = 0;
    int cacheBuilds_ = 0;
};

}  // namespace doziv
