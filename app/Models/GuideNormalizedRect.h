#pragma once

namespace doziv {

// A rectangle as fractions of an image's width and height, origin top left, y downwards.
struct GuideNormalizedRect {
    double x = 0;
    double y = 0;
    double w = 1;
    double h = 1;

    // Spans raised to at least minSpan and capped at 1; origins kept inside the image.
    GuideNormalizedRect clamped(double minSpan) const;
    // Covers the whole image within a thousandth; never for a rectangle holding not-a-number.
    bool isFullFrame() const { return x <= 0.001 && y <= 0.001 && w >= 0.999 && h >= 0.999; }
    bool operator==(const GuideNormalizedRect&) const = default;
};

}  // namespace doziv
