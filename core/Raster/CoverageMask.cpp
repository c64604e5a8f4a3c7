#include "Raster/CoverageMask.h"

#include <algorithm>
#include <cmath>

namespace doziv {
namespace {

// Signed distance from (px, py) to a rounded rectangle centred at the origin with half sizes (hx, hy)
// and radius r: negative inside.
double roundedRectDistance(double px, double py, double hx, double hy, double r) {
    const double qx = std::abs(px) - (hx - r);
    const double qy = std::abs(py) - (hy - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

uint8_t coverageOf(double distance) {
    return static_cast<uint8_t>(std::lround(std::clamp(0.5 - distance, 0.0, 1.0) * 255.0));
}

bool usable(double x, double y, double w, double h) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 &&
           w < 1e6 && h < 1e6;
}

}  // namespace

uint8_t CoverageMask::at(int px, int py) const {
    const int lx = px - x_, ly = py - y_;
    if (lx < 0 || ly < 0 || lx >= width_ || ly >= height_) return 0;
    return row(ly)[lx];
}

void CoverageMask::reset(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    data_.resize(static_cast<size_t>(width_) * height_);
}

void CoverageMask::setRoundedRect(double x, double y, double width, double height, double radius) {
    setRing(x, y, width, height, radius, 0);
}

void CoverageMask::setRing(double x, double y, double width, double height, double radius, double thickness) {
    if (!usable(x, y, width, height)) return reset(0, 0, 0, 0);
    const int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
    const int right = static_cast<int>(std::ceil(x + width)),
              bottom = static_cast<int>(std::ceil(y + height));
    reset(left, top, right - left, bottom - top);
    const double hx = width / 2, hy = height / 2;
    const double cx = x + hx, cy = y + hy;
    const double r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::min(hx, hy));
    const bool ring = thickness > 0 && std::isfinite(thickness);
    const double ihx = hx - thickness, ihy = hy - thickness;
    const double ir = std::clamp(r - thickness, 0.0, std::max(std::min(ihx, ihy), 0.0));
    for (int j = 0; j < height_; ++j) {
        uint8_t* out = row(j);
        const double py = top + j + 0.5 - cy;
        for (int i = 0; i < width_; ++i) {
            const double px = left + i + 0.5 - cx;
            uint8_t value = coverageOf(roundedRectDistance(px, py, hx, hy, r));
            if (ring && value > 0) {
                const uint8_t inner =
                    ihx > 0 && ihy > 0 ? coverageOf(roundedRectDistance(px, py, ihx, ihy, ir)) : 0;
                value = static_cast<uint8_t>(value > inner ? value - inner : 0);
            }
            out[i] = value;
        }
    }
}

void CoverageMask::setEllipse(double x, double y, double width, double height) {
    if (!usable(x, y, width, height)) return reset(0, 0, 0, 0);
    if (width == height) return setRoundedRect(x, y, width, height, width / 2);
    const int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
    reset(left, top, static_cast<int>(std::ceil(x + width)) - left,
          static_cast<int>(std::ceil(y + height)) - top);
    const double a = width / 2, b = height / 2, cx = x + a, cy = y + b;
    for (int j = 0; j < height_; ++j) {
        const double py = (top + j + 0.5 - cy) / b;
        for (int i = 0; i < width_; ++i) {
            const double px = (left + i + 0.5 - cx) / a;
            // First-order distance: the implicit function over its gradient length.
            const double f = px * px + py * py - 1;
            const double gx = 2 * px / a, gy = 2 * py / b;
            const double g = std::sqrt(gx * gx + gy * gy);
            row(j)[i] = coverageOf(g > 0 ? f / g : -1);
        }
    }
}

}  // namespace doziv
