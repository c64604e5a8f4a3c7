#pragma once
#include "Models/RecordingConfiguration.h"
#include "Utilities/Geometry.h"

#include <cstdint>
#include <optional>

namespace doziv {

// Screen positions as the desktop reports them (X11 root coordinates: origin at the top-left corner of
// the screen, y down) brought into the recording's own space: display-relative points of the captured
// display, and for a studio-mode recording the master video's pixels.
class RecordingCoordinateSpace {
public:
    // `displayBounds`: the captured display in root coordinates. `sourceRect`: the captured region in
    // display-relative points, for region recordings.
    RecordingCoordinateSpace(Rect displayBounds, std::optional<Rect> sourceRect, int64_t videoWidth,
                             int64_t videoHeight, bool studioMode);
    static RecordingCoordinateSpace from(const RecordingConfiguration& configuration, Rect displayBounds);

    // Clamped to the display: a point beyond an edge lands on it.
    Point displayRelativePoint(Point root) const;
    // Master pixels (studio) or display-relative points.
    Point recordingPoint(Point root) const;
    // The rectangle in the recording space, clipped to the display; nothing when nothing of it is left.
    std::optional<Rect> masterRect(const Rect& root) const;
    // The share of the rectangle that the recording shows, 0 to 1.
    double retainedFraction(const Rect& root) const;
    // Whether the point lies in the recorded content, with half a point of slack on every side.
    bool containsPoint(Point root) const;

    // Display-relative to master pixels: scaled by output size over display or region size, offset by
    // the region's origin, clamped to the frame.
    static Point canonicalPoint(Point displayRelative, const Rect& displaySize,
                                const std::optional<Rect>& sourceRect, int64_t videoWidth,
                                int64_t videoHeight);

private:
    Rect displayBounds_;
    std::optional<Rect> sourceRect_;
    int64_t videoWidth_ = 0;
    int64_t videoHeight_ = 0;
    bool studioMode_ = false;
};

}  // namespace doziv
