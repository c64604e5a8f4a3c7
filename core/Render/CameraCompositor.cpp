#include "Render/CameraCompositor.h"

#include "Raster/CairoCanvas.h"
#include "Raster/PixelOps.h"
#include "Raster/PixelView.h"
#include "Raster/RasterContext.h"
#include "Utilities/Log.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace doziv {

namespace {

constexpr std::string_view category = "CameraCompositor";

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// A Cairo view of a BGRA frame's pixels (ARGB32 is the same bytes); only read through it.
Surface surfaceOf(const VideoFrame& frame) {
    return Surface(cairo_image_surface_create_for_data(const_cast<uint8_t*>(frame.data()),
                                                       CAIRO_FORMAT_ARGB32, frame.width(), frame.height(),
                                                       frame.stride()));
}

void drawImage(cairo_t* cr, const VideoFrame& frame, const Rect& into) {
    auto surface = surfaceOf(frame);
    cairo_save(cr);
    cairo_translate(cr, into.origin.x, into.origin.y);
    cairo_scale(cr, into.size.width / frame.width(), into.size.height / frame.height());
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, frame.width(), frame.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

CameraCompositor::CameraCompositor(PIPConfiguration configuration)
    : currentConfiguration_(std::move(configuration)) {}

CameraCompositor::~CameraCompositor() {
    stopObservingDragState();
}

void CameraCompositor::configure(const PIPConfiguration& configuration) {
    std::lock_guard lock(configLock_);
    currentConfiguration_ = configuration;
}

PIPConfiguration CameraCompositor::getConfiguration() const {
    std::lock_guard lock(configLock_);
    return currentConfiguration_;
}

void CameraCompositor::setLiveConfigProvider(ConfigProvider provider) {
    std::lock_guard lock(configLock_);
    liveConfigProvider_ = std::move(provider);
}

void CameraCompositor::updateScreenSize(Size size) {
    std::lock_guard lock(screenSizeLock_);
    cachedScreenSize_ = size;
}

void CameraCompositor::startObservingDragState(NotificationCenter& center) {
    // The registration ends in the destructor (stopObservingDragState), so `this` outlives it.
    dragObserver_ = center.addObserver(
        dragNotificationName, [this](const std::string&, const NotificationCenter::Payload& payload) {
            if (!payload.is_object()) return;
            const auto found = payload.find("isDragging");
            if (found == payload.end() || !found->is_boolean()) return;
            std::lock_guard lock(configLock_);
            if (found->get<bool>()) {
                cachedDragConfig_ = currentConfiguration_;
                isDragging_ = true;
            } else {
                cachedDragConfig_.reset();
                isDragging_ = false;
            }
        });
}

void CameraCompositor::stopObservingDragState() {
    if (dragObserver_) {
        dragObserver_->reset();
        dragObserver_.reset();
    }
}

PIPConfiguration CameraCompositor::chooseConfiguration() {
    ConfigProvider provider;
    PIPConfiguration current;
    {
        std::lock_guard lock(configLock_);
        if (isDragging_ && cachedDragConfig_) return *cachedDragConfig_;
        provider = liveConfigProvider_;
        current = currentConfiguration_;
    }
    if (provider) {
        if (auto latest = provider()) {
            std::lock_guard lock(configLock_);
            currentConfiguration_ = *latest;
            return *latest;
        }
    }
    return current;
}

std::shared_ptr<FramePool> CameraCompositor::ensurePixelBufferPool(int width, int height) {
    std::lock_guard lock(poolLock_);
    if (pixelBufferPool_ && pixelBufferPool_->width() == width && pixelBufferPool_->height() == height)
        return pixelBufferPool_;
    try {
        pixelBufferPool_ = FramePool::make(PixelFormat::BGRA, width, height, 3);
    } catch (const std::exception& error) {
        logError(category, "Failed to create pixel buffer pool: {}", error.what());
        return nullptr;
    }
    return pixelBufferPool_;
}

// The bubble's shadow is drawn around it, below the bubble's own clip, so it is not cut away: the
// rounded shape in black at the shadow's opacity, moved down by 0.3 × its radius and blurred.
void CameraCompositor::drawShadow(VideoFrame& output, const Rect& bubble, double radius,
                                  const PIPConfiguration& configuration) {
    const double blur = configuration.shadowRadius;
    const int pad = static_cast<int>(std::ceil(blur * 2)) + 1;
    const int width = static_cast<int>(std::ceil(bubble.size.width)) + 2 * pad;
    const int height = static_cast<int>(std::ceil(bubble.size.height)) + 2 * pad;
    auto layer = VideoFrame::make(PixelFormat::BGRA, width, height);
    layer->fill(0, 0, 0, 0);
    {
        CairoCanvas canvas(PixelView::of(*layer));
        canvas.setColor(0, 0, 0, std::clamp(configuration.shadowOpacity, 0.0, 1.0));
        canvas.fillRoundedRect(pad, pad, bubble.size.width, bubble.size.height, radius);
        canvas.flush();
    }
    {
        std::lock_guard lock(shadowLock_);
        // A blur radius of r spreads about like a Gaussian of sigma r / 2.
        shadowBlur_.apply(PixelView::of(*layer), blur / 2, RasterContext::shared());
    }
    const int x = static_cast<int>(std::lround(bubble.origin.x)) - pad;
    const int y = static_cast<int>(std::lround(bubble.origin.y + 0.3 * blur)) - pad;
    PixelOps::drawOver(PixelView::of(output), PixelView::of(*layer), x, y, 255, nullptr,
                       RasterContext::shared());
}

std::shared_ptr<VideoFrame> CameraCompositor::composite(const VideoFrame& screen, const VideoFrame& camera,
                                                        Size canvasSize) {
    const PIPConfiguration configuration = chooseConfiguration();
    if (!(canvasSize.width >= 1 && canvasSize.height >= 1) || !std::isfinite(canvasSize.width) ||
        !std::isfinite(canvasSize.height))
        return nullptr;
    if (screen.format() != PixelFormat::BGRA || camera.format() != PixelFormat::BGRA || screen.width() < 1 ||
        screen.height() < 1 || camera.width() < 1 || camera.height() < 1)
        return nullptr;
    const int canvasWidth = static_cast<int>(canvasSize.width),
              canvasHeight = static_cast<int>(canvasSize.height);
    auto pool = ensurePixelBufferPool(canvasWidth, canvasHeight);
    if (!pool) return nullptr;
    auto output = pool->acquire();
    if (!output) return nullptr;

    const Size bubbleSize = configuration.pixelSize(canvasSize);
    const Size screenSize{static_cast<double>(screen.width()), static_cast<double>(screen.height())};
    Point origin = configuration.pixelPosition(canvasSize, bubbleSize.height, screenSize);

    // A pooled buffer holds an earlier frame: everything the screen does not cover is cleared first.
    output->fill(0, 0, 0, 255);
    CairoCanvas canvas(PixelView::of(*output));
    cairo_t* cr = canvas.context();
    const bool direct = std::abs(screenSize.width - canvasSize.width) < 1 &&
                        std::abs(screenSize.height - canvasSize.height) < 1;
    if (direct) {
        drawImage(cr, screen, Rect(0, 0, canvasSize.width, canvasSize.height));
    } else {
        const double screenAspect = screenSize.width / screenSize.height;
        Rect fitted;
        if (canvasSize.width / canvasSize.height >= screenAspect) {
            const double w = screenAspect * canvasSize.height;
            fitted = Rect((canvasSize.width - w) / 2, 0, w, canvasSize.height);
        } else {
            const double h = canvasSize.width / screenAspect;
            fitted = Rect(0, (canvasSize.height - h) / 2, canvasSize.width, h);
        }
        drawImage(cr, screen, fitted);
        origin.x = origin.x * (fitted.size.width / screenSize.width) + fitted.origin.x;
        origin.y = origin.y * (fitted.size.height / screenSize.height) + fitted.origin.y;
        origin.x = std::max(std::min(origin.x, canvasSize.width - bubbleSize.width), 0.0);
        origin.y = std::max(std::min(origin.y, canvasSize.height - bubbleSize.height), 0.0);
    }
    const Rect bubble(origin.x, origin.y, bubbleSize.width, bubbleSize.height);
    const double radius =
        configuration.cornerRadiusFraction * std::min(bubble.size.width, bubble.size.height);

    if (configuration.shadowEnabled && configuration.shadowRadius > 0) {
        canvas.flush();
        drawShadow(*output, bubble, radius, configuration);
        cairo_surface_mark_dirty(cairo_get_target(cr));
    }

    const double cameraAspect = static_cast<double>(camera.width()) / camera.height();
    Rect picture;
    if (bubble.size.width / bubble.size.height < cameraAspect) {
        const double h = bubble.size.width / cameraAspect;
        picture = Rect(bubble.origin.x, bubble.origin.y + (bubble.size.height - h) / 2, bubble.size.width, h);
    } else {
        const double w = bubble.size.height * cameraAspect;
        picture = Rect(bubble.origin.x + (bubble.size.width - w) / 2, bubble.origin.y, w, bubble.size.height);
    }
    cairo_save(cr);
    canvas.roundedRectPath(bubble.origin.x, bubble.origin.y, bubble.size.width, bubble.size.height, radius);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    // The bubble is opaque: where the fitted camera picture leaves bands, they are black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    drawImage(cr, camera, picture);
    cairo_restore(cr);

    if (configuration.borderWidth > 0) {
        cairo_save(cr);
        const auto& c = configuration.borderColor;
        canvas.setColor(c.r, c.g, c.b, c.a);
        cairo_set_line_width(cr, configuration.borderWidth);
        canvas.roundedRectPath(bubble.origin.x, bubble.origin.y, bubble.size.width, bubble.size.height,
                               radius);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    canvas.flush();
    output->pts = screen.pts;
    output->duration = screen.duration;
    return output;
}

CameraCompositor::Performance CameraCompositor::measurePerformance(const VideoFrame& screen,
                                                                   const VideoFrame& camera, Size canvasSize,
                                                                   int iterations) {
    Performance result;
    double sum = 0, minimum = std::numeric_limits<double>::infinity(), maximum = 0;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        composite(screen, camera, canvasSize);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        sum += ms;
        minimum = std::min(minimum, ms);
        maximum = std::max(maximum, ms);
    }
    result.average = iterations > 0 ? sum / iterations : std::numeric_limits<double>::quiet_NaN();
    result.minimum = iterations > 0 ? minimum : 0;
    result.maximum = iterations > 0 ? maximum : 0;
    logDebug(category, "Performance: avg={:.2f}ms, min={:.2f}ms, max={:.2f}ms", result.average,
             result.minimum, result.maximum);
    return result;
}

}  // namespace doziv
