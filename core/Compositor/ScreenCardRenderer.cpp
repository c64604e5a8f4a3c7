#include "Compositor/ScreenCardRenderer.h"

#include "Raster/CairoCanvas.h"
#include "Raster/PixelOps.h"
#include "Raster/RasterContext.h"
#include "Video/VideoFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace doziv {
namespace {

PixelRect wholePixels(const Rect& r) {
    const int x = static_cast<int>(std::floor(r.origin.x)), y = static_cast<int>(std::floor(r.origin.y));
    return {x, y, static_cast<int>(std::ceil(r.origin.x + r.size.width)) - x,
            static_cast<int>(std::ceil(r.origin.y + r.size.height)) - y};
}

// The source rectangle that puts `crop` exactly onto `target` when drawn into its whole-pixel bounds.
Rect widenedSource(const Rect& crop, const Rect& target, const PixelRect& pixels) {
    const double kx = crop.size.width / target.size.width, ky = crop.size.height / target.size.height;
    return Rect(crop.origin.x - (target.origin.x - pixels.x) * kx,
                crop.origin.y - (target.origin.y - pixels.y) * ky, pixels.width * kx, pixels.height * ky);
}

void straightComponents(const PixelColor& c, double out[4]) {
    const double a = c.a / 255.0;
    out[0] = a > 0 ? c.r / 255.0 / a : 0;
    out[1] = a > 0 ? c.g / 255.0 / a : 0;
    out[2] = a > 0 ? c.b / 255.0 / a : 0;
    out[3] = a;
}

}  // namespace

Rect ScreenCardRenderer::cardRect(const Size& output, const Size& crop, double paddingScale) {
    const Rect whole(0, 0, output.width, output.height);
    if (crop.width <= 1 || crop.height <= 1 || output.width <= 1 || output.height <= 1 ||
        !std::isfinite(paddingScale))
        return whole;
    const double k =
        std::max(paddingScale * output.width / crop.width, paddingScale * output.height / crop.height);
    const double w = crop.width * k, h = crop.height * k;
    const Rect card((output.width - w) / 2, (output.height - h) / 2, w, h);
    const Rect clipped = card.intersection(whole);
    return clipped.isNull() ? whole : clipped;
}

void ScreenCardRenderer::drawFullBleed(const PixelView& output, const PixelView& screen, const Rect& crop,
                                       RasterContext& context) {
    screenResampler_.draw(screen, crop, output, {0, 0, output.width(), output.height()}, {}, context);
}

void ScreenCardRenderer::drawBackdrop(const PixelView& output, const PixelView& screen, const Rect& crop,
                                      const CompositorRenderStyle& style, const VideoFrame* preparedBackdrop,
                                      double pixelScale, RasterContext& context) {
    const PixelRect all{0, 0, output.width(), output.height()};
    const auto& background = style.background;
    switch (background.kind) {
        case CompositorBackdrop::Kind::solid:
            PixelOps::fill(output, all, PixelColor::fromHex(background.hex.c_str()), context);
            return;
        case CompositorBackdrop::Kind::gradient: {
            double top[4], bottom[4];
            straightComponents(PixelColor::fromHex(background.topHex.c_str()), top);
            straightComponents(PixelColor::fromHex(background.bottomHex.c_str()), bottom);
            // Angle in degrees, 0 = top to bottom, turning clockwise.
            const double angle = background.angle.value_or(0) * std::numbers::pi / 180;
            const double cx = output.width() / 2.0, cy = output.height() / 2.0;
            const double half = 0.5 * (std::abs(std::sin(angle)) * output.width() +
                                       std::abs(std::cos(angle)) * output.height());
            const double dx = -std::sin(angle) * half, dy = -std::cos(angle) * half;
            CairoCanvas canvas(output);
            canvas.fillLinearGradient(cx + dx, cy + dy, cx - dx, cy - dy, top, bottom);
            return;
        }
        case CompositorBackdrop::Kind::wallpaper:
        case CompositorBackdrop::Kind::image:
            if (preparedBackdrop && preparedBackdrop->width() == output.width() &&
                preparedBackdrop->height() == output.height()) {
                const PixelView picture = PixelView::of(*preparedBackdrop);
                for (int y = 0; y < output.height(); ++y)
                    std::memcpy(output.row(y), picture.row(y), output.width() * 4);
                return;
            }
            [[fallthrough]];
        case CompositorBackdrop::Kind::contentBlur: {
            // The content reduced, blurred at the reduced size, dimmed, and scaled back up.
            const double downscale = std::clamp(
                std::isfinite(style.backdropDownscale) ? style.backdropDownscale : 0.35, 0.05, 1.0);
            const int w = std::max(1, static_cast<int>(std::lround(output.width() * downscale)));
            const int h = std::max(1, static_cast<int>(std::lround(output.height() * downscale)));
            const int stride = (w * 4 + 63) / 64 * 64;
            if (reducedPixels_.size() < static_cast<size_t>(stride) * h)
                reducedPixels_.resize(static_cast<size_t>(stride) * h);
            const PixelView reduced(reducedPixels_.data(), w, h, stride);
            Resampler::Options area;
            area.filter = ResampleFilter::bilinear;
            backdropDown_.draw(screen, crop, reduced, {0, 0, w, h}, area, context);
            backdropBlur_.apply(reduced, std::max(0.0, style.blurRadius) * pixelScale, context);
            PixelOps::applyColorMatrix(reduced, PixelOps::dimMatrix(style.backdropDimming), context);
            backdropUp_.draw(reduced, Rect(0, 0, w, h), output, all, area, context);
            return;
        }
    }
}

void ScreenCardRenderer::drawCard(const PixelView& output, const PixelView& screen, const Rect& crop,
                                  const CompositorRenderStyle& style, const VideoFrame* preparedBackdrop,
                                  RasterContext& context) {
    const double pixelScale = std::min(output.width(), output.height()) / 1080.0;
    drawBackdrop(output, screen, crop, style, preparedBackdrop, pixelScale, context);
    const Rect card =
        cardRect(Size{double(output.width()), double(output.height())}, crop.size, style.paddingScale);
    if (card.size.width <= 1 || card.size.height <= 1) return;
    const double radius = std::max(0.0, style.cornerRadius) * pixelScale;
    const PixelColor shadowColor =
        style.shadowColorHex ? PixelColor::fromHex(style.shadowColorHex->c_str()) : PixelColor{0, 0, 0, 255};
    uint32_t packedShadow;
    std::memcpy(&packedShadow, &shadowColor, 4);
    // Keyed to 1/256 pixel: a zoom ramp moves the card by rounding noise only, which must not rebuild
    // the mask and the blurred shadow every frame.
    auto snap = [](double v) { return std::round(v * 256) / 256; };
    const Rect snapped(snap(card.origin.x), snap(card.origin.y), snap(card.size.width),
                       snap(card.size.height));
    const CardKey key{snapped,
                      radius,
                      style.shadowRadius * pixelScale,
                      style.shadowOpacity,
                      style.shadowOffsetX * pixelScale,
                      style.shadowOffsetY * pixelScale,
                      packedShadow};
    if (!(key == key_)) {
        cardMask_.setRoundedRect(snapped.origin.x, snapped.origin.y, snapped.size.width, snapped.size.height,
                                 radius);
        shadow_ = {};
        if (key.shadowRadius > 0.01 && key.shadowOpacity > 0.01) {
            const double margin = std::max(3 * key.shadowRadius, 20.0);
            shadowX_ = static_cast<int>(std::floor(snapped.origin.x + key.offsetX - margin));
            shadowY_ = static_cast<int>(std::floor(snapped.origin.y + key.offsetY - margin));
            const int w = static_cast<int>(std::ceil(snapped.size.width + 2 * margin)) + 1;
            const int h = static_cast<int>(std::ceil(snapped.size.height + 2 * margin)) + 1;
            const int stride = (w * 4 + 63) / 64 * 64;
            if (shadowPixels_.size() < static_cast<size_t>(stride) * h)
                shadowPixels_.resize(static_cast<size_t>(stride) * h);
            shadow_ = PixelView(shadowPixels_.data(), w, h, stride);
            PixelOps::fill(shadow_, {0, 0, w, h}, {}, context);
            shadowShape_.setRoundedRect(snapped.origin.x + key.offsetX - shadowX_,
                                        snapped.origin.y + key.offsetY - shadowY_, snapped.size.width,
                                        snapped.size.height, radius);
            double straight[4];
            straightComponents(shadowColor, straight);
            PixelOps::fillMasked(shadow_, shadowShape_,
                                 PixelColor::fromStraight(straight[0], straight[1], straight[2],
                                                          std::clamp(key.shadowOpacity, 0.0, 1.0)),
                                 255, context);
            shadowBlur_.apply(shadow_, key.shadowRadius, context);
        }
        key_ = key;
    }
    if (!shadow_.isEmpty()) PixelOps::drawOver(output, shadow_, shadowX_, shadowY_, 255, nullptr, context);
    const PixelRect pixels = wholePixels(snapped);
    Resampler::Options options;
    options.blend = BlendMode::sourceOver;
    options.mask = &cardMask_;
    screenResampler_.draw(screen, widenedSource(crop, snapped, pixels), output, pixels, options, context);
}

}  // namespace doziv
