#include "Device/Linux/LinuxDevicePlatform.h"

#include "Device/DeviceEnumerator.h"
#include "Device/Linux/PulseDeviceList.h"
#include "Device/Linux/V4L2DeviceList.h"
#include "Device/Linux/X11Desktop.h"
#include "Utilities/Log.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>

namespace doziv {

LinuxDevicePlatform::LinuxDevicePlatform() {
    DisplayDevice::setBuiltinQuery([](uint32_t displayID) {
        try {
            X11Desktop desktop;
            for (const auto& m : desktop.monitors())
                if (m.displayID == displayID) return m.description.isBuiltin;
        } catch (const X11Error&) {
        }
        return false;
    });
}

LinuxDevicePlatform::~LinuxDevicePlatform() {
    if (stopPipe_[1] >= 0) {
        char c = 0;
        (void)!write(stopPipe_[1], &c, 1);
    }
    if (udevThread_.joinable()) udevThread_.join();
    for (int fd : stopPipe_)
        if (fd >= 0) close(fd);
}

DevicePermissions LinuxDevicePlatform::checkPermissions() {
    DevicePermissions p;
    // Cameras: every video node must be openable; none present is no refusal.
    p.camera = true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        if (entry.path().filename().string().rfind("video", 0) == 0 && access(entry.path().c_str(), R_OK | W_OK) != 0)
            p.camera = false;
    p.microphone = true;  // PulseAudio has no per-application gate
    try {
        X11Desktop desktop;
        p.screen = true;
    } catch (const X11Error&) {
        p.screen = false;
    }
    return p;
}

std::vector<CaptureDeviceDescription> LinuxDevicePlatform::cameras() { return V4L2DeviceList::list(); }

std::optional<CaptureDeviceDescription> LinuxDevicePlatform::defaultCamera() {
    auto list = cameras();  // the first capture node is the system default
    if (list.empty()) return std::nullopt;
    return list.front();
}

std::vector<CaptureDeviceDescription> LinuxDevicePlatform::microphones() { return PulseDeviceList::list().sources; }

std::optional<CaptureDeviceDescription> LinuxDevicePlatform::defaultMicrophone() {
    auto result = PulseDeviceList::list();
    if (!result.defaultSourceName) return std::nullopt;
    for (auto& source : result.sources)
        if (source.uniqueID == *result.defaultSourceName) return source;
    return std::nullopt;
}

std::vector<DisplayDescription> LinuxDevicePlatform::displays() {
    try {
        X11Desktop desktop;
        std::vector<DisplayDescription> list;
        for (auto& m : desktop.monitors()) list.push_back(m.description);
        return list;
    } catch (const X11Error&) {
        throw DeviceEnumeratorError::displayListFailed(1001);  // kCGErrorFailure's value
    }
}

std::vector<WindowListEntry> LinuxDevicePlatform::windows(bool onScreenOnly) {
    try {
        X11Desktop desktop;
        return desktop.windows(onScreenOnly);
    } catch (const X11Error&) {
        return {};
    }
}

void LinuxDevicePlatform::startHotplugMonitoring(std::function<void(const HotplugNotification&)> handler) {
    if (udevThread_.joinable() || pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    udevThread_ = std::thread([handler = std::move(handler), stopFd = stopPipe_[0]] {
        udev* context = udev_new();
        if (!context) return;
        udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
        if (!monitor) {
            udev_unref(context);
            return;
        }
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "sound", nullptr);
        udev_monitor_enable_receiving(monitor);
        pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopFd, POLLIN, 0}};
        while (poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN)) {
            if (!(fds[0].revents & POLLIN)) continue;
            udev_device* device = udev_monitor_receive_device(monitor);
            if (!device) continue;
            std::string action = udev_device_get_action(device) ? udev_device_get_action(device) : "";
            std::string subsystem = udev_device_get_subsystem(device) ? udev_device_get_subsystem(device) : "";
            const char* node = udev_device_get_devnode(device);
            if ((action == "add" || action == "remove") && node) {
                HotplugNotification n;
                n.connected = action == "add";
                n.mediaKind = subsystem == "video4linux" ? "camera" : subsystem == "sound" ? "microphone" : "unknown";
                const char* name = udev_device_get_property_value(device, "ID_V4L_PRODUCT");
                if (!name) name = udev_device_get_property_value(device, "ID_MODEL");
                n.localizedName = name ? name : node;
                n.uniqueID = node;
                if (n.connected && n.mediaKind == "camera")
                    if (auto d = V4L2DeviceList::describe(node)) {
                        n.uniqueID = d->uniqueID;
                        n.localizedName = d->localizedName;
                    }
                handler(n);
            }
            udev_device_unref(device);
        }
        udev_monitor_unref(monitor);
        udev_unref(context);
    });
}

}  // namespace doziv
