#pragma once
// Pictures of single windows on an X server with the Composite extension. Every top-level window is
// redirected automatically: the server keeps drawing the screen as before, and each window also has a
// pixmap of its own, whole whatever covers it or however far it reaches past the screen.
//
// It serves two needs of the screen stream: leaving windows out of a root grab (the rectangles they
// cover are painted again from the windows beneath them, in stacking order, ARGB ones blended, over
// the root background), and window capture from the window's own pixmap.
//
// Thread-confined to the thread of its connection.
#include "Screen/Linux/X11SharedImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct xcb_connection_t;

namespace doziv {

// An integer rectangle of root pixels.
struct X11Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    X11Box intersection(const X11Box& other) const;
    friend bool operator==(const X11Box&, const X11Box&) = default;
};

// Source-over of premultiplied 32-bit rows onto rows that end opaque (BGRA byte order).
void blendPremultipliedOver(const uint8_t* source, size_t sourceStride, uint8_t* destination,
                            size_t destinationStride, int width, int height);

class X11WindowCompositor {
public:
    // Null when the server has no Composite extension of version 0.2 or later.
    static std::unique_ptr<X11WindowCompositor> make(xcb_connection_t* connection, uint32_t root);
    ~X11WindowCompositor();
    X11WindowCompositor(const X11WindowCompositor&) = delete;
    X11WindowCompositor& operator=(const X11WindowCompositor&) = delete;

    // Whether the server could redirect windows for us (probe without redirecting anything).
    static bool isAvailable(xcb_connection_t* connection);

    // The windows to leave out: client windows or top-level frames.
    void setExcludedWindows(std::set<uint32_t> windows);
    bool hasExcludedWindows() const { return !excluded_.empty(); }

    // Paints again, in `image` (the root rectangle `source`, 32-bit pixels, `stride` bytes a row), what
    // lies beneath every left-out window that is on screen. Returns how many windows it left out.
    int repaint(uint8_t* image, size_t stride, const X11Box& source);

    struct Picture {
        uint8_t* pixels;
        int width, height;
        size_t stride;
    };
    // The picture of one client window (without its frame), from its top-level's pixmap; nothing while
    // the window is gone or not on screen. Valid until the next call.
    std::optional<Picture> windowPicture(uint32_t window);

private:
    struct TopLevel {
        uint32_t id;
        X11Box outer;  // border included: the pixmap's extent
        uint8_t depth;
        bool viewable;
    };
    X11WindowCompositor(xcb_connection_t* connection, uint32_t root);
    std::vector<TopLevel> topLevels();
    uint32_t topLevelOf(uint32_t window);
    void paintBackground(uint8_t* image, size_t stride, const X11Box& source, const X11Box& area);
    uint32_t backgroundPixmap();

    xcb_connection_t* connection_;
    uint32_t root_;
    std::set<uint32_t> excluded_;
    X11SharedImage shared_;
    // An off-screen window whose background is its parent's: the root background, drawn by the server
    // into a pixmap we can read when no wallpaper pixmap is published on the root.
    uint32_t backgroundWindow_ = 0;
    uint32_t backgroundWindowPixmap_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace doziv
