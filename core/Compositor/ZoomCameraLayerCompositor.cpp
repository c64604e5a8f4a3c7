#include "Compositor/ZoomCameraLayerCompositor.h"

#include "Compositor/ZoomCameraGeometryResolver.h"
#include "Raster/PixelOps.h"
#include "Raster/RasterContext.h"
#include "Raster/YuvConversion.h"
#include "Utilities/Log.h"
#include "Video/VideoFrame.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace doziv {

ZoomCameraLayerCompositor::ZoomCameraLayerCompositor(RasterContext& context)
    : context_(context), renderQueue_("com.doziv.zoom.camera-layer-compositor") {}

ZoomCameraLayerCompositor::~ZoomCameraLayerCompositor() {
    drain();
}

void ZoomCameraLayerCompositor::startRequest(ZoomCompositionRequest request) {
    uint64_t generation;
    {
        std::lock_guard lock(cancellationLock_);
        generation = cancellationGeneration_;
    }
    renderQueue_.async([this, generation, request = std::move(request)] {
        uint64_t current;
        {
            std::lock_guard lock(cancellationLock_);
            current = cancellationGeneration_;
        }
        if (current != clearedGeneration_) {
            // A cancel-all (a seek, a new composition) came in: what was kept belongs to the old position.
            lastScreenBuffer_.reset();
            lastCameraBuffer_.reset();
            clearedGeneration_ = current;
        }
        auto fail = [&](ZoomCameraLayerCompositorErrorCode code, const char* message) {
            const ZoomCameraLayerCompositorError error(code, message);
            if (request.finish) request.finish(nullptr, &error);
        };
        if (current != generation)
            return fail(ZoomCameraLayerCompositorErrorCode::cancelled, "Request cancelled");
        const auto* instruction = dynamic_cast<const ZoomCameraLayerInstruction*>(request.instruction.get());
        if (!instruction)
            return fail(ZoomCameraLayerCompositorErrorCode::unexpectedInstruction,
                        "Unexpected instruction type");
        if (request.screenFrame) lastScreenBuffer_ = request.screenFrame;
        if (request.cameraFrame) lastCameraBuffer_ = request.cameraFrame;
        auto output = request.newPixelBuffer ? request.newPixelBuffer() : nullptr;
        if (!output || output->format() != PixelFormat::BGRA)
            return fail(ZoomCameraLayerCompositorErrorCode::noOutputBuffer,
                        "Could not allocate output buffer");
        renderFrame(*instruction, request.time, lastScreenBuffer_.get(), lastCameraBuffer_.get(), *output);
        if (request.finish) request.finish(std::move(output), nullptr);
    });
}

void ZoomCameraLayerCompositor::cancelAllPendingVideoCompositionRequests() {
    std::lock_guard lock(cancellationLock_);
    ++cancellationGeneration_;
}

void ZoomCameraLayerCompositor::drain() {
    renderQueue_.sync([] {});
}

Rect ZoomCameraLayerCompositor::outputBubbleRect(const Rect& r, const Rect& m, const Rect& o) {
    if (!(m.size.width > 0) || !(m.size.height > 0)) return Rect();
    const double sx = o.size.width / m.size.width, sy = o.size.height / m.size.height;
    return Rect(sx * (r.origin.x - m.origin.x),
                o.size.height - sy * (r.origin.y - m.origin.y) - sy * r.size.height, sx * r.size.width,
                sy * r.size.height);
}

Rect ZoomCameraLayerCompositor::sourcePixelRect(const Rect& r, const Rect& m, const Rect& e) {
    if (!(m.size.width > 0) || !(m.size.height > 0)) return Rect();
    const double nx = (r.origin.x - m.origin.x) / m.size.width,
                 ny = (r.origin.y - m.origin.y) / m.size.height;
    const double nw = r.size.width / m.size.width, nh = r.size.height / m.size.height;
    return Rect(e.origin.x + nx * e.size.width, e.origin.y + (1 - ny - nh) * e.size.height, nw * e.size.width,
                nh * e.size.height);
}

Rect ZoomCameraLayerCompositor::sourcePixelRectTopDown(const Rect& r, const Rect& m, const Size& s) {
    if (!(m.size.width > 0) || !(m.size.height > 0)) return Rect();
    return Rect((r.origin.x - m.origin.x) / m.size.width * s.width,
                (r.origin.y - m.origin.y) / m.size.height * s.height, r.size.width / m.size.width * s.width,
                r.size.height / m.size.height * s.height);
}

const VideoFrame* ZoomCameraLayerCompositor::asBGRA(const VideoFrame* frame,
                                                    std::shared_ptr<VideoFrame>& converted,
                                                    std::shared_ptr<FramePool>& pool) {
    if (!frame || frame->format() == PixelFormat::BGRA) return frame;
    if (!pool || pool->width() != frame->width() || pool->height() != frame->height())
        pool = FramePool::make(PixelFormat::BGRA, frame->width(), frame->height(), 2);
    converted = pool->acquire();
    YuvConversion::nv12ToBGRA(*frame, PixelView::of(*converted), context_);
    return converted.get();
}

void ZoomCameraLayerCompositor::renderFrame(const ZoomCameraLayerInstruction& instruction, double time,
                                            const VideoFrame* screen, const VideoFrame* camera,
                                            VideoFrame& output) {
    const auto& f = instruction.fields();
    const PixelView out = PixelView::of(output);
    if (!screen) screen = f.headFallbackFrame.get();
    if (!camera) camera = f.cameraHeadFallbackFrame.get();
    screen = asBGRA(screen, screenBGRA_, screenPool_);
    camera = asBGRA(camera, cameraBGRA_, cameraPool_);

    // The screen: the zoom crop, full bleed or on the card look; black when no picture has arrived yet.
    if (screen) {
        const PixelView picture = PixelView::of(*screen);
        const Rect crop = sourcePixelRectTopDown(instruction.cropAt(time), f.masterRect,
                                                 Size{double(screen->width()), double(screen->height())});
        if (f.style.blurredBackdrop)
            screen_.drawCard(out, picture, crop, f.style, f.preparedBackdropImage.get(), context_);
        else
            screen_.drawFullBleed(out, picture, crop, context_);
    } else {
        PixelOps::fill(out, {0, 0, out.width(), out.height()}, {0, 0, 0, 255}, context_);
    }

    // The camera bubble.
    if (f.cameraTrackID == 0 || !camera) return;
    const double geometryTime = time + f.geometryTimeOffset;
    if (!std::isfinite(geometryTime)) return;
    const auto presentation =
        ZoomCameraGeometryResolver::bubblePresentation(geometryTime, f.cameraTimeline, f.reduceMotion);
    if (!presentation || presentation->opacity <= 0.005) return;
    const Rect outputRect(0, 0, out.width(), out.height());
    const Rect yUp = outputBubbleRect(presentation->rect, f.masterRect, outputRect);
    if (yUp.size.width <= 1 || yUp.size.height <= 1 || !yUp.intersects(outputRect)) return;
    const Rect bubble(yUp.origin.x, out.height() - yUp.origin.y - yUp.size.height, yUp.size.width,
                      yUp.size.height);
    bubble_.draw(out, PixelView::of(*camera), bubble, f.cameraTimeline.style,
                 ZoomCameraGeometryResolver::mirrored(geometryTime, f.cameraTimeline), presentation->opacity,
                 context_);
}

}  // namespace doziv
