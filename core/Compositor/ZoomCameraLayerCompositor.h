#pragma once
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Compositor/CameraBubbleRenderer.h"
#include "Compositor/ScreenCardRenderer.h"
#include "Utilities/Error.h"
#include "Utilities/Geometry.h"
#include "Utilities/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace doziv {

class FramePool;
class RasterContext;
class VideoFrame;

enum class ZoomCameraLayerCompositorErrorCode {
    unexpectedInstruction = -1,
    cancelled = -3,
    noOutputBuffer = -4
};

class ZoomCameraLayerCompositorError : public TypedError<ZoomCameraLayerCompositorErrorCode> {
public:
    using TypedError::TypedError;
    static constexpr const char* domain = "ZoomCameraLayerCompositor";
    int rawCode() const { return static_cast<int>(code()); }
};

// One output frame asked of the compositor.
struct ZoomCompositionRequest {
    std::shared_ptr<const CompositionInstruction> instruction;
    double time = 0;                                // composition seconds
    std::shared_ptr<const VideoFrame> screenFrame;  // BGRA or NV12; null when none arrived for this frame
    std::shared_ptr<const VideoFrame> cameraFrame;
    std::function<std::shared_ptr<VideoFrame>()> newPixelBuffer;  // the render context's pool
    // Exactly one of frame and error is set.
    std::function<void(std::shared_ptr<VideoFrame> frame, const ZoomCameraLayerCompositorError* error)>
        finish;
};

// Draws every output frame of a composition with a camera layer or an export canvas. Requests are
// rendered one at a time, in order, on the compositor's serial queue; a cancel-all answers the requests
// accepted before it with "Request cancelled" and drops the frames kept from earlier requests, so a
// seek never shows a stale picture.
class ZoomCameraLayerCompositor {
public:
    explicit ZoomCameraLayerCompositor(RasterContext& context);
    ~ZoomCameraLayerCompositor();

    void startRequest(ZoomCompositionRequest request);
    void cancelAllPendingVideoCompositionRequests();
    // Waits until every accepted request has finished (tests, teardown).
    void drain();

    // Draws one frame synchronously on the calling thread (the queue's work, also used by tools).
    void renderFrame(const ZoomCameraLayerInstruction& instruction, double time, const VideoFrame* screen,
                     const VideoFrame* camera, VideoFrame& output);

    // A master-space rectangle (origin top left) in output space (origin bottom left).
    static Rect outputBubbleRect(const Rect& masterSpaceRect, const Rect& masterRect, const Rect& outputRect);
    // A master-space rectangle in the source picture's pixels, origin bottom left (identity transform).
    static Rect sourcePixelRect(const Rect& masterSpaceRect, const Rect& masterRect,
                                const Rect& sourceExtent);
    // The same with the origin top left, as our frames store rows.
    static Rect sourcePixelRectTopDown(const Rect& masterSpaceRect, const Rect& masterRect,
                                       const Size& sourceSize);

private:
    const VideoFrame* asBGRA(const VideoFrame* frame, std::shared_ptr<VideoFrame>& converted,
                             std::shared_ptr<FramePool>& pool);

    RasterContext& context_;
    ScreenCardRenderer screen_;
    CameraBubbleRenderer bubble_;
    std::shared_ptr<VideoFrame> screenBGRA_, cameraBGRA_;
    std::shared_ptr<FramePool> screenPool_, cameraPool_;
    // Kept from earlier requests; touched only on the queue.
    std::shared_ptr<const VideoFrame> lastScreenBuffer_, lastCameraBuffer_;
    std::mutex cancellationLock_;
    uint64_t cancellationGeneration_ = 0;
    uint64_t clearedGeneration_ = 0;  // the generation whose kept frames were dropped, queue only
    SerialQueue renderQueue_;
};

}  // namespace doziv
