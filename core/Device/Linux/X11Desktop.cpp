#include "Device/Linux/X11Desktop.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace doziv {

namespace {

template <typename T>
struct Reply {
    T* value = nullptr;
    explicit Reply(T* v) : value(v) {}
    ~Reply() { std::free(value); }
    Reply(const Reply&) = delete;
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::optional<std::string> processName(uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (in && std::getline(in, name) && !name.empty()) return name;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> edidMonitorName(const uint8_t* edid, size_t size) {
    if (!edid || size < 128) return std::nullopt;
    for (size_t offset : {54u, 72u, 90u, 108u}) {
        const uint8_t* d = edid + offset;
        if (d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0xFC) {
            std::string name;
            for (int i = 5; i < 18 && d[i] != 0x0A; ++i) name.push_back(char(d[i]));
            name = trimmed(name);
            if (!name.empty()) return name;
        }
    }
    return std::nullopt;
}

uint32_t edidVendorNumber(const uint8_t* edid, size_t size) {
    if (!edid || size < 10) return 0;
    return (uint32_t(edid[8]) << 8) | edid[9];
}

double modeRefreshRate(uint32_t dotClock, uint16_t htotal, uint16_t vtotal, bool interlaced,
                       bool doubleScan) {
    double v = vtotal;
    if (doubleScan) v *= 2;
    if (interlaced) v /= 2;
    if (htotal == 0 || v <= 0) return 0;
    return double(dotClock) / (double(htotal) * v);
}

std::string connectionFailureText(const char* displayName, const char* environmentDisplay, int xcbError) {
    const std::string name = displayName ? displayName : (environmentDisplay ? environmentDisplay : "");
    if (name.empty()) return "No X display: DISPLAY is not set";
    if (xcbError == XCB_CONN_CLOSED_PARSE_ERR) return "No X display: \"" + name + "\" is not a display name";
    return "The X display \"" + name + "\" refused the connection";
}

WindowRole windowRoleForType(const std::string& type) {
    if (type.empty() || type == "_NET_WM_WINDOW_TYPE_NORMAL" || type == "_NET_WM_WINDOW_TYPE_DIALOG")
        return WindowRole::normal;
    if (type == "_NET_WM_WINDOW_TYPE_DESKTOP") return WindowRole::desktop;
    if (type == "_NET_WM_WINDOW_TYPE_DOCK") return WindowRole::dock;
    if (type == "_NET_WM_WINDOW_TYPE_NOTIFICATION") return WindowRole::notification;
    return WindowRole::other;
}

int32_t layerForWindowType(const std::string& type) {
    if (type.empty() || type == "_NET_WM_WINDOW_TYPE_NORMAL" || type == "_NET_WM_WINDOW_TYPE_DIALOG")
        return 0;
    if (type == "_NET_WM_WINDOW_TYPE_DESKTOP") return -2147483623;  // below everything
    if (type == "_NET_WM_WINDOW_TYPE_DOCK") return 20;
    if (type == "_NET_WM_WINDOW_TYPE_UTILITY" || type == "_NET_WM_WINDOW_TYPE_TOOLBAR") return 3;
    if (type == "_NET_WM_WINDOW_TYPE_NOTIFICATION") return 23;
    if (type == "_NET_WM_WINDOW_TYPE_SPLASH") return 21;
    return 101;  // menus, tooltips, combo and drag windows
}

X11Desktop::X11Desktop(const char* displayName) {
    int screenNumber = 0;
    connection_ = xcb_connect(displayName, &screenNumber);
    const int failure = connection_ ? xcb_connection_has_error(connection_) : XCB_CONN_ERROR;
    if (failure) {
        if (connection_) xcb_disconnect(connection_);
        connection_ = nullptr;
        throw X11Error(connectionFailureText(displayName, std::getenv("DISPLAY"), failure));
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
}

X11Desktop::~X11Desktop() {
    if (connection_) xcb_disconnect(connection_);
}

int X11Desktop::screenWidth() const {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    return g ? g->width : 0;
}
int X11Desktop::screenHeight() const {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    return g ? g->height : 0;
}

uint32_t X11Desktop::atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
    uint32_t value = r ? r->atom : 0;
    atoms_[name] = value;
    return value;
}

std::vector<X11Monitor> X11Desktop::monitors() {
    std::vector<X11Monitor> result;
    Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection_, xcb_randr_get_monitors(connection_, root_, 1), nullptr));
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            connection_, xcb_randr_get_screen_resources_current(connection_, root_), nullptr));
    const uint32_t edidAtom = atom("EDID");

    if (!reply) {
        // No RandR 1.5: the whole screen is one display.
        X11Monitor m;
        m.displayID = root_;
        m.outputName = "screen";
        m.width = screenWidth();
        m.height = screenHeight();
        m.primary = true;
        result.push_back(m);
    } else {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.value); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            xcb_randr_monitor_info_t* info = it.data;
            X11Monitor m;
            m.rootX = info->x;
            m.rootY = info->y;
            m.width = info->width;
            m.height = info->height;
            m.primary = info->primary;
            int outputCount = xcb_randr_monitor_info_outputs_length(info);
            xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
            m.displayID = outputCount > 0 ? outputs[0] : info->name;
            DisplayDescription& d = m.description;
            if (outputCount > 0) {
                Reply<xcb_randr_get_output_info_reply_t> out(xcb_randr_get_output_info_reply(
                    connection_, xcb_randr_get_output_info(connection_, outputs[0], XCB_CURRENT_TIME),
                    nullptr));
                if (out) {
                    m.outputName.assign(
                        reinterpret_cast<const char*>(xcb_randr_get_output_info_name(out.value)),
                        xcb_randr_get_output_info_name_length(out.value));
                    d.isOnline = out->connection == XCB_RANDR_CONNECTION_CONNECTED;
                    if (out->crtc && resources) {
                        Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                            connection_, xcb_randr_get_crtc_info(connection_, out->crtc, XCB_CURRENT_TIME),
                            nullptr));
                        if (crtc) {
                            xcb_randr_mode_info_t* modes =
                                xcb_randr_get_screen_resources_current_modes(resources.value);
                            int modeCount =
                                xcb_randr_get_screen_resources_current_modes_length(resources.value);
                            for (int i = 0; i < modeCount; ++i) {
                                if (modes[i].id != crtc->mode) continue;
                                DisplayModeDescription mode;
                                mode.refreshRate =
                                    modeRefreshRate(modes[i].dot_clock, modes[i].htotal, modes[i].vtotal,
                                                    modes[i].mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE,
                                                    modes[i].mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN);
                                mode.width = m.width;
                                mode.pixelWidth = m.width;  // X has no point/pixel split: scale 1
                                d.currentMode = mode;
                            }
                        }
                    }
                }
                Reply<xcb_randr_get_output_property_reply_t> edid(xcb_randr_get_output_property_reply(
                    connection_,
                    xcb_randr_get_output_property(connection_, outputs[0], edidAtom, XCB_ATOM_ANY, 0, 256, 0,
                                                  0),
                    nullptr));
                if (edid && edid->format == 8) {
                    const uint8_t* bytes = xcb_randr_get_output_property_data(edid.value);
                    size_t size = size_t(xcb_randr_get_output_property_data_length(edid.value));
                    d.productName = edidMonitorName(bytes, size);
                    d.vendorNumber = edidVendorNumber(bytes, size);
                }
            }
            if (!m.outputName.empty()) d.connectorName = m.outputName;
            d.isBuiltin = startsWith(m.outputName, "eDP") || startsWith(m.outputName, "LVDS") ||
                          startsWith(m.outputName, "DSI");
            result.push_back(m);
        }
    }
    std::stable_partition(result.begin(), result.end(), [](const X11Monitor& m) { return m.primary; });
    if (!result.empty() && !result.front().primary) {
        // Without a primary monitor, the one at the root origin (else the first) is the main display.
        auto atOrigin =
            std::find_if(result.begin(), result.end(), [](auto& m) { return m.rootX == 0 && m.rootY == 0; });
        if (atOrigin != result.end()) std::rotate(result.begin(), atOrigin, atOrigin + 1);
    }
    const int originX = result.empty() ? 0 : result.front().rootX;
    const int originY = result.empty() ? 0 : result.front().rootY;
    for (size_t i = 0; i < result.size(); ++i) {
        X11Monitor& m = result[i];
        DisplayDescription& d = m.description;
        d.displayID = m.displayID;
        d.bounds = Rect(m.rootX - originX, m.rootY - originY, m.width, m.height);
        d.pixelsWide = m.width;
        d.pixelsHigh = m.height;
        d.isMain = i == 0;
        if (!d.currentMode) d.currentMode = DisplayModeDescription{0, double(m.width), double(m.width)};
    }
    return result;
}

std::pair<int, int> X11Desktop::globalOrigin() {
    auto list = monitors();
    if (list.empty()) return {0, 0};
    return {list.front().rootX, list.front().rootY};
}

std::optional<Rect> X11Desktop::windowRootRect(uint32_t window) {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!g) return std::nullopt;
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!t) return std::nullopt;
    return Rect(t->dst_x, t->dst_y, g->width, g->height);
}

std::vector<X11WindowEntry> X11Desktop::windows(bool onScreenOnly) {
    const uint32_t wmState = atom("WM_STATE");
    const uint32_t netClientList = atom("_NET_CLIENT_LIST_STACKING");
    const uint32_t netWmName = atom("_NET_WM_NAME");
    const uint32_t utf8 = atom("UTF8_STRING");
    const uint32_t netWmPid = atom("_NET_WM_PID");
    const uint32_t netWmType = atom("_NET_WM_WINDOW_TYPE");

    auto property = [&](uint32_t window, uint32_t prop, uint32_t type) -> std::string {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, prop, type, 0, 4096), nullptr));
        if (!r || r->type == XCB_NONE) return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(r.value)),
                           size_t(xcb_get_property_value_length(r.value)) * (r->format / 8));
    };
    auto hasProperty = [&](uint32_t window, uint32_t prop) {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, prop, XCB_ATOM_ANY, 0, 1), nullptr));
        return r && r->type != XCB_NONE;
    };

    // Bottom-to-top client list: from the window manager, else the root's children and their clients.
    std::vector<uint32_t> clients;
    std::string stacking = property(root_, netClientList, XCB_ATOM_WINDOW);
    if (!stacking.empty()) {
        clients.resize(stacking.size() / 4);
        std::memcpy(clients.data(), stacking.data(), clients.size() * 4);
    } else {
        std::function<std::optional<uint32_t>(uint32_t, int)> findClient =
            [&](uint32_t w, int depth) -> std::optional<uint32_t> {
            if (hasProperty(w, wmState)) return w;
            if (depth > 2) return std::nullopt;
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr));
            if (!tree) return std::nullopt;
            xcb_window_t* children = xcb_query_tree_children(tree.value);
            for (int i = xcb_query_tree_children_length(tree.value) - 1; i >= 0; --i)
                if (auto c = findClient(children[i], depth + 1)) return c;
            return std::nullopt;
        };
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (tree) {
            xcb_window_t* children = xcb_query_tree_children(tree.value);
            for (int i = 0; i < xcb_query_tree_children_length(tree.value); ++i) {
                if (auto c = findClient(children[i], 0)) {
                    clients.push_back(*c);
                    continue;
                }
                // Without a window manager a top-level window is its own client; override-redirect
                // windows (menus, tooltips) and input-only windows are not clients.
                Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
                    connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
                if (a && !a->override_redirect && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    clients.push_back(children[i]);
            }
        }
    }

    auto [originX, originY] = globalOrigin();
    std::vector<X11WindowEntry> result;
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {  // front to back
        const uint32_t window = *it;
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        if (!attributes) continue;  // gone meanwhile
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (onScreenOnly && !viewable) continue;
        auto rect = windowRootRect(window);
        if (!rect) continue;

        X11WindowEntry entry;
        entry.windowNumber = window;
        entry.isOnscreen = viewable;
        entry.bounds = std::map<std::string, double>{{"X", rect->origin.x - originX},
                                                     {"Y", rect->origin.y - originY},
                                                     {"Width", rect->size.width},
                                                     {"Height", rect->size.height}};
        std::string title = property(window, netWmName, utf8);
        if (title.empty()) title = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        if (!title.empty()) entry.name = title;
        std::string wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!wmClass.empty()) {
            size_t split = wmClass.find('\0');
            std::string klass = split == std::string::npos ? wmClass : wmClass.substr(split + 1);
            while (!klass.empty() && klass.back() == '\0') klass.pop_back();
            if (!klass.empty()) entry.ownerBundleIdentifier = klass;
        }
        std::string pid = property(window, netWmPid, XCB_ATOM_CARDINAL);
        if (pid.size() >= 4) {
            uint32_t value;
            std::memcpy(&value, pid.data(), 4);
            entry.pid = value;
        }
        if (entry.pid) entry.ownerName = processName(*entry.pid);
        if (!entry.ownerName && entry.ownerBundleIdentifier) entry.ownerName = entry.ownerBundleIdentifier;
        std::string type = property(window, netWmType, XCB_ATOM_ATOM);
        std::string typeName;
        if (type.size() >= 4) {
            uint32_t typeAtom;
            std::memcpy(&typeAtom, type.data(), 4);
            Reply<xcb_get_atom_name_reply_t> n(
                xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, typeAtom), nullptr));
            if (n)
                typeName.assign(xcb_get_atom_name_name(n.value),
                                size_t(xcb_get_atom_name_name_length(n.value)));
        }
        entry.layer = layerForWindowType(typeName);
        entry.role = windowRoleForType(typeName);
        result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace doziv
