#include "Compositor/ZoomStepBadgeRasterizer.h"

#include "Compositor/ZoomStepBadgeMetrics.h"
#include "Raster/CairoCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace doziv {
namespace {

constexpr const char* defaultFont = "Helvetica-Bold";

// The label's laid-out size, measured on a scratch canvas so nothing lands in the badge.
void measure(const std::string& label, const std::string& font, double size, double& width, double& height) {
    uint32_t scratch = 0;
    CairoCanvas canvas(PixelView(reinterpret_cast<uint8_t*>(&scratch), 1, 1, 4));
    canvas.drawText(label, font, size, 1e6, 1e6, 0, &width, &height);
}

void bodyPath(cairo_t* cairo, CairoCanvas& canvas, bool rounded, double x, double y, double w, double d) {
    cairo_new_path(cairo);
    if (rounded) {
        canvas.roundedRectPath(x, y, w, d, 0.3 * d);
        return;
    }
    cairo_save(cairo);
    cairo_translate(cairo, x + w / 2, y + d / 2);
    cairo_scale(cairo, w / 2, d / 2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cairo);
}

}  // namespace

std::optional<ZoomStepBadgeBitmap> ZoomStepBadgeRasterizer::rasterize(const Appearance& appearance,
                                                                      const std::string& label,
                                                                      double diameter) {
    const std::string font = appearance.fontFamily && !appearance.fontFamily->empty()
                                 ? *appearance.fontFamily
                                 : std::string(defaultFont);
    const double fontSize = 0.48 * diameter;
    double labelWidth = 0, labelHeight = 0;
    if (!label.empty() && std::isfinite(fontSize) && fontSize > 0)
        measure(label, font, fontSize, labelWidth, labelHeight);
    const auto layout =
        ZoomStepBadgeMetrics::layout(appearance.shape, diameter, labelWidth, appearance.borderWidth,
                                     appearance.shadowRadius, appearance.glowRadius);
    if (!layout) return std::nullopt;

    ZoomStepBadgeBitmap bitmap;
    bitmap.width = layout->bitmapWidth;
    bitmap.height = layout->bitmapHeight;
    bitmap.pixels.assign(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4, 0);
    CairoCanvas canvas(bitmap.view());
    cairo_t* cairo = canvas.context();

    const std::string& shape = appearance.shape;
    const bool rounded = shape == "roundedBadge";
    const bool glass = shape == "glass";
    const bool outlined = shape == "outlinedCircle";
    const auto fill =
        ZoomStepBadgeMetrics::color(appearance.colorHex).value_or(ZoomStepBadgeMetrics::fallbackFill);
    const auto text =
        ZoomStepBadgeMetrics::color(appearance.textColorHex).value_or(ZoomStepBadgeColor{1, 1, 1, 1});
    const double p = layout->padding, w = layout->bodyWidth, d = layout->bodyHeight;
    double border = layout->border;

    bodyPath(cairo, canvas, rounded, p, p, w, d);
    if (glass) {
        canvas.setColor(fill.red, fill.green, fill.blue, 0.72);
        border = std::max(border, 0.03 * d);
    } else if (outlined) {
        canvas.setColor(1, 1, 1, 0.92);
        border = std::max(border, 0.07 * d);
    } else {
        canvas.setColor(fill.red, fill.green, fill.blue, fill.alpha);
    }
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo);

    if (border > 0.25) {
        bodyPath(cairo, canvas, rounded, p, p, w, d);
        if (glass)
            canvas.setColor(1, 1, 1, 0.35);
        else
            canvas.setColor(fill.red, fill.green, fill.blue, fill.alpha);
        cairo_set_line_width(cairo, border);
        cairo_stroke(cairo);
    }

    if (!label.empty() && labelWidth > 0) {
        canvas.setColor(text.red, text.green, text.blue, text.alpha);
        canvas.drawText(label, font, fontSize, p + (w - labelWidth) / 2, p + (d - labelHeight) / 2, 0);
    }
    canvas.flush();
    return bitmap;
}

}  // namespace doziv
