// The device monitor's platform on Linux: cameras and microphones from the device platform's hot-plug
// (udev video4linux, the sound server's sources), displays from RandR change notifications, diffed
// against the previous monitor list.
#include "Device/Linux/LinuxDeviceMonitorPlatform.h"

#include "Device/DisplayReconfiguration.h"
#include "Device/Linux/LinuxDevicePlatform.h"
#include "Device/Linux/X11Desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace doziv {
namespace {

// The monitor's display flags are the screen back end's: one diff serves both.
static_assert(DeviceMonitorPlatform::displayMoved == kDisplayMovedFlag &&
              DeviceMonitorPlatform::displaySetMode == kDisplaySetModeFlag &&
              DeviceMonitorPlatform::displayAdded == kDisplayAddFlag &&
              DeviceMonitorPlatform::displayRemoved == kDisplayRemoveFlag);

class LinuxDeviceMonitorPlatform final : public DeviceMonitorPlatform {
public:
    ~LinuxDeviceMonitorPlatform() override { stopObserving(); }

    void startObserving(DeviceHandler onDevice, DisplayHandler onDisplay) override {
        std::lock_guard guard(lock_);
        if (observing_) return;
        observing_ = true;
        onDevice_ = std::move(onDevice);
        onDisplay_ = std::move(onDisplay);

        udev_ = std::make_unique<LinuxDevicePlatform>();
        udev_->startHotplugMonitoring([this](const HotplugNotification& n) {
            const bool camera = n.mediaKind == "camera";
            if (!camera && n.mediaKind != "microphone") return;
            deliverDevice(n.connected, CaptureDevice{n.uniqueID, n.localizedName, camera, !camera});
        });
        startRandR();
    }

    void stopObserving() override {
        std::unique_lock guard(lock_);
        if (!observing_) return;
        observing_ = false;
        guard.unlock();
        udev_.reset();  // its watchers stop, and finish what they queued, before the handlers go
        if (randrThread_.joinable()) {
            char byte = 1;
            [[maybe_unused]] auto written = write(stopPipe_[1], &byte, 1);
            randrThread_.join();
        }
        for (int& fd : stopPipe_) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        guard.lock();
        onDevice_ = nullptr;
        onDisplay_ = nullptr;
    }

    bool isDevicePresent(const std::string& uniqueID) override {
        LinuxDevicePlatform platform;
        for (const auto& camera : platform.cameras())
            if (camera.uniqueID == uniqueID) return true;
        for (const auto& microphone : platform.microphones())
            if (microphone.uniqueID == uniqueID) return true;
        return false;
    }

private:
    void deliverDevice(bool connected, const CaptureDevice& device) {
        DeviceHandler handler;
        {
            std::lock_guard guard(lock_);
            handler = onDevice_;
        }
        if (handler) handler(connected, device);
    }

    void deliverDisplay(uint32_t id, uint32_t flags) {
        DisplayHandler handler;
        {
            std::lock_guard guard(lock_);
            handler = onDisplay_;
        }
        if (handler) handler(id, flags);
    }

    static std::vector<MonitorSnapshot> placements(X11Desktop& desktop) {
        std::vector<MonitorSnapshot> result;
        for (const auto& monitor : desktop.monitors())
            result.push_back(
                {monitor.displayID, Rect(monitor.rootX, monitor.rootY, monitor.width, monitor.height)});
        return result;
    }

    void startRandR() {
        std::shared_ptr<X11Desktop> desktop;
        try {
            desktop = std::make_shared<X11Desktop>();
        } catch (const Error&) {
            return;  // no X server: no display notices
        }
        if (pipe2(stopPipe_, O_CLOEXEC) != 0) return;
        xcb_randr_select_input(desktop->connection(), desktop->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
        xcb_flush(desktop->connection());
        auto before = placements(*desktop);
        randrThread_ = std::thread([this, desktop, before, stopFd = stopPipe_[0]]() mutable {
            xcb_connection_t* connection = desktop->connection();
            pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {stopFd, POLLIN, 0}};
            while (poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN)) {
                bool changed = false;
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                    changed = true;
                    free(event);
                }
                if (xcb_connection_has_error(connection)) return;
                if (!changed) continue;
                auto after = placements(*desktop);
                for (const auto& [id, flags] : displayReconfigurations(before, after))
                    deliverDisplay(id, flags);
                before = std::move(after);
            }
        });
    }

    std::mutex lock_;
    bool observing_ = false;
    DeviceHandler onDevice_;
    DisplayHandler onDisplay_;
    std::unique_ptr<LinuxDevicePlatform> udev_;
    std::thread randrThread_;
    int stopPipe_[2] = {-1, -1};
};

}  // namespace

std::shared_ptr<DeviceMonitorPlatform> makeLinuxDeviceMonitorPlatform() {
    return std::make_shared<LinuxDeviceMonitorPlatform>();
}

}  // namespace doziv
