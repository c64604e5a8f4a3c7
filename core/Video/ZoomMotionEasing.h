#pragma once
#include "Video/ZoomMotionStyle.h"

namespace doziv {

// The eased progress of a zoom ramp (t from 0 to 1) per motion style. Smooth and soft share one
// quadratic ease-in-out; cinematic zooms in on a lightly damped spring and out on a critically damped
// response, each scaled to end exactly at 1.
class ZoomMotionEasing {
public:
    static double zoomIn(double t, ZoomMotionStyle style);
    static double zoomOut(double t, ZoomMotionStyle style);
};

}  // namespace doziv
