#include "ZoomTimeline/CameraSceneLayout.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doziv {

namespace {

constexpr std::array<std::string_view, 4> kCorners{"bottomTrailing", "bottomLeading", "topTrailing",
                                                   "topLeading"};
constexpr std::array<std::string_view, 2> kSides{"leading", "trailing"};
constexpr std::array<std::string_view, 9> kPositions{"topLeading",    "top",    "topTrailing",
                                                     "leading",       "center", "trailing",
                                                     "bottomLeading", "bottom", "bottomTrailing"};
constexpr std::string_view kCornerPrefix = "corner:";

template <typename Enum, size_t N>
std::optional<Enum> lookup(const std::array<std::string_view, N>& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<Enum>(i);
    return std::nullopt;
}

double clampValue(double value, double low, double high) {
    if (value <= low) return low;
    if (value > high) return high;
    return value;
}

// Plain arithmetic inset: degenerate results are the caller's to judge.
Rect inset(const Rect& frame, double amount) {
    return {frame.minX() + amount, frame.minY() + amount, frame.width() - 2 * amount,
            frame.height() - 2 * amount};
}

bool validStageMaster(const Rect& frame) {
    if (frame.isNull() || frame.isEmpty()) return false;
    for (double v : {frame.minX(), frame.minY(), frame.maxX(), frame.maxY(), frame.width(), frame.height()})
        if (!std::isfinite(v)) return false;
    return frame.width() > 0 && frame.height() > 0;
}

bool encloses(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

std::optional<Rect> legacyStageDefaultBubble(const Rect& frame, double fraction, bool trailing) {
    if (!validStageMaster(frame)) return std::nullopt;
    const double side = frame.width() * fraction;
    const double margin = CameraSceneLayout::stageBubbleInsetFraction * frame.width();
    const double x = trailing ? frame.maxX() - side - margin : frame.minX() + margin;
    return Rect{x, frame.maxY() - side - margin, side, side};
}

std::optional<Rect> boundedStageDefaultBubble(const Rect& frame, double fraction, bool trailing) {
    auto bubble = legacyStageDefaultBubble(frame, fraction, trailing);
    if (!bubble) return std::nullopt;
    if (encloses(frame, *bubble)) return bubble;
    const double shorter = std::min(frame.width(), frame.height());
    const double margin = std::min(0.02 * shorter, 0.02 * frame.width());
    const double side = std::min(shorter - 2 * margin, bubble->width());
    const double x = trailing ? frame.maxX() - side - margin : frame.minX() + margin;
    return Rect{x, frame.maxY() - side - margin, side, side};
}

}  // namespace

std::string_view rawValue(CameraSceneCorner corner) {
    return kCorners[static_cast<size_t>(corner)];
}
std::string_view rawValue(CameraSceneSide side) {
    return kSides[static_cast<size_t>(side)];
}
std::string_view rawValue(CameraScenePosition position) {
    return kPositions[static_cast<size_t>(position)];
}
std::optional<CameraSceneCorner> cameraSceneCornerFromRawValue(std::string_view text) {
    return lookup<CameraSceneCorner>(kCorners, text);
}
std::optional<CameraSceneSide> cameraSceneSideFromRawValue(std::string_view text) {
    return lookup<CameraSceneSide>(kSides, text);
}
std::optional<CameraScenePosition> cameraScenePositionFromRawValue(std::string_view text) {
    return lookup<CameraScenePosition>(kPositions, text);
}
std::optional<CameraSceneCorner> cornerOf(CameraScenePosition position) {
    switch (position) {
        case CameraScenePosition::topLeading:
            return CameraSceneCorner::topLeading;
        case CameraScenePosition::topTrailing:
            return CameraSceneCorner::topTrailing;
        case CameraScenePosition::bottomLeading:
            return CameraSceneCorner::bottomLeading;
        case CameraScenePosition::bottomTrailing:
            return CameraSceneCorner::bottomTrailing;
        default:
            return std::nullopt;
    }
}

CameraSceneLayout CameraSceneLayout::corner(CameraSceneCorner corner) {
    return {Kind::corner, static_cast<int>(corner)};
}
CameraSceneLayout CameraSceneLayout::split(CameraSceneSide side) {
    return {Kind::split, static_cast<int>(side)};
}
CameraSceneLayout CameraSceneLayout::splitLarge(CameraSceneSide side) {
    return {Kind::splitLarge, static_cast<int>(side)};
}
CameraSceneLayout CameraSceneLayout::split2(CameraSceneSide side) {
    return {Kind::split2, static_cast<int>(side)};
}
CameraSceneLayout CameraSceneLayout::floatingCard2(CameraSceneSide side) {
    return {Kind::floatingCard2, static_cast<int>(side)};
}
CameraSceneLayout CameraSceneLayout::unknown(std::string text) {
    return {Kind::unknown, 0, std::move(text)};
}
CameraSceneLayout CameraSceneLayout::plain(Kind kind) {
    switch (kind) {
        case Kind::corner:
            return corner(CameraSceneCorner::bottomTrailing);
        case Kind::split:
        case Kind::splitLarge:
        case Kind::split2:
        case Kind::floatingCard2:
            return {kind, static_cast<int>(CameraSceneSide::leading)};
        case Kind::unknown:
            return unknown({});
        default:
            return {kind, 0};
    }
}

std::optional<CameraSceneCorner> CameraSceneLayout::cornerValue() const {
    if (kind_ != Kind::corner) return std::nullopt;
    return static_cast<CameraSceneCorner>(payload_);
}

std::optional<CameraSceneSide> CameraSceneLayout::side() const {
    switch (kind_) {
        case Kind::split:
        case Kind::splitLarge:
        case Kind::split2:
        case Kind::floatingCard2:
            return static_cast<CameraSceneSide>(payload_);
        default:
            return std::nullopt;
    }
}

std::optional<CameraSceneLayout> CameraSceneLayout::fromRawValue(std::string_view text) {
    using S = CameraSceneSide;
    static const std::array<std::pair<std::string_view, CameraSceneLayout>, 16> fixed{{
        {"asRecorded", CameraSceneLayout(Kind::asRecorded, 0)},
        {"cameraFull", CameraSceneLayout(Kind::cameraFull, 0)},
        {"floatingCard", CameraSceneLayout(Kind::floatingCard, 0)},
        {"hidden", CameraSceneLayout(Kind::hidden, 0)},
        {"split:leading", split(S::leading)},
        {"split:trailing", split(S::trailing)},
        {"splitLarge:leading", splitLarge(S::leading)},
        {"splitLarge:trailing", splitLarge(S::trailing)},
        {"split2:leading", split2(S::leading)},
        {"split2:trailing", split2(S::trailing)},
        {"stage", CameraSceneLayout(Kind::stage, 0)},
        {"stage:trailing", CameraSceneLayout(Kind::stageTrailing, 0)},
        {"stage2", CameraSceneLayout(Kind::stage2, 0)},
        {"stage2:trailing", CameraSceneLayout(Kind::stage2Trailing, 0)},
        {"floatingCard2:leading", floatingCard2(S::leading)},
        {"floatingCard2:trailing", floatingCard2(S::trailing)},
    }};
    for (const auto& [name, layout] : fixed)
        if (name == text) return layout;
    if (text.substr(0, kCornerPrefix.size()) == kCornerPrefix)
        if (auto c = cameraSceneCornerFromRawValue(text.substr(kCornerPrefix.size()))) return corner(*c);
    return std::nullopt;
}

std::string CameraSceneLayout::rawValue() const {
    auto withSide = [this](std::string_view name) {
        return std::string(name) + ":" + std::string(doziv::rawValue(static_cast<CameraSceneSide>(payload_)));
    };
    switch (kind_) {
        case Kind::corner:
            return std::string(kCornerPrefix) +
                   std::string(doziv::rawValue(static_cast<CameraSceneCorner>(payload_)));
        case Kind::split:
            return withSide("split");
        case Kind::splitLarge:
            return withSide("splitLarge");
        case Kind::split2:
            return withSide("split2");
        case Kind::floatingCard2:
            return withSide("floatingCard2");
        case Kind::unknown:
            return text_;
        case Kind::asRecorded:
            return "asRecorded";
        case Kind::cameraFull:
            return "cameraFull";
        case Kind::stage:
            return "stage";
        case Kind::stageTrailing:
            return "stage:trailing";
        case Kind::stage2:
            return "stage2";
        case Kind::stage2Trailing:
            return "stage2:trailing";
        case Kind::floatingCard:
            return "floatingCard";
        case Kind::hidden:
            return "hidden";
    }
    return text_;
}

bool CameraSceneLayout::isSplitFamily() const {
    return kind_ == Kind::split || kind_ == Kind::splitLarge || kind_ == Kind::split2;
}

bool CameraSceneLayout::isStageFamily() const {
    return kind_ == Kind::stage || kind_ == Kind::stageTrailing || kind_ == Kind::stage2 ||
           kind_ == Kind::stage2Trailing;
}

std::optional<double> CameraSceneLayout::defaultSplitFraction() const {
    switch (kind_) {
        case Kind::split:
            return splitCameraFraction;
        case Kind::splitLarge:
            return splitLargeCameraFraction;
        case Kind::split2:
            return split2CameraFraction;
        default:
            return std::nullopt;
    }
}

std::optional<double> CameraSceneLayout::authoredSplitFraction() const {
    if (kind_ == Kind::splitLarge) return splitLargeCameraFraction;
    return std::nullopt;
}

std::optional<std::string> CameraSceneLayout::preferredShape() const {
    switch (kind_) {
        case Kind::split:
        case Kind::splitLarge:
        case Kind::split2:
        case Kind::floatingCard2:
        case Kind::cameraFull:
        case Kind::floatingCard:
            return "rectangle";
        default:
            return std::nullopt;
    }
}

std::optional<double> CameraSceneLayout::preferredCornerRadiusFraction() const {
    if (kind_ == Kind::split2) return split2CornerRadiusFraction;
    if (kind_ == Kind::floatingCard2) return floatingCard2CornerRadiusFraction;
    return std::nullopt;
}

bool CameraSceneLayout::prefersCardShadow() const {
    return kind_ == Kind::split2 || kind_ == Kind::floatingCard2;
}

bool CameraSceneLayout::requiresScreenLayoutEngine() const {
    return isSplitFamily() || isStageFamily() || kind_ == Kind::cameraFull;
}

bool CameraSceneLayout::isDirected() const {
    return kind_ != Kind::asRecorded && kind_ != Kind::unknown;
}

double CameraSceneLayout::resolvedSplitFraction(std::optional<double> fraction) const {
    const double base = defaultSplitFraction().value_or(split2CameraFraction);
    if (!fraction || !std::isfinite(*fraction) || !isSplitFamily()) return base;
    return clampValue(*fraction, splitFractionMinimum, splitFractionMaximum);
}

double CameraSceneLayout::resolvedSplitFraction(std::optional<double> trackFraction,
                                                std::optional<double> sceneFraction) const {
    if (isSplitFamily() && sceneFraction && std::isfinite(*sceneFraction) && *sceneFraction >= 0.25 &&
        *sceneFraction <= 0.5) {
        if (kind_ == Kind::splitLarge) return splitLargeCameraFraction;
        return clampValue(*sceneFraction, splitFractionMinimum, splitFractionMaximum);
    }
    return resolvedSplitFraction(trackFraction);
}

double CameraSceneLayout::resolvedPaddingFraction(std::optional<double> fraction) {
    if (!fraction) return paddedGapFraction;
    return clampValue(*fraction, paddingFractionMinimum, paddingFractionMaximum);
}

Rect CameraSceneLayout::paddedScreenRect(const Rect& frame, double gapFraction) {
    const double g = clampValue(gapFraction, paddingFractionMinimum, paddingFractionMaximum);
    return inset(frame, g * frame.width());
}

Rect CameraSceneLayout::paddedFittedScreenRect(const Rect& frame, double gapFraction) {
    const Rect padded = paddedScreenRect(frame, gapFraction);
    const double w0 = frame.width(), h0 = frame.height();
    if (w0 <= 0 || h0 <= 0 || padded.width() <= 0 || padded.height() <= 0) return padded;
    const double aspect = w0 / h0;
    const double w = std::min(aspect * padded.height(), padded.width());
    const double h = w / aspect;
    return {padded.midX() - w / 2, padded.midY() - h / 2, w, h};
}

Rect CameraSceneLayout::cornerRect(Size size, CameraSceneCorner corner, const Rect& master) {
    const double i = cornerInsetFraction * master.width();
    const bool trailing =
        corner == CameraSceneCorner::bottomTrailing || corner == CameraSceneCorner::topTrailing;
    const bool bottom =
        corner == CameraSceneCorner::bottomTrailing || corner == CameraSceneCorner::bottomLeading;
    const double x = trailing ? master.maxX() - size.width - i : master.minX() + i;
    const double y = bottom ? master.maxY() - size.height - i : master.minY() + i;
    return {x, y, size.width, size.height};
}

Rect CameraSceneLayout::cornerRect(double side, CameraSceneCorner corner, const Rect& master) {
    return cornerRect(Size{side, side}, corner, master);
}

Rect CameraSceneLayout::positionRect(Size size, CameraScenePosition position, const Rect& master) {
    if (auto corner = cornerOf(position)) return cornerRect(size, *corner, master);
    const double i = cornerInsetFraction * master.width();
    const double centredX = master.midX() - size.width / 2;
    const double centredY = master.midY() - size.height / 2;
    switch (position) {
        case CameraScenePosition::top:
            return {centredX, master.minY() + i, size.width, size.height};
        case CameraScenePosition::bottom:
            return {centredX, master.maxY() - size.height - i, size.width, size.height};
        case CameraScenePosition::leading:
            return {master.minX() + i, centredY, size.width, size.height};
        case CameraScenePosition::trailing:
            return {master.maxX() - size.width - i, centredY, size.width, size.height};
        default:
            return {centredX, centredY, size.width, size.height};
    }
}

Rect CameraSceneLayout::positionRect(double side, CameraScenePosition position, const Rect& master) {
    return positionRect(Size{side, side}, position, master);
}

Rect CameraSceneLayout::splitPanelRect(CameraSceneSide cameraSide, double cameraFraction,
                                       const Rect& master) {
    const double cw = std::floor(master.width() * cameraFraction);
    const double x = cameraSide == CameraSceneSide::leading ? master.minX() : master.maxX() - cw;
    return {x, master.minY(), cw, master.height()};
}

Rect CameraSceneLayout::splitScreenCardRect(CameraSceneSide cameraSide, double cameraFraction,
                                            const Rect& master) {
    const double cw = std::floor(master.width() * cameraFraction);
    const double x = cameraSide == CameraSceneSide::leading ? master.minX() + cw : master.minX();
    return {x, master.minY(), master.width() - cw, master.height()};
}

std::pair<Rect, Rect> CameraSceneLayout::split2GutterGrid(CameraSceneSide cameraSide, double cameraFraction,
                                                          const Rect& master, double gapFraction) {
    const double w = master.width(), h0 = master.height();
    const double gap =
        std::round(clampValue(gapFraction, paddingFractionMinimum, paddingFractionMaximum) * w);
    double available = w - 3 * gap;
    if (available <= 1) available = 1;
    const double cw = std::floor(available * cameraFraction);
    const double sw = available - cw;
    const double h = w > 0 ? sw * h0 / w : h0;
    const double y = master.midY() - h / 2;
    if (cameraSide == CameraSceneSide::leading)
        return {Rect{master.minX() + gap, y, cw, h}, Rect{master.minX() + gap + cw + gap, y, sw, h}};
    return {Rect{master.maxX() - gap - cw, y, cw, h}, Rect{master.minX() + gap, y, sw, h}};
}

std::optional<Rect> CameraSceneLayout::bubbleRect(const Rect& frame, std::optional<double> sizeFraction,
                                                  bool padded, double gapFraction,
                                                  std::optional<double> splitFraction,
                                                  std::optional<double> sceneSplitFraction) const {
    const Rect area = padded ? paddedFittedScreenRect(frame, gapFraction) : frame;
    const double f = resolvedSplitFraction(splitFraction, sceneSplitFraction);
    const double paddedInset =
        clampValue(gapFraction, paddingFractionMinimum, paddingFractionMaximum) * frame.width();
    switch (kind_) {
        case Kind::corner:
            return cornerRect(sizeFraction.value_or(cornerSizeFraction) * area.width(),
                              static_cast<CameraSceneCorner>(payload_), area);
        case Kind::split:
        case Kind::splitLarge: {
            Rect panel = splitPanelRect(static_cast<CameraSceneSide>(payload_), f, frame);
            return padded ? inset(panel, paddedInset) : panel;
        }
        case Kind::split2:
            return split2GutterGrid(static_cast<CameraSceneSide>(payload_), f, frame, gapFraction).first;
        case Kind::floatingCard2: {
            const double w = sizeFraction.value_or(floatingCard2WidthFraction) * area.width();
            const auto corner = static_cast<CameraSceneSide>(payload_) == CameraSceneSide::leading
                                    ? CameraSceneCorner::bottomLeading
                                    : CameraSceneCorner::bottomTrailing;
            return cornerRect(Size{w, w * floatingCard2AspectRatio}, corner, area);
        }
        case Kind::floatingCard: {
            const double s = sizeFraction.value_or(floatingCardSizeFraction) * area.width();
            const double i = cornerInsetFraction * area.width();
            return Rect{area.maxX() - s - i, area.maxY() - s - i, s, s};
        }
        case Kind::cameraFull:
            return frame;
        case Kind::stage:
            return boundedStageDefaultBubble(frame, stageBubbleSizeFraction, false);
        case Kind::stageTrailing:
            return boundedStageDefaultBubble(frame, stageBubbleSizeFraction, true);
        case Kind::stage2:
            return boundedStageDefaultBubble(frame, stage2BubbleSizeFraction, false);
        case Kind::stage2Trailing:
            return boundedStageDefaultBubble(frame, stage2BubbleSizeFraction, true);
        case Kind::asRecorded:
        case Kind::hidden:
        case Kind::unknown:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Rect> CameraSceneLayout::screenCardRect(const Rect& frame, bool padded, double gapFraction,
                                                      std::optional<double> splitFraction,
                                                      double stageInsetScale,
                                                      std::optional<double> sceneSplitFraction) const {
    const double f = resolvedSplitFraction(splitFraction, sceneSplitFraction);
    switch (kind_) {
        case Kind::split:
        case Kind::splitLarge: {
            Rect card = splitScreenCardRect(static_cast<CameraSceneSide>(payload_), f, frame);
            if (!padded) return card;
            return inset(card, clampValue(gapFraction, paddingFractionMinimum, paddingFractionMaximum) *
                                   frame.width());
        }
        case Kind::split2:
            return split2GutterGrid(static_cast<CameraSceneSide>(payload_), f, frame, gapFraction).second;
        case Kind::stage:
        case Kind::stageTrailing:
        case Kind::stage2:
        case Kind::stage2Trailing: {
            if (!validStageMaster(frame)) return std::nullopt;
            double t = padded ? gapFraction : stageInsetScale * stageInsetFraction;
            if (!std::isfinite(t) || t < 0) t = padded ? paddedGapFraction : stageInsetFraction;
            const Rect screen = inset(frame, t * frame.width());
            const double fraction = (kind_ == Kind::stage || kind_ == Kind::stageTrailing)
                                        ? stageBubbleSizeFraction
                                        : stage2BubbleSizeFraction;
            const auto bubble = legacyStageDefaultBubble(frame, fraction, false);
            if (validStageMaster(screen) && encloses(frame, screen) && bubble && encloses(frame, *bubble))
                return screen;
            const double shorter = std::min(frame.width(), frame.height());
            return inset(frame, std::min(0.25 * shorter, t * shorter));
        }
        default:
            return std::nullopt;
    }
}

Json CameraSceneLayout::toJson() const {
    return rawValue();
}

CameraSceneLayout CameraSceneLayout::fromJson(const Json& value, std::string_view path) {
    if (!value.is_string()) zoomjson::fail(path, "expected a layout string");
    const auto& text = value.get_ref<const std::string&>();
    if (auto layout = fromRawValue(text)) return *layout;
    return unknown(text);
}

}  // namespace doziv
