#pragma once
// What the device enumerator asks of the platform. The Linux implementation reads V4L2, PulseAudio,
// RandR and the X window list; tests substitute their own.
#include "Device/DeviceTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// What a window is for, as its client tells the window manager (_NET_WM_WINDOW_TYPE on X11).
enum class WindowRole {
    normal,        // applications' windows and dialogs; also windows that name no type
    desktop,       // the desktop background and its icons
    dock,          // panels, docks and task bars
    notification,  // notification bubbles
    other,         // menus, tooltips, splash screens, toolbars
};

// One window as the window server lists it; optional fields mirror what a client may leave out.
struct WindowListEntry {
    std::optional<uint32_t> windowNumber;
    std::optional<std::string> ownerName;
    std::optional<std::map<std::string, double>> bounds;  // "X", "Y", "Width", "Height", global points
    std::optional<int32_t> layer;
    std::optional<std::string> name;
    std::optional<bool> isOnscreen;
    std::optional<std::string> ownerBundleIdentifier;  // WM_CLASS class on X11
    std::optional<uint32_t> pid;                       // _NET_WM_PID
    WindowRole role = WindowRole::normal;
};

struct DevicePermissions {
    bool camera = false;
    bool microphone = false;
    bool screen = false;
};

// A hot-plugged camera or microphone. `mediaKind` is "camera", "microphone" or "unknown".
struct HotplugNotification {
    bool connected = true;
    std::string mediaKind;
    std::string uniqueID;
    std::string localizedName;
};

class DevicePlatform {
public:
    virtual ~DevicePlatform() = default;
    virtual DevicePermissions checkPermissions() = 0;
    virtual std::vector<CaptureDeviceDescription> cameras() = 0;
    virtual std::optional<CaptureDeviceDescription> defaultCamera() = 0;
    virtual std::vector<CaptureDeviceDescription> microphones() = 0;
    virtual std::optional<CaptureDeviceDescription> defaultMicrophone() = 0;
    // Active displays in server order (main first). Throws DeviceEnumeratorError when unreadable.
    virtual std::vector<DisplayDescription> displays() = 0;
    // Client windows front to back; an empty list when the window server gives none.
    virtual std::vector<WindowListEntry> windows(bool onScreenOnly) = 0;
    // Starts delivering hot-plug notifications (on the platform's thread) to `handler`.
    virtual void startHotplugMonitoring(std::function<void(const HotplugNotification&)> handler) = 0;
};

}  // namespace doziv
