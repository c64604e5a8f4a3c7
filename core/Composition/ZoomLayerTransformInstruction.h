#pragma once
#include "Composition/AffineTransform.h"
#include "Composition/CompositionInstruction.h"
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <vector>

namespace doziv {

// A plain instruction with one layer: the screen track drawn through a transform that is set at given
// times and holds until the next one (fixed steps, not ramps). The transform maps raw track pixels
// into the output.
class ZoomLayerTransformInstruction : public CompositionInstruction {
public:
    struct Step {
        MediaTime time;
        AffineTransform transform;
        friend bool operator==(const Step&, const Step&) = default;
    };

    ZoomLayerTransformInstruction(double start, double end, int32_t trackID, std::vector<Step> steps);

    double start() const override { return start_; }
    double end() const override { return end_; }
    int32_t trackID() const { return trackID_; }
    // In the order they were set; later steps at an equal time replace earlier ones.
    const std::vector<Step>& steps() const { return steps_; }
    // The transform in force at a time: the last step at or before it, else the first step (identity
    // without steps).
    AffineTransform transformAt(double seconds) const;

private:
    double start_, end_;
    int32_t trackID_;
    std::vector<Step> steps_;
};

}  // namespace doziv
