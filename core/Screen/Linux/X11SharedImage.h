#pragma once
// A System V shared-memory segment attached to the X server: XShm GetImage replies land in it without
// passing through the socket. Thread-confined to the connection's thread.
#include <cstddef>
#include <cstdint>

struct xcb_connection_t;

namespace doziv {

class X11SharedImage {
public:
    explicit X11SharedImage(xcb_connection_t* connection) : connection_(connection) {}
    ~X11SharedImage() { release(); }
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    // At least `bytes` of memory attached to the server; false when the system refused it.
    bool reserve(size_t bytes);
    void release();

    uint8_t* data() const { return address_; }
    uint32_t segment() const { return segment_; }
    size_t size() const { return size_; }

    // Reads `width`×`height` pixels at (x, y) of `drawable` into data() (32 bits a pixel, rows of
    // width × 4 bytes). False when the drawable is gone or the rectangle is not inside it.
    bool get(uint32_t drawable, int x, int y, int width, int height);

private:
    xcb_connection_t* connection_;
    uint8_t* address_ = nullptr;
    size_t size_ = 0;
    uint32_t segment_ = 0;
};

}  // namespace doziv
