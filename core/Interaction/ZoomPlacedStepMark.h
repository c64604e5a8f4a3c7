#pragma once
#include <cstdint>
#include <string>

namespace doziv {

// A step mark placed during capture: its number, the time of its event, the recording it belongs to and
// its position among all step-mark events of that recording (undone ones included), by which later
// context finds it again.
struct ZoomPlacedStepMark {
    int64_t number = 0;
    double eventTime = 0;
    std::string recordingID;
    int64_t eventOrdinal = 0;
    friend bool operator==(const ZoomPlacedStepMark&, const ZoomPlacedStepMark&) = default;
};

// An agent pin placed during capture.
struct ZoomPlacedAgentPin {
    int64_t number = 0;
    double eventTime = 0;
    std::string recordingID;
    friend bool operator==(const ZoomPlacedAgentPin&, const ZoomPlacedAgentPin&) = default;
};

}  // namespace doziv
