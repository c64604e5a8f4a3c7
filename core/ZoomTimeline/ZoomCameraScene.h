#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"
#include "ZoomTimeline/CameraSceneLayout.h"
#include "ZoomTimeline/ZoomCameraStyle.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A span of the recording during which the camera is arranged by one layout. The layout and the
// authored split fraction never fail reading: defects become asRecorded and no fraction.
class ZoomCameraScene {
public:
    ZoomCameraScene() = default;
    ZoomCameraScene(std::string id, double start, double end, CameraSceneLayout layout,
                    std::optional<Rect> bubbleRect = std::nullopt,
                    std::optional<ZoomCameraStyle> styleOverride = std::nullopt,
                    std::optional<double> splitFraction = std::nullopt);

    // The value when finite and within 0.25 ... 0.5 (both inclusive), otherwise none.
    static std::optional<double> normalizedSplitFraction(std::optional<double> value);

    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }
    double start() const { return start_; }
    void setStart(double start) { start_ = start; }
    double end() const { return end_; }
    void setEnd(double end) { end_ = end; }
    const CameraSceneLayout& layout() const { return layout_; }
    void setLayout(CameraSceneLayout layout) { layout_ = std::move(layout); }
    std::optional<double> x() const { return x_; }
    std::optional<double> y() const { return y_; }
    std::optional<double> w() const { return w_; }
    std::optional<double> h() const { return h_; }
    void setFrameValues(std::optional<double> x, std::optional<double> y, std::optional<double> w,
                        std::optional<double> h);
    // (x, y, w, h) when all four are present. Setting stores |w| and |h|; none clears all four.
    std::optional<Rect> bubbleRect() const;
    void setBubbleRect(std::optional<Rect> rect);
    const std::optional<ZoomCameraStyle>& styleOverride() const { return styleOverride_; }
    void setStyleOverride(std::optional<ZoomCameraStyle> style) { styleOverride_ = std::move(style); }
    std::optional<double> splitFraction() const { return splitFraction_; }
    void setSplitFraction(std::optional<double> fraction) {
        splitFraction_ = normalizedSplitFraction(fraction);
    }

    Json toJson() const;
    static ZoomCameraScene fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCameraScene&, const ZoomCameraScene&) = default;

private:
    std::string id_;
    double start_ = 0;
    double end_ = 0;
    CameraSceneLayout layout_;
    std::optional<double> x_, y_, w_, h_;
    std::optional<ZoomCameraStyle> styleOverride_;
    std::optional<double> splitFraction_;
};

// Whether a camera track object carries a usable authored split fraction in one of its scenes. Never
// fails: anything unreadable counts as absence.
struct ZoomCameraSceneSplitFractionPresence {
    static bool hasAuthoredFraction(const Json& track);
};

}  // namespace doziv
