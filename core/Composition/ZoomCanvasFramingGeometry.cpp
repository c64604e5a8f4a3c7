#include "Composition/ZoomCanvasFramingGeometry.h"

#include "AutoZoom/ZoomFollowFramingPlanner.h"
#include "Composition/ZoomCanvasSceneRuns.h"
#include "Composition/ZoomScreenOnlyCanvasComposition.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Kind = CameraSceneLayout::Kind;

Rect inset(const Rect& rect, double by) {
    return {rect.minX() + by, rect.minY() + by, rect.width() - 2 * by, rect.height() - 2 * by};
}

// Moves `rect` (not resizing it) so it lies inside `bounds` where it fits.
Rect movedInside(Rect rect, const Rect& bounds) {
    if (rect.width() <= bounds.width())
        rect.origin.x = std::clamp(rect.minX(), bounds.minX(), bounds.maxX() - rect.width());
    if (rect.height() <= bounds.height())
        rect.origin.y = std::clamp(rect.minY(), bounds.minY(), bounds.maxY() - rect.height());
    return rect;
}

// The largest rectangle of `aspect` inside `rect`, centred on it.
Rect centredAspect(double aspect, const Rect& rect) {
    return ZoomCanvasLayoutPlanner::aspectFit(aspect, rect);
}

// A follow framing frozen at the path's point at `time`, as a fixed framing.
std::optional<ZoomCanvasFraming> frozen(const std::optional<ZoomCanvasFraming>& framing, double time,
                                        const ZoomCanvasFramingGeometry::Input& input) {
    if (!framing || !framing->isFollowActive() || !framing->followKeyframes ||
        framing->followKeyframes->empty())
        return framing;
    const Rect& master = input.masterRect;
    if (!(master.width() > 0) || !(master.height() > 0)) return framing;
    std::optional<ZoomPoint> point;
    if (input.followPlanner) {
        point = input.followPlanner(time, *framing->followKeyframes, input.reduceMotion);
    } else if (const auto p =
                   ZoomFollowFramingPlanner::center(time, *framing->followKeyframes, input.reduceMotion)) {
        point = ZoomPoint{p->x, p->y};
    }
    if (!point || !std::isfinite(point->x) || !std::isfinite(point->y)) return framing;
    ZoomCanvasFraming fixed;
    fixed.scale = framing->scale;
    fixed.centerX = (point->x - master.minX()) / master.width();
    fixed.centerY = (point->y - master.minY()) / master.height();
    return fixed;
}

double cameraPaddingFraction(const ZoomCameraTimeline& timeline, const ZoomRenderBuildPolicy& policy) {
    const bool aligned = policy.value(ZoomRenderBuildPolicy::alignedCanvasStackEnabled);
    if (!aligned && policy.value(ZoomRenderBuildPolicy::unifiedPaddingEnabled) &&
        timeline.layoutPadding != true)
        return 0;
    const auto fraction = timeline.layoutPaddingFraction;
    if (!fraction || std::isnan(*fraction)) return ZoomCanvasReflow::defaultGapFraction;
    return std::clamp(*fraction, ZoomCanvasReflow::minimumGapFraction, ZoomCanvasReflow::maximumGapFraction);
}

// The screen rectangle of the screen layout at a time: the span in force, none when full bleed.
std::optional<Rect> screenRectAt(const ZoomScreenLayoutTimeline& layout, double time) {
    const ZoomScreenLayoutSpan* inForce = nullptr;
    for (const auto& span : layout.spans())
        if (span.start <= time) inForce = &span;
    if (!inForce && !layout.spans().empty()) inForce = &layout.spans().front();
    return inForce ? inForce->screenRect : std::nullopt;
}

}  // namespace

std::optional<ZoomCanvasFraming> ZoomCanvasFramingGeometry::resolvedCanvasFraming(
    const std::optional<ZoomCanvasFraming>& framing, const ZoomRenderBuildPolicy& policy) {
    if (!policy.value(ZoomRenderBuildPolicy::canvasFramingEnabled) || !framing) return std::nullopt;
    const auto sanitized = framing->sanitizedOrNil();
    if (!sanitized) return std::nullopt;
    const auto clamped = sanitized->clamped();
    if (clamped.isDefault()) return std::nullopt;
    if (!clamped.isFollowActive() || policy.value(ZoomRenderBuildPolicy::canvasAutoFollowEnabled))
        return clamped;
    const auto fixed = clamped.strippingFollow();
    if (fixed.isDefault()) return std::nullopt;
    return fixed;
}

Rect ZoomCanvasFramingGeometry::coverCrop(const Rect& zoomCrop, double targetAspect, const Rect& masterRect,
                                          const std::optional<ZoomCanvasFraming>& framing) {
    if (!(targetAspect > 0) || !(zoomCrop.width() > 1) || !(zoomCrop.height() > 1)) return zoomCrop;
    Rect rect = centredAspect(targetAspect, zoomCrop);
    if (framing) {
        const auto f = framing->clamped();
        const double fullWidth = centredAspect(targetAspect, masterRect).width();
        const double z = fullWidth > 0 ? std::max(std::min(f.scale, 4 * rect.width() / fullWidth), 1.0)
                                       : std::max(f.scale, 1.0);
        const double w = rect.width() / z, h = rect.height() / z;
        const double cx = rect.midX() + (f.centerX - 0.5) * masterRect.width();
        const double cy = rect.midY() + (f.centerY - 0.5) * masterRect.height();
        rect = Rect(cx - w / 2, cy - h / 2, w, h);
    }
    rect = movedInside(rect, zoomCrop);
    if (rect.width() <= masterRect.width() && rect.height() <= masterRect.height())
        rect = movedInside(rect, masterRect);
    return rect;
}

std::optional<ZoomCanvasFramingGeometry> ZoomCanvasFramingGeometry::canvasFramingGeometry(
    const Input& input) {
    const double W = input.canvasSize.width, H = input.canvasSize.height;
    const Rect& master = input.masterRect;
    if (!(W > 1) || !(H > 1) || !(master.width() > 1) || !(master.height() > 1)) return std::nullopt;

    Rect card;
    bool reflowBranch = false;
    double freezeTime = 0;
    bool freeze = input.previewMasterTime.has_value();
    if (input.previewMasterTime) freezeTime = *input.previewMasterTime;

    const auto& policy = input.landscapeLayoutPolicy;
    if (!input.cameraTimeline) {
        const double g =
            ZoomScreenOnlyCanvasComposition::gapFraction(input.style, std::nullopt, input.buildPolicy);
        const double insetBy =
            g <= 0 ? 0 : std::min(g, ZoomScreenOnlyCanvasComposition::maximumGapFraction) * W;
        card = inset(Rect(0, 0, W, H), insetBy);
    } else if (policy &&
               (supportsSplit(*policy, input.exportCanvas) || supportsStage(*policy, input.exportCanvas))) {
        reflowBranch = true;
        ZoomCanvasReflow::Input reflow;
        reflow.renderSize = input.canvasSize;
        reflow.masterRect = master;
        reflow.timeline = *input.cameraTimeline;
        reflow.durationSeconds = input.durationSeconds;
        reflow.geometryTimeOffset = 0;
        reflow.stackPosition = input.stackPosition;
        reflow.stackFraction = input.stackFraction;
        reflow.screenFill = true;
        reflow.exportCanvas = input.exportCanvas;
        reflow.landscapeLayoutPolicy = policy;
        reflow.includeCameraEvents = false;
        reflow.style = input.style;
        reflow.buildPolicy = input.buildPolicy;
        reflow.stageGeometry = input.stageGeometry;
        reflow.panelStyle = input.panelStyle;
        const auto layout = ZoomCanvasReflow::canvasReflow(reflow).screenLayout;
        const double requested = input.at ? *input.at : input.previewMasterTime.value_or(0);
        const double latest = std::max(input.durationSeconds - timeTolerance, 0.0);
        // NaN asks count as the start.
        const double t = std::min(latest, std::max(std::isnan(requested) ? 0 : requested, 0.0));
        const auto screen = screenRectAt(layout, t);
        if (!screen) return std::nullopt;
        card = Rect((screen->minX() - master.minX()) * W / master.width(),
                    (screen->minY() - master.minY()) * H / master.height(),
                    screen->width() * W / master.width(), screen->height() * H / master.height());
        freeze = true;
        freezeTime = input.previewMasterTime.value_or(t);
    } else {
        const auto& timeline = *input.cameraTimeline;
        const auto layout =
            ZoomCanvasSceneRuns::wholeRecordingLayout(timeline, master, input.durationSeconds);
        if (layout.kind() == Kind::cameraFull) return std::nullopt;
        const double p = cameraPaddingFraction(timeline, input.buildPolicy);
        const double R = p <= 0 ? 0 : std::min(p, maximumCameraPaddingShare) * W;
        if (layout.kind() == Kind::hidden) {
            card = inset(Rect(0, 0, W, H), R);
        } else {
            const auto fraction = input.stackFraction;
            const double f = fraction && !std::isnan(*fraction)
                                 ? std::clamp(*fraction, ZoomCanvasReflow::minimumStackFraction,
                                              ZoomCanvasReflow::maximumStackFraction)
                                 : ZoomCanvasReflow::defaultStackFraction;
            const double B = std::round(f * H);
            const double cardHeight = H - 3 * R - B;
            if (!(cardHeight > 1)) return std::nullopt;
            const bool bottom = input.stackPosition == ZoomCanvasLayoutPlanner::StackPosition::bottom;
            card = Rect(R, bottom ? R : R + B + R, W - 2 * R, cardHeight);
        }
    }

    // The card's own signed sizes: an inset larger than the canvas leaves no card.
    if (!reflowBranch && (!(card.size.width > 1) || !(card.size.height > 1))) return std::nullopt;
    auto framing = resolvedCanvasFraming(input.framing, input.buildPolicy);
    if (freeze) framing = frozen(framing, freezeTime, input);
    const double aspect = card.height() > 0 ? card.width() / card.height() : 0;
    return ZoomCanvasFramingGeometry{card, coverCrop(master, aspect, master, framing)};
}

}  // namespace doziv
