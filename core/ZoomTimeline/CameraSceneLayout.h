#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace doziv {

enum class CameraSceneCorner { bottomTrailing, bottomLeading, topTrailing, topLeading };
enum class CameraSceneSide { leading, trailing };
enum class CameraScenePosition {
    topLeading,
    top,
    topTrailing,
    leading,
    center,
    trailing,
    bottomLeading,
    bottom,
    bottomTrailing
};

std::string_view rawValue(CameraSceneCorner corner);
std::string_view rawValue(CameraSceneSide side);
std::string_view rawValue(CameraScenePosition position);
std::optional<CameraSceneCorner> cameraSceneCornerFromRawValue(std::string_view text);
std::optional<CameraSceneSide> cameraSceneSideFromRawValue(std::string_view text);
std::optional<CameraScenePosition> cameraScenePositionFromRawValue(std::string_view text);
// The corner of the same name for the four corner positions.
std::optional<CameraSceneCorner> cornerOf(CameraScenePosition position);

// How one camera scene arranges camera and screen in the output frame, with the pure geometry that
// places the camera bubble and the screen card. Geometry works in output-frame points, y down.
class CameraSceneLayout {
public:
    enum class Kind {
        corner,
        split,
        splitLarge,
        split2,
        floatingCard2,
        unknown,
        asRecorded,
        cameraFull,
        stage,
        stageTrailing,
        stage2,
        stage2Trailing,
        floatingCard,
        hidden,
    };

    static constexpr double cornerSizeFraction = 0.18;
    static constexpr double cornerInsetFraction = 0.03;
    static constexpr double floatingCardSizeFraction = 0.28;
    static constexpr double floatingCard2WidthFraction = 0.32;
    static constexpr double floatingCard2AspectRatio = 0.5625;
    static constexpr double floatingCard2CornerRadiusFraction = 0.052;
    static constexpr double split2CornerRadiusFraction = 0.031;
    static constexpr double splitCameraFraction = 0.38;
    static constexpr double splitLargeCameraFraction = 0.5;
    static constexpr double split2CameraFraction = 0.3;
    static constexpr double stageInsetFraction = 0.07;
    static constexpr double stageBubbleSizeFraction = 0.26;
    static constexpr double stage2BubbleSizeFraction = 0.2;
    static constexpr double stageBubbleInsetFraction = 0.02;
    static constexpr double paddedGapFraction = 0.035;
    static constexpr double paddingFractionMinimum = 0.02;
    static constexpr double paddingFractionMaximum = 0.08;
    static constexpr double splitFractionMinimum = 0.25;
    static constexpr double splitFractionMaximum = 0.45;
    static constexpr double cardShadowRadius = 32;
    static constexpr double cardShadowOpacity = 0.32;
    static constexpr double cardShadowOffsetY = 14;

    CameraSceneLayout() = default;  // asRecorded
    static CameraSceneLayout corner(CameraSceneCorner corner);
    static CameraSceneLayout split(CameraSceneSide cameraSide);
    static CameraSceneLayout splitLarge(CameraSceneSide cameraSide);
    static CameraSceneLayout split2(CameraSceneSide cameraSide);
    static CameraSceneLayout floatingCard2(CameraSceneSide side);
    static CameraSceneLayout unknown(std::string text);
    static CameraSceneLayout plain(Kind kind);  // one of the cases without a payload

    // Exact, case-sensitive; nullopt for anything else.
    static std::optional<CameraSceneLayout> fromRawValue(std::string_view text);
    std::string rawValue() const;

    Kind kind() const { return kind_; }
    std::optional<CameraSceneCorner> cornerValue() const;
    std::optional<CameraSceneSide> side() const;

    std::optional<double> defaultSplitFraction() const;
    std::optional<double> authoredSplitFraction() const;
    std::optional<std::string> preferredShape() const;
    std::optional<double> preferredCornerRadiusFraction() const;
    bool prefersCardShadow() const;
    bool requiresScreenLayoutEngine() const;
    bool isDirected() const;

    double resolvedSplitFraction(std::optional<double> fraction) const;
    double resolvedSplitFraction(std::optional<double> trackFraction,
                                 std::optional<double> sceneFraction) const;
    static double resolvedPaddingFraction(std::optional<double> fraction);

    std::optional<Rect> bubbleRect(const Rect& frame, std::optional<double> sizeFraction, bool padded,
                                   double gapFraction, std::optional<double> splitFraction,
                                   std::optional<double> sceneSplitFraction = std::nullopt) const;
    std::optional<Rect> screenCardRect(const Rect& frame, bool padded, double gapFraction,
                                       std::optional<double> splitFraction, double stageInsetScale,
                                       std::optional<double> sceneSplitFraction = std::nullopt) const;

    static Rect paddedScreenRect(const Rect& frame, double gapFraction);
    static Rect paddedFittedScreenRect(const Rect& frame, double gapFraction);
    static Rect cornerRect(Size size, CameraSceneCorner corner, const Rect& master);
    static Rect cornerRect(double side, CameraSceneCorner corner, const Rect& master);
    static Rect positionRect(Size size, CameraScenePosition position, const Rect& master);
    static Rect positionRect(double side, CameraScenePosition position, const Rect& master);
    static Rect splitPanelRect(CameraSceneSide cameraSide, double cameraFraction, const Rect& master);
    static Rect splitScreenCardRect(CameraSceneSide cameraSide, double cameraFraction, const Rect& master);
    // Camera rectangle, screen rectangle.
    static std::pair<Rect, Rect> split2GutterGrid(CameraSceneSide cameraSide, double cameraFraction,
                                                  const Rect& master, double gapFraction);

    // A JSON string; any string reads (unrecognised ones as unknown), any other type fails.
    Json toJson() const;
    static CameraSceneLayout fromJson(const Json& value, std::string_view path = {});

    friend bool operator==(const CameraSceneLayout& a, const CameraSceneLayout& b) {
        return a.rawValue() == b.rawValue();
    }

private:
    CameraSceneLayout(Kind kind, int payload, std::string text = {})
        : kind_(kind), payload_(payload), text_(std::move(text)) {}
    bool isSplitFamily() const;
    bool isStageFamily() const;

    Kind kind_ = Kind::asRecorded;
    int payload_ = 0;   // the corner or side of the cases that carry one
    std::string text_;  // the string of an unknown layout
};

}  // namespace doziv
