#include "Camera/SyntheticCameraLayer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace doziv {

class SyntheticCameraLayer::Stream : public CameraStream {
public:
    Stream(std::weak_ptr<SyntheticCameraLayer> layer, CameraDeviceInfo device, Callbacks callbacks,
           std::shared_ptr<Clock> clock, bool paced)
        : layer_(std::move(layer)),
          device_(std::move(device)),
          callbacks_(std::move(callbacks)),
          clock_(std::move(clock)),
          paced_(paced) {
        if (!device_.formats.empty()) setActiveFormat(0, MediaTime(1, 30));
    }
    ~Stream() override {
        stopRunning();
        if (auto layer = layer_.lock()) layer->streamGone(this);
    }

    void setActiveFormat(int formatIndex, MediaTime frameDuration) override {
        if (formatIndex < 0 || static_cast<size_t>(formatIndex) >= device_.formats.size()) {
            throw Error("Synthetic camera has no format " + std::to_string(formatIndex));
        }
        {
            std::lock_guard guard(mutex_);
            const auto& format = device_.formats[static_cast<size_t>(formatIndex)];
            width_ = format.width;
            height_ = format.height;
            frameDuration_ = frameDuration;
            pool_ = FramePool::make(PixelFormat::BGRA, width_, height_);
        }
        if (auto layer = layer_.lock()) {
            std::lock_guard layerGuard(layer->mutex_);
            layer->activeFormats_[device_.uniqueID] = {formatIndex, frameDuration};
        }
    }

    void startRunning() override {
        if (running_.exchange(true)) return;
        if (!paced_) return;
        pacer_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (running_) {
                auto period = std::chrono::nanoseconds(static_cast<int64_t>(frameDuration_.seconds() * 1e9));
                lock.unlock();
                emit();
                lock.lock();
                wake_.wait_for(lock, period, [this] { return !running_; });
            }
        });
    }

    void stopRunning() override {
        {
            std::lock_guard guard(mutex_);
            if (!running_.exchange(false)) return;
        }
        wake_.notify_all();
        if (pacer_.joinable() && pacer_.get_id() != std::this_thread::get_id()) pacer_.join();
    }

    bool isRunning() const override { return running_; }
    const std::string& uniqueID() const { return device_.uniqueID; }
    const Callbacks& callbacks() const { return callbacks_; }

    // Draws one frame of the moving pattern: vertical colour bars sliding one step per frame.
    bool emit() {
        if (!running_) return false;
        std::shared_ptr<VideoFrame> frame;
        {
            std::lock_guard guard(mutex_);
            frame = pool_->acquire();
            frame->duration = frameDuration_;
        }
        const int w = frame->width(), h = frame->height();
        const int shift = static_cast<int>(frameIndex_ * 8 % static_cast<uint64_t>(std::max(w, 1)));
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->data() + static_cast<size_t>(y) * frame->stride();
            for (int x = 0; x < w; ++x) {
                int bar = ((x + shift) * 8 / std::max(w, 1)) % 8;
                row[x * 4 + 0] = (bar & 1) ? 235 : 16;
                row[x * 4 + 1] = (bar & 2) ? 235 : 16;
                row[x * 4 + 2] = (bar & 4) ? 235 : 16;
                row[x * 4 + 3] = 255;
            }
        }
        ++frameIndex_;
        frame->pts = clock_->hostTime();
        if (callbacks_.frame) callbacks_.frame(std::move(frame));
        return true;
    }

private:
    std::weak_ptr<SyntheticCameraLayer> layer_;
    CameraDeviceInfo device_;
    Callbacks callbacks_;
    std::shared_ptr<Clock> clock_;
    bool paced_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> running_{false};
    std::thread pacer_;
    int width_ = 0, height_ = 0;
    MediaTime frameDuration_;
    std::shared_ptr<FramePool> pool_;
    uint64_t frameIndex_ = 0;
};

std::shared_ptr<SyntheticCameraLayer> SyntheticCameraLayer::make(Options options) {
    return std::shared_ptr<SyntheticCameraLayer>(new SyntheticCameraLayer(std::move(options)));
}

SyntheticCameraLayer::~SyntheticCameraLayer() = default;

CameraDeviceInfo SyntheticCameraLayer::standardDevice(const std::string& uniqueID) {
    CameraDeviceInfo device;
    device.uniqueID = uniqueID;
    device.localizedName = "Synthetic Camera " + uniqueID;
    device.manufacturer = "Doziv";
    device.modelID = "synthetic";
    CameraFrameRateRange range{1, 30, MediaTime(1, 30), MediaTime(1, 1)};
    device.formats = {CameraDeviceFormat{1280, 720, 0x47504A4D, {range}, false, std::nullopt, false},
                      CameraDeviceFormat{1920, 1080, 0x47504A4D, {range}, false, std::nullopt, false}};
    return device;
}

void SyntheticCameraLayer::addDevice(CameraDeviceInfo device) {
    std::string id = device.uniqueID;
    {
        std::lock_guard guard(mutex_);
        devices_.push_back(std::move(device));
    }
    observers_.notify({Event::Kind::connected, id, true});
}

void SyntheticCameraLayer::unplug(const std::string& uniqueID) {
    std::vector<Stream*> affected;
    {
        std::lock_guard guard(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(),
                               [&](const auto& d) { return d.uniqueID == uniqueID; });
        if (it == devices_.end()) return;
        it->isConnected = false;
        unplugged_[uniqueID] = *it;
        devices_.erase(it);
        for (auto* stream : streams_)
            if (stream->uniqueID() == uniqueID) affected.push_back(stream);
    }
    for (auto* stream : affected) stream->stopRunning();
    observers_.notify({Event::Kind::disconnected, uniqueID, true});
}

void SyntheticCameraLayer::plug(const std::string& uniqueID) {
    {
        std::lock_guard guard(mutex_);
        auto it = unplugged_.find(uniqueID);
        if (it == unplugged_.end()) return;
        it->second.isConnected = true;
        devices_.push_back(it->second);
        unplugged_.erase(it);
    }
    observers_.notify({Event::Kind::connected, uniqueID, true});
}

void SyntheticCameraLayer::setOpenFails(const std::string& uniqueID, bool fails) {
    std::lock_guard guard(mutex_);
    if (fails)
        failingOpens_.insert(uniqueID);
    else
        failingOpens_.erase(uniqueID);
}

void SyntheticCameraLayer::injectRuntimeError(const std::string& uniqueID, int code,
                                              const std::string& description) {
    std::vector<CameraStream::Callbacks> targets;
    {
        std::lock_guard guard(mutex_);
        for (auto* stream : streams_)
            if (stream->uniqueID() == uniqueID) targets.push_back(stream->callbacks());
    }
    for (auto& callbacks : targets)
        if (callbacks.runtimeError) callbacks.runtimeError({code, description});
}

int SyntheticCameraLayer::emitFrames(const std::string& uniqueID, int count) {
    int made = 0;
    for (int i = 0; i < count; ++i) {
        std::vector<Stream*> targets;
        std::unique_lock guard(mutex_);
        for (auto* stream : streams_)
            if (stream->uniqueID() == uniqueID) targets.push_back(stream);
        // Streams unregister under this lock, so they stay alive while it is held.
        for (auto* stream : targets) made += stream->emit() ? 1 : 0;
    }
    return made;
}

int SyntheticCameraLayer::openCount(const std::string& uniqueID) const {
    std::lock_guard guard(mutex_);
    auto it = openCounts_.find(uniqueID);
    return it == openCounts_.end() ? 0 : it->second;
}

std::optional<std::pair<int, MediaTime>> SyntheticCameraLayer::activeFormat(
    const std::string& uniqueID) const {
    std::lock_guard guard(mutex_);
    auto it = activeFormats_.find(uniqueID);
    if (it == activeFormats_.end()) return std::nullopt;
    return it->second;
}

std::vector<CameraDeviceInfo> SyntheticCameraLayer::devices() {
    std::lock_guard guard(mutex_);
    return devices_;
}

std::unique_ptr<CameraStream> SyntheticCameraLayer::open(const std::string& uniqueID,
                                                         CameraStream::Callbacks callbacks) {
    CameraDeviceInfo device;
    {
        std::lock_guard guard(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(),
                               [&](const auto& d) { return d.uniqueID == uniqueID; });
        if (it == devices_.end() || failingOpens_.count(uniqueID)) {
            throw Error("Cannot open synthetic camera " + uniqueID);
        }
        device = *it;
        ++openCounts_[uniqueID];
    }
    auto stream = std::make_unique<Stream>(weak_from_this(), device, std::move(callbacks), options_.clock,
                                           options_.pacedDelivery);
    std::lock_guard guard(mutex_);
    streams_.push_back(stream.get());
    return stream;
}

uint64_t SyntheticCameraLayer::addObserver(EventHandler handler) {
    return observers_.add(std::move(handler));
}

void SyntheticCameraLayer::removeObserver(uint64_t token) {
    observers_.remove(token);
}

void SyntheticCameraLayer::streamGone(Stream* stream) {
    std::lock_guard guard(mutex_);
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

}  // namespace doziv
