#pragma once
#include "Raster/PixelView.h"

#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace doziv {

// Cairo drawing straight into premultiplied BGRA pixels (Cairo's ARGB32 on this byte order) for vector
// shapes, gradients and text; the pixels are flushed back when the canvas goes away.
class CairoCanvas {
public:
    explicit CairoCanvas(const PixelView& pixels);
    ~CairoCanvas();
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    cairo_t* context() const { return cairo_; }
    void clear();
    void setColor(double red, double green, double blue, double alpha);  // straight components 0...1
    void roundedRectPath(double x, double y, double width, double height, double radius);
    void fillRoundedRect(double x, double y, double width, double height, double radius);
    // A linear gradient between two straight colours from (x0, y0) to (x1, y1), filling the canvas.
    void fillLinearGradient(double x0, double y0, double x1, double y1, const double from[4],
                            const double to[4]);
    // Text in a font of the style vocabulary (substituted through FontRegistry) at a pixel size, its
    // top-left corner at (x, y); at most `maximumWidth` wide (ellipsized) when positive. Returns the
    // laid-out size.
    void drawText(std::string_view text, std::string_view fontName, double pixelSize, double x, double y,
                  double maximumWidth, double* laidOutWidth = nullptr, double* laidOutHeight = nullptr);
    void flush();

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
};

}  // namespace doziv
