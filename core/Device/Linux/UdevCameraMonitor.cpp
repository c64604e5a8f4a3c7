#include "Device/Linux/UdevCameraMonitor.h"

#include "Utilities/Log.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace doziv {

UdevCameraMonitor::UdevCameraMonitor(Handler handler) : handler_(std::move(handler)) {}

UdevCameraMonitor::~UdevCameraMonitor() {
    stop();
}

UdevCameraMonitor::Action UdevCameraMonitor::actionFromRawValue(std::string_view action) {
    if (action == "add") return Action::add;
    if (action == "remove") return Action::remove;
    if (action == "change") return Action::change;
    return Action::other;
}

bool UdevCameraMonitor::start() {
    if (running_) return true;
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    const bool ready =
        monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0;
    if (ready) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!ready || wakeFd_ < 0) {
        logWarning("UdevCameraMonitor", "⚠️ Camera hot-plug monitoring unavailable");
        if (wakeFd_ >= 0) ::close(wakeFd_);
        wakeFd_ = -1;
        if (monitor_) udev_monitor_unref(monitor_);
        if (udev_) udev_unref(udev_);
        monitor_ = nullptr;
        udev_ = nullptr;
        return false;
    }
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void UdevCameraMonitor::stop() {
    if (!running_.exchange(false)) return;
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    if (thread_.joinable()) {
        // A handler that stops its own monitor cannot join itself; the loop ends after it returns.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    if (!thread_.joinable()) {
        ::close(wakeFd_);
        wakeFd_ = -1;
        udev_monitor_unref(monitor_);
        udev_unref(udev_);
        monitor_ = nullptr;
        udev_ = nullptr;
    }
}

void UdevCameraMonitor::run() {
    const int monitorFd = udev_monitor_get_fd(monitor_);
    const int wakeFd = wakeFd_;
    udev_monitor* monitor = monitor_;
    while (running_) {
        pollfd fds[2] = {{monitorFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (!running_ || (fds[1].revents & POLLIN)) break;
        if (!(fds[0].revents & POLLIN)) continue;
        udev_device* device = udev_monitor_receive_device(monitor);
        if (!device) continue;
        Change change;
        if (const char* action = udev_device_get_action(device)) change.action = actionFromRawValue(action);
        if (const char* node = udev_device_get_devnode(device)) change.devnode = node;
        if (const char* name = udev_device_get_sysname(device)) change.sysname = name;
        udev_device_unref(device);
        if (handler_ && running_) handler_(change);
    }
}

}  // namespace doziv
