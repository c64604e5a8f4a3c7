#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <cstdint>

namespace doziv {

// The rectangle of a region capture in whole display points. Negative origins are allowed.
struct CaptureRegion {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    Rect cgRect() const;
    // Positive and even in both dimensions: what the encoder can take.
    bool validate() const;

    // Keys "x", "y", "width", "height", all required integers; other keys are ignored.
    Json toJson() const;
    static CaptureRegion fromJson(const Json& object);  // throws JsonError

    friend bool operator==(const CaptureRegion&, const CaptureRegion&) = default;
};

}  // namespace doziv
