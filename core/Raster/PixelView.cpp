#include "Raster/PixelView.h"

#include "Utilities/Error.h"
#include "Video/VideoFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doziv {

PixelView PixelView::of(VideoFrame& frame) {
    if (frame.format() != PixelFormat::BGRA) throw Error("A pixel view needs a BGRA frame");
    return PixelView(frame.data(), frame.width(), frame.height(), frame.stride());
}

PixelView PixelView::of(const VideoFrame& frame) {
    // Read-only callers take the view as const; the frame's bytes are not written through it.
    return of(const_cast<VideoFrame&>(frame));
}

PixelView PixelView::sub(int x, int y, int width, int height) const {
    const PixelRect clipped = PixelRect{x, y, width, height}.intersection({0, 0, width_, height_});
    if (clipped.isEmpty()) return {};
    return PixelView(pixel(clipped.x, clipped.y), clipped.width, clipped.height, stride_);
}

PixelRect PixelRect::intersection(const PixelRect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

namespace {
uint8_t unitToByte(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

PixelColor PixelColor::fromStraight(double red, double green, double blue, double alpha) {
    const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0;
    return {unitToByte(blue * a), unitToByte(green * a), unitToByte(red * a), unitToByte(a)};
}

PixelColor PixelColor::fromHex(const char* hex) {
    if (hex == nullptr) return {0, 0, 0, 255};
    if (*hex == '#') ++hex;
    if (std::strlen(hex) != 6) return {0, 0, 0, 255};
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hexDigit(hex[i])) < 0) return {0, 0, 0, 255};
    return {static_cast<uint8_t>(v[4] * 16 + v[5]), static_cast<uint8_t>(v[2] * 16 + v[3]),
            static_cast<uint8_t>(v[0] * 16 + v[1]), 255};
}

}  // namespace doziv
