#include "Screen/Linux/X11WindowCompositor.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace doziv {

namespace {

template <typename T>
struct Reply {
    T* value;
    explicit Reply(T* v) : value(v) {}
    ~Reply() { free(value); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

void copyOpaqueRows(const uint8_t* source, size_t sourceStride, uint8_t* destination,
                    size_t destinationStride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = source + size_t(y) * sourceStride;
        uint8_t* d = destination + size_t(y) * destinationStride;
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, s + size_t(x) * 4, 4);
            p |= 0xff000000u;
            std::memcpy(d + size_t(x) * 4, &p, 4);
        }
    }
}

// Tile patterns of a root background repeat every power of two up to 64 pixels, so a window this far
// off-screen shows the same pattern at the same offsets as the root itself.
int offScreenOffset(int extent) {
    return (extent + 63) / 64 * 64;
}

}  // namespace

X11Box X11Box::intersection(const X11Box& other) const {
    const int left = std::max(x, other.x), top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

void blendPremultipliedOver(const uint8_t* source, size_t sourceStride, uint8_t* destination,
                            size_t destinationStride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = source + size_t(y) * sourceStride;
        uint8_t* d = destination + size_t(y) * destinationStride;
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const unsigned a = s[3];
            if (a == 255) {
                std::memcpy(d, s, 4);
                continue;
            }
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(255u, s[c] + (d[c] * (255 - a) + 127) / 255));
            d[3] = 255;
        }
    }
}

bool X11WindowCompositor::isAvailable(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_composite_id);
    if (!extension || !extension->present) return false;
    Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
        connection, xcb_composite_query_version(connection, 0, 4), nullptr));
    // NameWindowPixmap came with 0.2.
    return version && (version->major_version > 0 || version->minor_version >= 2);
}

std::unique_ptr<X11WindowCompositor> X11WindowCompositor::make(xcb_connection_t* connection, uint32_t root) {
    if (!isAvailable(connection)) return nullptr;
    return std::unique_ptr<X11WindowCompositor>(new X11WindowCompositor(connection, root));
}

X11WindowCompositor::X11WindowCompositor(xcb_connection_t* connection, uint32_t root)
    : connection_(connection), root_(root), shared_(connection) {
    xcb_composite_redirect_subwindows(connection_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    if (geometry) {
        screenWidth_ = geometry->width;
        screenHeight_ = geometry->height;
    }
    xcb_flush(connection_);
}

X11WindowCompositor::~X11WindowCompositor() {
    if (backgroundWindowPixmap_) xcb_free_pixmap(connection_, backgroundWindowPixmap_);
    if (backgroundWindow_) xcb_destroy_window(connection_, backgroundWindow_);
    xcb_composite_unredirect_subwindows(connection_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    shared_.release();
    xcb_flush(connection_);
}

void X11WindowCompositor::setExcludedWindows(std::set<uint32_t> windows) {
    excluded_ = std::move(windows);
}

std::vector<X11WindowCompositor::TopLevel> X11WindowCompositor::topLevels() {
    std::vector<TopLevel> result;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return result;
    const xcb_window_t* children = xcb_query_tree_children(tree.value);
    const int count = xcb_query_tree_children_length(tree.value);
    // One round trip for all of them: every request goes out before the first reply is awaited.
    std::vector<xcb_get_window_attributes_cookie_t> attributes(size_t(std::max(count, 0)));
    std::vector<xcb_get_geometry_cookie_t> geometries(attributes.size());
    for (int i = 0; i < count; ++i) {
        attributes[size_t(i)] = xcb_get_window_attributes(connection_, children[i]);
        geometries[size_t(i)] = xcb_get_geometry(connection_, children[i]);
    }
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(connection_, attributes[size_t(i)], nullptr));
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(connection_, geometries[size_t(i)], nullptr));
        if (!a || !g || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        const int border = g->border_width;
        result.push_back({children[i],
                          {g->x, g->y, g->width + 2 * border, g->height + 2 * border},
                          g->depth,
                          a->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return result;  // bottom to top
}

uint32_t X11WindowCompositor::topLevelOf(uint32_t window) {
    for (int depth = 0; depth < 32 && window && window != root_; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree) return 0;
        if (tree->parent == root_) return window;
        window = tree->parent;
    }
    return 0;
}

uint32_t X11WindowCompositor::backgroundPixmap() {
    // A wallpaper setter publishes its pixmap on the root; it is also the root's background.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 1, uint16_t(std::strlen(name)), name), nullptr));
        if (!atom || atom->atom == XCB_NONE) continue;
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, atom->atom, XCB_ATOM_PIXMAP, 0, 1),
            nullptr));
        if (property && property->type == XCB_ATOM_PIXMAP &&
            xcb_get_property_value_length(property.value) >= 4) {
            uint32_t pixmap;
            std::memcpy(&pixmap, xcb_get_property_value(property.value), 4);
            if (pixmap) return pixmap;
        }
    }
    // Else a window of our own, off-screen and inheriting the root's background, which the server
    // paints into its pixmap when it is mapped.
    if (!backgroundWindow_ && screenWidth_ > 0 && screenHeight_ > 0) {
        backgroundWindow_ = xcb_generate_id(connection_);
        const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, backgroundWindow_, root_,
                          int16_t(-offScreenOffset(screenWidth_)), 0, uint16_t(screenWidth_),
                          uint16_t(screenHeight_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, backgroundWindow_);
        backgroundWindowPixmap_ = xcb_generate_id(connection_);
        xcb_composite_name_window_pixmap(connection_, backgroundWindow_, backgroundWindowPixmap_);
    }
    return backgroundWindowPixmap_;
}

void X11WindowCompositor::paintBackground(uint8_t* image, size_t stride, const X11Box& source,
                                          const X11Box& area) {
    uint8_t* target = image + size_t(area.y - source.y) * stride + size_t(area.x - source.x) * 4;
    const uint32_t pixmap = backgroundPixmap();
    if (pixmap && shared_.get(pixmap, area.x, area.y, area.width, area.height)) {
        copyOpaqueRows(shared_.data(), size_t(area.width) * 4, target, stride, area.width, area.height);
        return;
    }
    for (int y = 0; y < area.height; ++y) {
        uint8_t* row = target + size_t(y) * stride;
        for (int x = 0; x < area.width; ++x) std::memcpy(row + size_t(x) * 4, "\0\0\0\xff", 4);
    }
}

int X11WindowCompositor::repaint(uint8_t* image, size_t stride, const X11Box& source) {
    if (excluded_.empty()) return 0;
    std::set<uint32_t> leftOut;
    for (uint32_t window : excluded_)
        if (uint32_t top = topLevelOf(window)) leftOut.insert(top);
    if (leftOut.empty()) return 0;
    const auto windows = topLevels();
    int count = 0;
    for (const auto& excluded : windows) {
        if (!excluded.viewable || !leftOut.count(excluded.id)) continue;
        const X11Box area = excluded.outer.intersection(source);
        if (area.isEmpty()) continue;
        ++count;
        paintBackground(image, stride, source, area);
        // Every other window over the area, bottom to top: those beneath show through, those above
        // stay above.
        for (const auto& beneath : windows) {
            if (!beneath.viewable || leftOut.count(beneath.id) || beneath.id == backgroundWindow_) continue;
            const X11Box part = beneath.outer.intersection(area);
            if (part.isEmpty()) continue;
            const uint32_t pixmap = xcb_generate_id(connection_);
            xcb_composite_name_window_pixmap(connection_, beneath.id, pixmap);
            const bool fetched = shared_.get(pixmap, part.x - beneath.outer.x, part.y - beneath.outer.y,
                                             part.width, part.height);
            xcb_free_pixmap(connection_, pixmap);
            if (!fetched) continue;  // gone or unmapped meanwhile
            uint8_t* target = image + size_t(part.y - source.y) * stride + size_t(part.x - source.x) * 4;
            if (beneath.depth == 32)
                blendPremultipliedOver(shared_.data(), size_t(part.width) * 4, target, stride, part.width,
                                       part.height);
            else
                copyOpaqueRows(shared_.data(), size_t(part.width) * 4, target, stride, part.width,
                               part.height);
        }
    }
    return count;
}

std::optional<X11WindowCompositor::Picture> X11WindowCompositor::windowPicture(uint32_t window) {
    const uint32_t top = topLevelOf(window);
    if (!top) return std::nullopt;
    auto geometryCookie = xcb_get_geometry(connection_, window);
    auto topGeometryCookie = xcb_get_geometry(connection_, top);
    auto attributesCookie = xcb_get_window_attributes(connection_, top);
    auto offsetCookie = xcb_translate_coordinates(connection_, window, top, 0, 0);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
    Reply<xcb_get_geometry_reply_t> topGeometry(
        xcb_get_geometry_reply(connection_, topGeometryCookie, nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> offset(
        xcb_translate_coordinates_reply(connection_, offsetCookie, nullptr));
    if (!geometry || !topGeometry || !attributes || !offset) return std::nullopt;
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    // The pixmap starts at the top-level's border; a client that is its own top-level starts inside it.
    const int border = topGeometry->border_width;
    const int x = window == top ? border : offset->dst_x + border;
    const int y = window == top ? border : offset->dst_y + border;
    const uint32_t pixmap = xcb_generate_id(connection_);
    xcb_composite_name_window_pixmap(connection_, top, pixmap);
    const bool fetched = shared_.get(pixmap, x, y, geometry->width, geometry->height);
    xcb_free_pixmap(connection_, pixmap);
    if (!fetched) return std::nullopt;
    return Picture{shared_.data(), geometry->width, geometry->height, size_t(geometry->width) * 4};
}

}  // namespace doziv
