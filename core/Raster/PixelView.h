#pragma once
#include <cstddef>
#include <cstdint>

namespace doziv {

class VideoFrame;

// A window onto 8-bit premultiplied BGRA pixels owned elsewhere (a pooled frame, a Cairo surface, a
// decoded image). Copying a view copies the pointer, not the pixels.
class PixelView {
public:
    PixelView() = default;
    PixelView(uint8_t* data, int width, int height, int stride)
        : data_(data), width_(width), height_(height), stride_(stride) {}
    // The whole of a BGRA frame; throws Error for an NV12 frame.
    static PixelView of(VideoFrame& frame);
    static PixelView of(const VideoFrame& frame);

    uint8_t* data() const { return data_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    bool isEmpty() const { return data_ == nullptr || width_ <= 0 || height_ <= 0; }
    uint8_t* row(int y) const { return data_ + static_cast<ptrdiff_t>(y) * stride_; }
    uint8_t* pixel(int x, int y) const { return row(y) + 4 * static_cast<ptrdiff_t>(x); }
    // The part [x, x + width) × [y, y + height), clipped to this view.
    PixelView sub(int x, int y, int width, int height) const;

private:
    uint8_t* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

// An integer pixel rectangle, origin top left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    PixelRect intersection(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A premultiplied colour, one byte per channel.
struct PixelColor {
    uint8_t b = 0, g = 0, r = 0, a = 0;
    // From straight (not premultiplied) components in 0...1, rounded.
    static PixelColor fromStraight(double red, double green, double blue, double alpha);
    // "#RRGGBB" or "RRGGBB", opaque; a malformed text gives opaque black.
    static PixelColor fromHex(const char* hex);
    friend bool operator==(const PixelColor&, const PixelColor&) = default;
};

}  // namespace doziv
