#pragma once
#include "Utilities/Geometry.h"

#include <optional>

namespace doziv {

// Where a step badge lands at one instant: what part of the recorded screen the frame shows and where.
// Three spaces: source (master video pixels before any source crop, y down), output (frame pixels,
// y up) and view (the preview view, y up, the video filling `videoFrame`). Content-anchored badges map
// `contentCrop` onto `contentRect`; screen-anchored ones map `masterRect` onto the whole frame.
// Impossible cases (no area, no output size, a non-finite result) give no value.
class ZoomStepPresentationGeometry {
public:
    // Without a content rectangle the content fills the whole output frame.
    ZoomStepPresentationGeometry(Rect masterRect, Rect contentCrop, std::optional<Rect> contentRect,
                                 Size outputSize, bool screenIsVisible);

    const Rect& masterRect() const { return masterRect_; }
    const Rect& contentCrop() const { return contentCrop_; }
    const Rect& contentRect() const { return contentRect_; }
    const Size& outputSize() const { return outputSize_; }
    bool screenIsVisible() const { return screenIsVisible_; }

    // Inside the visible crop, edges included.
    bool containsContentAnchor(Point source) const;
    std::optional<Point> outputPoint(Point source, bool screenAnchored) const;
    std::optional<Point> sourcePoint(Point output, bool screenAnchored) const;
    std::optional<Point> viewPoint(Point source, bool screenAnchored, const Rect& videoFrame) const;
    std::optional<Point> sourcePointForView(Point view, bool screenAnchored, const Rect& videoFrame) const;
    // The anchoring rectangle in view space; the zero rectangle without an output size.
    Rect contentBox(const Rect& videoFrame, bool screenAnchored) const;

    // Rectangles compare as rectangles (a negative size equals its standardised form).
    friend bool operator==(const ZoomStepPresentationGeometry& a, const ZoomStepPresentationGeometry& b);

private:
    Rect sourceSide(bool screenAnchored) const;
    Rect outputSide(bool screenAnchored) const;

    Rect masterRect_;
    Rect contentCrop_;
    Rect contentRect_;
    Size outputSize_;
    bool screenIsVisible_ = true;
};

}  // namespace doziv
