#pragma once
// A multi-display capture's record of one display: its description, its stream while it runs, and its
// health and frame counters.
#include "Models/DeviceHealthState.h"
#include "Screen/ScreenStreamBackend.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace doziv {

class DisplayCaptureContext {
public:
    DisplayCaptureContext(uint32_t id, std::string displayName, int64_t width, int64_t height,
                          double refreshRate, double scaleFactor, bool isMain)
        : id_(id),
          displayName_(std::move(displayName)),
          width_(width),
          height_(height),
          refreshRate_(refreshRate),
          scaleFactor_(scaleFactor),
          isMain_(isMain) {}

    // "Display " + its 1-based position in the list + " (" + width + "x" + height + ")".
    static std::string nameFor(size_t position, int64_t width, int64_t height);

    uint32_t id() const { return id_; }
    const std::string& displayName() const { return displayName_; }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    double refreshRate() const { return refreshRate_; }
    double scaleFactor() const { return scaleFactor_; }
    bool isMain() const { return isMain_; }

    void incrementFramesWritten();
    void incrementFramesDropped();
    void setHealthState(DeviceHealthState state);
    void setActive(bool active);
    int64_t framesWritten() const;
    int64_t framesDropped() const;
    DeviceHealthState healthState() const;
    bool isActive() const;

    void setStream(std::shared_ptr<ScreenStream> stream);
    std::shared_ptr<ScreenStream> stream() const;

private:
    const uint32_t id_;
    const std::string displayName_;
    const int64_t width_, height_;
    const double refreshRate_, scaleFactor_;
    const bool isMain_;
    mutable std::mutex lock_;
    std::shared_ptr<ScreenStream> stream_;
    bool isActive_ = false;
    DeviceHealthState healthState_ = DeviceHealthState::healthy;
    int64_t framesWritten_ = 0, framesDropped_ = 0;
};

}  // namespace doziv
