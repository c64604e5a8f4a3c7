#include "Device/Linux/V4L2DeviceList.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace doziv::V4L2DeviceList {

namespace {
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// The highest rate of each frame-interval entry of one size (a range gives its maximum).
std::vector<double> maxRates(int fd, uint32_t pixelFormat, uint32_t width, uint32_t height) {
    std::vector<double> rates;
    v4l2_frmivalenum interval{};
    interval.pixel_format = pixelFormat;
    interval.width = width;
    interval.height = height;
    for (interval.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        const v4l2_fract& f =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        if (f.numerator > 0) rates.push_back(double(f.denominator) / f.numerator);
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    return rates;
}
}  // namespace

std::optional<CaptureDeviceDescription> describe(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    v4l2_capability caps{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) {
        close(fd);
        return std::nullopt;
    }
    uint32_t device = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(device & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) {
        close(fd);
        return std::nullopt;
    }
    CaptureDeviceDescription d;
    std::string card(reinterpret_cast<const char*>(caps.card));
    std::string bus(reinterpret_cast<const char*>(caps.bus_info));
    std::string driver(reinterpret_cast<const char*>(caps.driver));
    d.uniqueID = bus + ":" + card;
    d.localizedName = card;
    // The driver and bus stand in for the model: "uvcvideo usb-…" classifies as a USB camera.
    d.modelID = driver + " " + bus;
    d.manufacturer = driver;
    d.position = CameraPosition::unspecified;
    d.isConnected = true;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) {
                CameraFormatDescription f{
                    int(size.stepwise.max_width), int(size.stepwise.max_height),
                    maxRates(fd, format.pixelformat, size.stepwise.max_width, size.stepwise.max_height)};
                d.formats.push_back(f);
                break;
            }
            d.formats.push_back(
                {int(size.discrete.width), int(size.discrete.height),
                 maxRates(fd, format.pixelformat, size.discrete.width, size.discrete.height)});
        }
    }
    close(fd);
    return d;
}

std::vector<std::string> nodes() {
    std::vector<std::string> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0) nodes.push_back(entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return nodes;
}

std::vector<CaptureDeviceDescription> list() {
    std::vector<CaptureDeviceDescription> result;
    for (const auto& node : nodes())
        if (auto d = describe(node)) result.push_back(std::move(*d));
    return result;
}

}  // namespace doziv::V4L2DeviceList
