#pragma once
#include "Raster/PixelView.h"

#include <cstdint>
#include <vector>

namespace doziv {

// An 8-bit coverage plane (255 = fully inside) placed at an origin in destination pixels: the
// anti-aliased shapes of bubbles and cards, and the masks blends take. The storage is kept between
// shapes, so redrawing a shape of the same size allocates nothing.
class CoverageMask {
public:
    CoverageMask() = default;

    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    PixelRect bounds() const { return {x_, y_, width_, height_}; }
    const uint8_t* row(int y) const { return data_.data() + static_cast<size_t>(y) * width_; }
    uint8_t* row(int y) { return data_.data() + static_cast<size_t>(y) * width_; }
    // Coverage at destination pixel (px, py); 0 outside the plane.
    uint8_t at(int px, int py) const;

    // A rounded rectangle of floating-point bounds (x, y, width, height), corner radius clamped to half
    // the shorter side, anti-aliased over one pixel. Radius half the shorter side gives a circle (square
    // bounds) or a capsule.
    void setRoundedRect(double x, double y, double width, double height, double radius);
    // The band of that shape `thickness` wide along its edge (borders and rings): outer coverage minus
    // the coverage of the shape inset by the thickness.
    void setRing(double x, double y, double width, double height, double radius, double thickness);
    // An ellipse inscribed in the bounds.
    void setEllipse(double x, double y, double width, double height);

private:
    void reset(int x, int y, int width, int height);
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::vector<uint8_t> data_;
};

}  // namespace doziv
