#include "Camera/Linux/V4L2Device.h"

#include "Utilities/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace doziv {

namespace {

int xioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

std::string text(const __u8* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes),
                       strnlen(reinterpret_cast<const char*>(bytes), size));
}

uint8_t clampByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// YUYV (BT.601 limited range, as UVC cameras send it) to BGRA. Rows may be padded (bytesPerLine).
bool convertYUYV(const uint8_t* source, size_t bytes, size_t bytesPerLine, VideoFrame& frame) {
    const int w = frame.width(), h = frame.height();
    bytesPerLine = std::max(bytesPerLine, static_cast<size_t>(w) * 2);
    if (h <= 0 || bytes < bytesPerLine * (h - 1) + static_cast<size_t>(w) * 2) return false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = source + static_cast<size_t>(y) * bytesPerLine;
        uint8_t* out = frame.data() + static_cast<size_t>(y) * frame.stride();
        for (int x = 0; x + 1 < w; x += 2) {
            int u = in[x * 2 + 1] - 128, v = in[x * 2 + 3] - 128;
            for (int k = 0; k < 2; ++k) {
                int c = (in[x * 2 + k * 2] - 16) * 298;
                uint8_t* px = out + (x + k) * 4;
                px[0] = clampByte((c + 516 * u + 128) >> 8);
                px[1] = clampByte((c - 100 * u - 208 * v + 128) >> 8);
                px[2] = clampByte((c + 409 * v + 128) >> 8);
                px[3] = 255;
            }
        }
    }
    return true;
}

}  // namespace

struct V4L2Device::Decoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    Decoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec) throw Error("MJPEG decoder unavailable");
        context = avcodec_alloc_context3(codec);
        if (!context || avcodec_open2(context, codec, nullptr) < 0)
            throw Error("Cannot open the MJPEG decoder");
        frame = av_frame_alloc();
        packet = av_packet_alloc();
    }
    ~Decoder() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
    bool decode(const uint8_t* data, size_t size, VideoFrame& out) {
        packet->data = const_cast<uint8_t*>(data);
        packet->size = static_cast<int>(size);
        if (avcodec_send_packet(context, packet) < 0) return false;
        if (avcodec_receive_frame(context, frame) < 0) return false;
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), out.width(), out.height(),
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        // JPEG is full-range BT.601.
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
        uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
        int strides[4] = {out.stride(), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        av_frame_unref(frame);
        return true;
    }
};

V4L2Device::V4L2Device(std::string path) : path_(std::move(path)) {
    struct stat info {};
    if (lstat(path_.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        throw Error("Not a video device: " + path_);
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) throw Error("Cannot open " + path_ + ": " + std::strerror(errno));
    v4l2_capability cap{};
    if (xioctl(fd_, VIDIOC_QUERYCAP, &cap) < 0) {
        ::close(fd_);
        throw Error("VIDIOC_QUERYCAP failed on " + path_);
    }
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    capabilities_ = {text(cap.driver, sizeof cap.driver), text(cap.card, sizeof cap.card),
                     text(cap.bus_info, sizeof cap.bus_info), (caps & V4L2_CAP_VIDEO_CAPTURE) != 0,
                     (caps & V4L2_CAP_STREAMING) != 0};
}

V4L2Device::~V4L2Device() {
    stopStreaming();
    if (fd_ >= 0) ::close(fd_);
}

// The device enumerator's id, so a camera picked from its list is the one opened here.
std::string V4L2Device::uniqueID() const {
    return capabilities_.busInfo + ":" + capabilities_.card;
}

std::vector<CameraDeviceFormat> V4L2Device::formats() const {
    std::vector<CameraDeviceFormat> result;
    for (uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_ENUM_FMT, &description) < 0) break;
        if (description.pixelformat != V4L2_PIX_FMT_MJPEG && description.pixelformat != V4L2_PIX_FMT_YUYV)
            continue;
        for (uint32_t sizeIndex = 0;; ++sizeIndex) {
            v4l2_frmsizeenum size{};
            size.index = sizeIndex;
            size.pixel_format = description.pixelformat;
            if (xioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) < 0 || size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            CameraDeviceFormat format;
            format.width = static_cast<int>(size.discrete.width);
            format.height = static_cast<int>(size.discrete.height);
            format.pixelFormat = description.pixelformat;
            for (uint32_t intervalIndex = 0;; ++intervalIndex) {
                v4l2_frmivalenum interval{};
                interval.index = intervalIndex;
                interval.pixel_format = description.pixelformat;
                interval.width = size.discrete.width;
                interval.height = size.discrete.height;
                if (xioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0) break;
                if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE && interval.discrete.numerator > 0) {
                    // A discrete interval is a range of one rate.
                    double rate =
                        static_cast<double>(interval.discrete.denominator) / interval.discrete.numerator;
                    MediaTime duration(interval.discrete.numerator,
                                       static_cast<int32_t>(interval.discrete.denominator));
                    format.videoSupportedFrameRateRanges.push_back({rate, rate, duration, duration});
                } else if (interval.stepwise.min.numerator > 0 && interval.stepwise.max.numerator > 0) {
                    const auto& shortest = interval.stepwise.min;
                    const auto& longest = interval.stepwise.max;
                    format.videoSupportedFrameRateRanges.push_back(
                        {static_cast<double>(longest.denominator) / longest.numerator,
                         static_cast<double>(shortest.denominator) / shortest.numerator,
                         MediaTime(shortest.numerator, static_cast<int32_t>(shortest.denominator)),
                         MediaTime(longest.numerator, static_cast<int32_t>(longest.denominator))});
                    break;
                }
            }
            result.push_back(std::move(format));
        }
    }
    return result;
}

CameraDeviceInfo V4L2Device::info() const {
    CameraDeviceInfo info;
    info.uniqueID = uniqueID();
    info.localizedName = capabilities_.card;
    info.modelID = capabilities_.driver;
    info.hasVideo = capabilities_.isVideoCapture;
    info.isConnected = true;
    info.supportsCameraEffects = false;  // no system camera effects on Linux
    info.formats = formats();
    return info;
}

void V4L2Device::setFormat(const CameraDeviceFormat& format, MediaTime frameDuration) {
    if (streaming_) throw Error("Cannot change the format while streaming");
    v4l2_format wire{};
    wire.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    wire.fmt.pix.width = static_cast<uint32_t>(format.width);
    wire.fmt.pix.height = static_cast<uint32_t>(format.height);
    wire.fmt.pix.pixelformat = format.pixelFormat;
    wire.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd_, VIDIOC_S_FMT, &wire) < 0)
        throw Error(std::string("VIDIOC_S_FMT failed: ") + std::strerror(errno));
    width_ = static_cast<int>(wire.fmt.pix.width);
    height_ = static_cast<int>(wire.fmt.pix.height);
    pixelFormat_ = wire.fmt.pix.pixelformat;
    bytesPerLine_ = wire.fmt.pix.bytesperline;
    if (frameDuration.isNumeric() && frameDuration.value > 0) {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe.numerator = static_cast<uint32_t>(frameDuration.value);
        parm.parm.capture.timeperframe.denominator = static_cast<uint32_t>(frameDuration.timescale);
        xioctl(fd_, VIDIOC_S_PARM, &parm);  // drivers round to what they support; not fatal
    }
    pool_ = FramePool::make(PixelFormat::BGRA, width_, height_);
    if (pixelFormat_ == V4L2_PIX_FMT_MJPEG && !decoder_) decoder_ = std::make_unique<Decoder>();
}

void V4L2Device::startStreaming(std::function<void(std::shared_ptr<VideoFrame>)> frame,
                                std::function<void(const CameraRuntimeError&)> error) {
    if (streaming_) return;
    if (!pool_) throw Error("No format set on " + path_);
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &request) < 0) throw Error("VIDIOC_REQBUFS failed on " + path_);
    // A failed start gives the buffers back, or the next attempt finds the device busy.
    auto fail = [this](const std::string& what) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
        releaseBuffers();
        throw Error(what + " failed on " + path_);
    };
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) fail("VIDIOC_QUERYBUF");
        void* mapped = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (mapped == MAP_FAILED) fail("mmap");
        buffers_.emplace_back(mapped, buffer.length);
        if (xioctl(fd_, VIDIOC_QBUF, &buffer) < 0) fail("VIDIOC_QBUF");
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) fail("VIDIOC_STREAMON");
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) fail("pipe");
    onFrame_ = std::move(frame);
    onError_ = std::move(error);
    streaming_ = true;
    thread_ = std::thread([this] { captureLoop(); });
}

void V4L2Device::stopStreaming() {
    if (!streaming_.exchange(false)) return;
    char byte = 1;
    (void)!::write(wakePipe_[1], &byte, 1);
    if (thread_.joinable()) {
        // Stopped from a frame or error callback: the loop ends once the callback returns and touches
        // no buffer after it.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(fd_, VIDIOC_STREAMOFF, &type);
    releaseBuffers();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    wakePipe_[0] = wakePipe_[1] = -1;
}

void V4L2Device::captureLoop() {
    while (streaming_) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0 && errno != EINTR) break;
        if (!streaming_ || (fds[1].revents & POLLIN)) break;
        if (fds[0].revents & (POLLERR | POLLHUP)) {
            if (onError_) onError_({CameraDeviceLayer::deviceNotConnectedErrorCode, "Camera disconnected"});
            return;
        }
        if (!(fds[0].revents & POLLIN)) continue;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
            if (errno == EAGAIN) continue;
            if (onError_) {
                int code = errno == ENODEV ? CameraDeviceLayer::deviceNotConnectedErrorCode : -errno;
                onError_({code, std::string("VIDIOC_DQBUF failed: ") + std::strerror(errno)});
            }
            return;
        }
        auto frame = pool_->acquire();
        const auto* data = static_cast<const uint8_t*>(buffers_[buffer.index].first);
        bool ok = true;
        if (pixelFormat_ == V4L2_PIX_FMT_MJPEG) {
            ok = decoder_ && decoder_->decode(data, buffer.bytesused, *frame);
        } else {
            ok = convertYUYV(data, buffer.bytesused, bytesPerLine_, *frame);
        }
        frame->pts = MediaTime(
            static_cast<int64_t>(buffer.timestamp.tv_sec) * 1'000'000'000 + buffer.timestamp.tv_usec * 1000,
            1'000'000'000);
        xioctl(fd_, VIDIOC_QBUF, &buffer);
        if (ok && onFrame_) onFrame_(std::move(frame));
    }
}

void V4L2Device::releaseBuffers() {
    for (auto& [address, length] : buffers_) munmap(address, length);
    buffers_.clear();
    v4l2_requestbuffers release{};
    release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    release.memory = V4L2_MEMORY_MMAP;
    xioctl(fd_, VIDIOC_REQBUFS, &release);
}

std::vector<std::string> V4L2Device::captureNodes() {
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        auto name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0) nodes.push_back(entry.path().string());
    }
    // Node order, as the device enumerator lists them (video2 before video10).
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return nodes;
}

}  // namespace doziv
