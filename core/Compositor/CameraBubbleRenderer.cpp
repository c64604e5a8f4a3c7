#include "Compositor/CameraBubbleRenderer.h"

#include "Raster/PixelOps.h"
#include "Raster/RasterContext.h"
#include "Raster/RowKernels.h"
#include "Utilities/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doziv {
namespace {

double clampOr(const std::optional<double>& value, double low, double high, double fallback) {
    if (!value || !std::isfinite(*value)) return fallback;
    return std::clamp(*value, low, high);
}

}  // namespace

CameraBubbleRenderer::Geometry CameraBubbleRenderer::geometry(const ZoomCameraStyle& style,
                                                              double bubbleWidth, double bubbleHeight,
                                                              double outputShorterSide) {
    const double scale = outputShorterSide > 0 ? outputShorterSide / 1080.0 : 1.0;
    Geometry g;
    const double fraction =
        std::isfinite(style.cornerRadiusFraction) ? std::clamp(style.cornerRadiusFraction, 0.0, 0.5) : 0.5;
    g.cornerRadius = std::min(bubbleWidth, bubbleHeight) * fraction;
    g.borderWidth =
        std::isfinite(style.borderWidth) && style.borderWidth > 0.25 ? style.borderWidth * scale : 0;
    if (style.borderColor && style.borderColor->size() == 4) {
        const auto& c = *style.borderColor;
        g.borderColor = PixelColor::fromStraight(c[0], c[1], c[2], c[3]);
    } else {
        g.borderColor = PixelColor::fromStraight(1, 1, 1, 0.3);
    }
    if (style.shadowEnabled) {
        g.shadowOpacity = clampOr(style.shadowOpacity, 0, 1, 0.3);
        g.shadowRadius =
            std::max(style.shadowRadius && std::isfinite(*style.shadowRadius) ? *style.shadowRadius : 10.0,
                     0.0) *
            scale;
        g.shadowOffsetY =
            (style.shadowOffsetY && std::isfinite(*style.shadowOffsetY) ? *style.shadowOffsetY : 0.0) * scale;
    }
    return g;
}

Rect CameraBubbleRenderer::cameraSourceRect(const ZoomCameraStyle& style, double cameraWidth,
                                            double cameraHeight, const Rect& bubble, bool mirrored) {
    const double bw = bubble.size.width, bh = bubble.size.height;
    const double zoom = clampOr(style.cropScale, 1, 3, 1);
    const double k = zoom * std::max(bw / cameraWidth, bh / cameraHeight);
    const double scaledWidth = cameraWidth * k, scaledHeight = cameraHeight * k;
    const double overflowX = std::max(scaledWidth - bw, 0.0) / 2,
                 overflowY = std::max(scaledHeight - bh, 0.0) / 2;
    const double ox = clampOr(style.cropOffsetX, -1, 1, 0), oy = clampOr(style.cropOffsetY, -1, 1, 0);
    // The scaled picture's top-left corner relative to the bubble's, with the pan: a positive x offset
    // shows more of the right side, a positive y offset more of the bottom.
    const double left = bw / 2 - scaledWidth / 2 - ox * overflowX;
    const double top = bh / 2 - scaledHeight / 2 - oy * overflowY;
    double x = -left / k;
    const double y = -top / k, w = bw / k, h = bh / k;
    // The flipped picture's column u is the original's cameraWidth − u.
    if (mirrored) x = cameraWidth - x - w;
    return Rect(x, y, w, h);
}

void CameraBubbleRenderer::draw(const PixelView& output, const PixelView& camera, const Rect& bubble,
                                const ZoomCameraStyle& style, bool mirrored, double opacity,
                                RasterContext& context) {
    const double bw = bubble.size.width, bh = bubble.size.height;
    if (camera.width() <= 1 || camera.height() <= 1 || !(bw > 1) || !(bh > 1) ||
        !std::isfinite(bubble.origin.x) || !std::isfinite(bubble.origin.y) || bw > 1e5 || bh > 1e5)
        return;
    const double alpha = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (alpha <= 0) return;
    const Geometry g = geometry(style, bw, bh, std::min(output.width(), output.height()));

    // The whole bubble is built in a layer first, so the fade applies to the finished picture (the shadow
    // does not show through the translucent camera).
    const bool hasShadow = g.shadowOpacity > 0.01 && g.shadowRadius > 0.01;
    const double grow = hasShadow ? std::abs(g.shadowOffsetY) + std::max(3 * g.shadowRadius, 20.0) : 1;
    const PixelRect layerRect = PixelRect{static_cast<int>(std::floor(bubble.origin.x - grow)),
                                          static_cast<int>(std::floor(bubble.origin.y - grow)),
                                          static_cast<int>(std::ceil(bw + 2 * grow)) + 1,
                                          static_cast<int>(std::ceil(bh + 2 * grow)) + 1}
                                    .intersection({0, 0, output.width(), output.height()});
    if (layerRect.isEmpty()) return;
    const int stride = (layerRect.width * 4 + 63) / 64 * 64;
    if (layerPixels_.size() < static_cast<size_t>(stride) * layerRect.height)
        layerPixels_.resize(static_cast<size_t>(stride) * layerRect.height);
    const PixelView layer(layerPixels_.data(), layerRect.width, layerRect.height, stride);
    const ShapeKey shape{bubble, g.cornerRadius, g.borderWidth, layerRect.x, layerRect.y};
    if (!(shape == shapeKey_)) {
        const double x = bubble.origin.x - layerRect.x, y = bubble.origin.y - layerRect.y;
        mask_.setRoundedRect(x, y, bw, bh, g.cornerRadius);
        if (g.borderWidth > 0 && bw - 2 * g.borderWidth > 1 && bh - 2 * g.borderWidth > 1)
            ring_.setRing(x, y, bw, bh, g.cornerRadius, g.borderWidth);
        else
            ring_.setRoundedRect(0, 0, 0, 0, 0);
        shapeKey_ = shape;
    }
    PixelOps::fill(layer, {0, 0, layer.width(), layer.height()}, {}, context);

    if (hasShadow) {
        const ShadowKey key{bubble, g.cornerRadius, g.shadowRadius, g.shadowOpacity, g.shadowOffsetY};
        if (!(key == shadowKey_)) {
            // Black at the shadow's opacity in the bubble's shape, blurred, moved down by the offset.
            const double margin = std::max(3 * g.shadowRadius, 20.0);
            shadowX_ = static_cast<int>(std::floor(bubble.origin.x - margin));
            shadowY_ = static_cast<int>(std::floor(bubble.origin.y - margin + g.shadowOffsetY));
            const int w = static_cast<int>(std::ceil(bw + 2 * margin)) + 1;
            const int h = static_cast<int>(std::ceil(bh + 2 * margin)) + 1;
            const int shadowStride = (w * 4 + 63) / 64 * 64;
            if (shadowPixels_.size() < static_cast<size_t>(shadowStride) * h)
                shadowPixels_.resize(static_cast<size_t>(shadowStride) * h);
            shadow_ = PixelView(shadowPixels_.data(), w, h, shadowStride);
            PixelOps::fill(shadow_, {0, 0, w, h}, {}, context);
            shadowShape_.setRoundedRect(bubble.origin.x - shadowX_,
                                        bubble.origin.y + g.shadowOffsetY - shadowY_, bw, bh, g.cornerRadius);
            PixelOps::fillMasked(shadow_, shadowShape_, PixelColor::fromStraight(0, 0, 0, g.shadowOpacity),
                                 255, context);
            blur_.apply(shadow_, g.shadowRadius, context);
            shadowKey_ = key;
        }
        PixelOps::drawOver(layer, shadow_, shadowX_ - layerRect.x, shadowY_ - layerRect.y, 255, nullptr,
                           context);
    }

    // The camera picture through the bubble's mask.
    Resampler::Options options;
    options.blend = BlendMode::sourceOver;
    options.mirrored = mirrored;
    options.mask = &mask_;
    const Rect source = cameraSourceRect(style, camera.width(), camera.height(), bubble, mirrored);
    const PixelRect target{static_cast<int>(std::floor(bubble.origin.x)) - layerRect.x,
                           static_cast<int>(std::floor(bubble.origin.y)) - layerRect.y,
                           static_cast<int>(std::ceil(bubble.origin.x + bw) - std::floor(bubble.origin.x)),
                           static_cast<int>(std::ceil(bubble.origin.y + bh) - std::floor(bubble.origin.y))};
    // The target is whole pixels; widen the source by the same fraction so the picture keeps its place.
    const double kx = source.size.width / bw, ky = source.size.height / bh;
    const double fx = bubble.origin.x - std::floor(bubble.origin.x),
                 fy = bubble.origin.y - std::floor(bubble.origin.y);
    Rect widened(mirrored ? source.origin.x - (target.width - bw - fx) * kx : source.origin.x - fx * kx,
                 source.origin.y - fy * ky, target.width * kx, target.height * ky);
    resampler_.draw(camera, widened, layer, target, options, context);

    if (ring_.width() > 0) PixelOps::fillMasked(layer, ring_, g.borderColor, 255, context);
    PixelOps::drawOver(output, layer, layerRect.x, layerRect.y,
                       static_cast<uint8_t>(std::lround(alpha * 255)), nullptr, context);
}

}  // namespace doziv
