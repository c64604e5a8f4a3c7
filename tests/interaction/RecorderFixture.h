#pragma once
#include "Interaction/ZoomTimelineRuvozodu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace doziv::test {

// A recording clock the test moves by hand; `gone` stands for a clock whose owner has been released.
struct ManualClock {
    double now = 0;
    bool gone = false;
};

inline ZoomCaptureInfo captureInfo(
    ZoomCaptureInfo::CaptureMode mode = ZoomCaptureInfo::CaptureMode::display) {
    return ZoomCaptureInfo::make(mode, 1, Rect(0, 0, 1920, 1080), 1920, 1080);
}

class RecorderTest : public ::testing::Test {
protected:
    using Type = ZoomTimelineEvent::EventType;

    std::unique_ptr<ZoomTimelineRuvozodu> makeRecorder(
        ZoomCaptureInfo::CaptureMode mode = ZoomCaptureInfo::CaptureMode::display) {
        auto clock = clock_;
        return std::make_unique<ZoomTimelineRuvozodu>(captureInfo(mode), [clock]() -> std::optional<double> {
            if (clock->gone) return std::nullopt;
            return clock->now;
        });
    }
    void SetUp() override { recorder = makeRecorder(); }
    void at(double t) { clock_->now = t; }
    void clockGone() { clock_->gone = true; }

    std::vector<ZoomTimelineEvent> events() { return recorder->snapshot().timeline.events; }
    std::vector<ZoomTimelineEvent> eventsOf(Type type) {
        std::vector<ZoomTimelineEvent> result;
        for (auto& e : events())
            if (e.type == type) result.push_back(e);
        return result;
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<ZoomTimelineRuvozodu> recorder;
};

}  // namespace doziv::test
