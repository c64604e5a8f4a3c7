#include "Raster/CairoCanvas.h"

#include "Raster/FontRegistry.h"
#include "Utilities/Error.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace doziv {

CairoCanvas::CairoCanvas(const PixelView& pixels) {
    if (pixels.isEmpty() || pixels.stride() % 4 != 0) throw Error("Cairo needs a non-empty picture");
    surface_ = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, pixels.width(),
                                                   pixels.height(), pixels.stride());
    cairo_ = cairo_create(surface_);
    if (cairo_status(cairo_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cairo_);
        cairo_surface_destroy(surface_);
        throw Error("Cairo could not draw into the picture");
    }
}

CairoCanvas::~CairoCanvas() {
    cairo_surface_flush(surface_);
    cairo_destroy(cairo_);
    cairo_surface_destroy(surface_);
}

void CairoCanvas::flush() {
    cairo_surface_flush(surface_);
}

void CairoCanvas::clear() {
    cairo_save(cairo_);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
}

void CairoCanvas::setColor(double red, double green, double blue, double alpha) {
    cairo_set_source_rgba(cairo_, red, green, blue, alpha);
}

void CairoCanvas::roundedRectPath(double x, double y, double width, double height, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    cairo_new_sub_path(cairo_);
    if (r <= 0) {
        cairo_rectangle(cairo_, x, y, width, height);
        return;
    }
    constexpr double pi = std::numbers::pi;
    cairo_arc(cairo_, x + width - r, y + r, r, -pi / 2, 0);
    cairo_arc(cairo_, x + width - r, y + height - r, r, 0, pi / 2);
    cairo_arc(cairo_, x + r, y + height - r, r, pi / 2, pi);
    cairo_arc(cairo_, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cairo_);
}

void CairoCanvas::fillRoundedRect(double x, double y, double width, double height, double radius) {
    roundedRectPath(x, y, width, height, radius);
    cairo_fill(cairo_);
}

void CairoCanvas::fillLinearGradient(double x0, double y0, double x1, double y1, const double from[4],
                                     const double to[4]) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, from[0], from[1], from[2], from[3]);
    cairo_pattern_add_color_stop_rgba(pattern, 1, to[0], to[1], to[2], to[3]);
    cairo_set_source(cairo_, pattern);
    cairo_paint(cairo_);
    cairo_pattern_destroy(pattern);
}

void CairoCanvas::drawText(std::string_view text, std::string_view fontName, double pixelSize, double x,
                           double y, double maximumWidth, double* laidOutWidth, double* laidOutHeight) {
    FontRegistry::registerBundledFonts();
    PangoLayout* layout = pango_cairo_create_layout(cairo_);
    // Fixed options so the same text gives the same pixels on every machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);

    const std::string description = FontRegistry::pangoDescription(fontName, pixelSize);
    PangoFontDescription* font = pango_font_description_from_string(description.c_str());
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (maximumWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(maximumWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_move_to(cairo_, x, y);
    pango_cairo_show_layout(cairo_, layout);
    g_object_unref(layout);
    if (laidOutWidth) *laidOutWidth = width;
    if (laidOutHeight) *laidOutHeight = height;
}

}  // namespace doziv
