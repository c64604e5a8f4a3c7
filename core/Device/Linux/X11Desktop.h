#pragma once
// What the X server knows of displays (RandR monitors) and client windows (ICCCM/EWMH), in the
// library's coordinate conventions: points (= X pixels, scale 1), global coordinates whose origin is
// the top-left corner of the main (primary) monitor.
//
// A display's id is the XID of its monitor's first RandR output, in decimal: stable while the server
// runs and unique per connector. A monitor without outputs is named by its name atom instead.
#include "Device/DevicePlatform.h"
#include "Utilities/Error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace doziv {

class X11Error : public Error {
public:
    explicit X11Error(const std::string& description) : Error(description) {}
};

// One RandR monitor in root-window pixels plus the record description built from it.
struct X11Monitor {
    uint32_t displayID = 0;
    std::string outputName;
    int rootX = 0, rootY = 0, width = 0, height = 0;  // root pixels
    bool primary = false;
    DisplayDescription description;  // global coordinates
};

using X11WindowEntry = WindowListEntry;

// A connection of its own (thread-confined: use one X11Desktop per thread).
class X11Desktop {
public:
    // Connects to `displayName` (nullptr: $DISPLAY). Throws X11Error, saying why, when there is no
    // server to talk to.
    explicit X11Desktop(const char* displayName = nullptr);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    uint32_t root() const { return root_; }
    int screenWidth() const;
    int screenHeight() const;

    // Active monitors, primary first when the server names one (else server order).
    std::vector<X11Monitor> monitors();
    // Client windows front to back. With onScreenOnly, only viewable ones.
    std::vector<X11WindowEntry> windows(bool onScreenOnly);
    // A client window's frame in root pixels; nullopt when the window is gone.
    std::optional<Rect> windowRootRect(uint32_t window);
    // The origin of global coordinates in root pixels (top-left of the primary monitor).
    std::pair<int, int> globalOrigin();

    uint32_t atom(const char* name);

private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::map<std::string, uint32_t> atoms_;
};

// The monitor product name of an EDID block (descriptor 0xFC), trimmed; nullopt when it has none.
std::optional<std::string> edidMonitorName(const uint8_t* edid, size_t size);
// The EDID manufacturer id (bytes 8-9, big-endian), 0 when too short.
uint32_t edidVendorNumber(const uint8_t* edid, size_t size);
// Refresh rate of a mode from its dot clock and totals; 0 when the totals are 0.
double modeRefreshRate(uint32_t dotClock, uint16_t htotal, uint16_t vtotal, bool interlaced, bool doubleScan);
// Why a connection failed, for people: no display named (DISPLAY unset), a malformed name, or a display
// that refused or did not answer. `displayName` wins over `environmentDisplay` ($DISPLAY).
std::string connectionFailureText(const char* displayName, const char* environmentDisplay, int xcbError);
// The role of a window from its _NET_WM_WINDOW_TYPE atom name; no type is a normal window.
WindowRole windowRoleForType(const std::string& windowTypeAtomName);
// Stand-in of the window layer from _NET_WM_WINDOW_TYPE: 0 for normal windows and dialogs.
int32_t layerForWindowType(const std::string& windowTypeAtomName);

}  // namespace doziv
