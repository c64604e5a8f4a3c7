#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

struct udev;
struct udev_monitor;

namespace doziv {

// Watches the kernel's video4linux devices through libudev and reports nodes that appear or go away.
// Changes arrive on the monitor's own thread.
class UdevCameraMonitor {
public:
    enum class Action { add, remove, change, other };
    struct Change {
        Action action = Action::other;
        std::string devnode;  // "/dev/video0"; empty for devices without a node
        std::string sysname;  // "video0"
    };
    using Handler = std::function<void(const Change&)>;

    explicit UdevCameraMonitor(Handler handler);
    ~UdevCameraMonitor();
    UdevCameraMonitor(const UdevCameraMonitor&) = delete;
    UdevCameraMonitor& operator=(const UdevCameraMonitor&) = delete;

    // False (logged) when udev cannot be watched here; hot-plug is then simply not reported.
    bool start();
    void stop();
    bool isRunning() const { return running_; }

    static Action actionFromRawValue(std::string_view action);

private:
    void run();
    Handler handler_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace doziv
