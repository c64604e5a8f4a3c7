#include "Composition/ZoomCanvasReflow.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Kind = CameraSceneLayout::Kind;
using StackPosition = ZoomCanvasLayoutPlanner::StackPosition;

// Where one arrangement puts the screen and the camera, in canvas pixels; none means no screen, or a
// hidden camera.
struct Placement {
    std::optional<Rect> screen;
    std::optional<Rect> camera;
};

Rect inset(const Rect& rect, double by) {
    return {rect.minX() + by, rect.minY() + by, rect.width() - 2 * by, rect.height() - 2 * by};
}

// The canvas facts every placement reads.
class Canvas {
public:
    explicit Canvas(const ZoomCanvasReflow::Input& input)
        : input_(input),
          w_(input.renderSize.width),
          h_(input.renderSize.height),
          gapFraction_(ZoomCanvasReflow::gapFraction(input.timeline, input.buildPolicy)) {
        const Rect& master = input.masterRect;
        aspect_ =
            master.height() > 0 ? master.width() / master.height() : ZoomCanvasReflow::fallbackMasterAspect;
        gap_ = gapFraction_ > 0 ? std::min(w_ * gapFraction_, w_ * ZoomCanvasReflow::maximumGapShare) : 0;
        const double paddedShare = std::max(gapFraction_, ZoomCanvasReflow::minimumGapFraction);
        splitInset_ = gapFraction_ > 0 ? paddedShare * w_ : 0;
        gutter_ = std::round(paddedShare * w_);
    }

    bool isValid() const { return w_ > 1 && h_ > 1 && aspect_ > 0; }
    double gapFraction() const { return gapFraction_; }
    Rect whole() const { return {0, 0, w_, h_}; }
    Rect fit(const Rect& rect) const {
        return input_.screenFill ? rect : ZoomCanvasLayoutPlanner::aspectFit(aspect_, rect);
    }
    Rect toMaster(const Rect& rect) const {
        return ZoomCanvasLayoutPlanner::masterSpaceRect(rect, input_.renderSize, input_.masterRect);
    }

    Placement cameraFull() const { return {std::nullopt, whole()}; }
    Placement hidden() const { return {fit(inset(whole(), gap_)), std::nullopt}; }

    Placement stack() const {
        const double s = stackHeight();
        const bool bottom = input_.stackPosition == StackPosition::bottom;
        const bool aligned =
            input_.buildPolicy.value(ZoomRenderBuildPolicy::alignedCanvasStackEnabled) && !input_.screenFill;
        if (aligned) {
            if (!(w_ - 2 * gap_ > 1) || !(h_ - s - 3 * gap_ > 1)) return cameraFull();
            const Rect f =
                ZoomCanvasLayoutPlanner::aspectFit(aspect_, Rect(0, 0, w_ - 2 * gap_, h_ - s - 3 * gap_));
            const double m = (h_ - gap_ - s - f.height()) / 2;
            const double x = (w_ - f.width()) / 2;
            if (bottom)
                return {Rect(x, m, f.width(), f.height()), Rect(x, m + f.height() + gap_, f.width(), s)};
            return {Rect(x, m + s + gap_, f.width(), f.height()), Rect(x, m, f.width(), s)};
        }
        const Rect camera(gap_, bottom ? h_ - gap_ - s : gap_, w_ - 2 * gap_, s);
        // Rect sizes read back as magnitudes: the room left is tested before it becomes a rectangle.
        const double areaHeight = h_ - s - 3 * gap_;
        if (!(areaHeight > 1)) return cameraFull();
        const Rect area(gap_, bottom ? gap_ : camera.maxY() + gap_, w_ - 2 * gap_, areaHeight);
        return {fit(area), camera};
    }

    std::optional<Placement> split(const CanvasSceneRun& run) const {
        const auto& policy = input_.landscapeLayoutPolicy;
        if (!policy || !supportsSplit(*policy, input_.exportCanvas)) return std::nullopt;
        const auto side = run.intent.side().value_or(CameraSceneSide::leading);
        const double f =
            run.intent.resolvedSplitFraction(input_.timeline.splitFraction, run.sceneSplitFraction);
        if (run.intent.kind() == Kind::split2) {
            const double g = gutter_;
            const double inner = std::max(w_ - 3 * g, 1.0);
            const double c = std::floor(inner * f);
            const Rect area(side == CameraSceneSide::leading ? 2 * g + c : g, g, inner - c,
                            std::max(h_ - 2 * g, 1.0));
            const Rect screen = fit(area);
            const double cx = side == CameraSceneSide::leading ? g : w_ - g - c;
            return Placement{screen, Rect(cx, screen.minY(), c, screen.height())};
        }
        Rect camera = CameraSceneLayout::splitPanelRect(side, f, whole());
        Rect screen = CameraSceneLayout::splitScreenCardRect(side, f, whole());
        if (gapFraction_ > 0) {
            camera = inset(camera, splitInset_);
            screen = inset(screen, splitInset_);
        }
        return Placement{fit(screen), camera};
    }

    std::optional<Placement> stage(const CanvasSceneRun& run) const {
        const auto& policy = input_.landscapeLayoutPolicy;
        if (!policy || !supportsStage(*policy, input_.exportCanvas) || !input_.stageGeometry)
            return std::nullopt;
        ZoomCameraTimeline track;
        track.style = input_.timeline.style;
        if (input_.timeline.layoutPadding == true) track.layoutPadding = true;
        const ZoomCameraScene scene = run.scene ? *run.scene : ZoomCameraScene("", 0, 1, run.intent);
        const auto geometry = input_.stageGeometry(scene, track, input_.masterRect, input_.renderSize,
                                                   input_.style, gapFraction_);
        if (!geometry) return std::nullopt;
        return Placement{geometry->screenRectInCanvas, geometry->cameraRectInCanvas};
    }

    Placement forRun(const CanvasSceneRun& run) const {
        if (!isValid()) return {};
        const auto kind = run.intent.kind();
        if (kind == Kind::cameraFull) return cameraFull();
        if (kind == Kind::hidden) return hidden();
        if (ZoomCanvasSceneRuns::isStageIntent(run.intent))
            if (auto placed = stage(run)) return *placed;
        if (ZoomCanvasSceneRuns::isSplitIntent(run.intent))
            if (auto placed = split(run)) return *placed;
        return stack();
    }

    Placement forLayout(const CameraSceneLayout& layout) const {
        if (!isValid()) return {};
        if (layout.kind() == Kind::cameraFull) return cameraFull();
        if (layout.kind() == Kind::hidden) return hidden();
        return stack();
    }

private:
    double stackHeight() const {
        const auto fraction = input_.stackFraction;
        if (!fraction || std::isnan(*fraction))
            return std::round(ZoomCanvasReflow::defaultStackFraction * h_);
        if (*fraction <= ZoomCanvasReflow::minimumStackFraction)
            return std::round(ZoomCanvasReflow::minimumStackFraction * h_);
        if (*fraction > ZoomCanvasReflow::maximumStackFraction)
            return std::round(ZoomCanvasReflow::maximumStackFraction * h_);
        return std::round(*fraction * h_);
    }

    const ZoomCanvasReflow::Input& input_;
    double w_, h_;
    double gapFraction_;
    double aspect_ = 0, gap_ = 0, splitInset_ = 0, gutter_ = 0;
};

ZoomCameraStyle withCrop(ZoomCameraStyle style, const std::optional<CanvasCameraCrop>& crop) {
    if (crop) {
        style.cropScale = crop->scale;
        style.cropOffsetX = crop->x;
        style.cropOffsetY = crop->y;
    }
    return style;
}

ZoomCameraTimeline resultTrack(const ZoomCameraTimeline& input, ZoomCameraStyle style,
                               std::vector<ZoomCameraEvent> generated) {
    ZoomCameraTimeline track = input;
    track.style = std::move(style);
    track.events.clear();
    for (const auto& event : input.events)
        if (event.mirrored) track.events.push_back(event);
    track.events.insert(track.events.end(), generated.begin(), generated.end());
    std::stable_sort(track.events.begin(), track.events.end(),
                     [](const ZoomCameraEvent& a, const ZoomCameraEvent& b) { return a.t < b.t; });
    track.scenes.reset();
    track.layoutFollowsZoom.reset();
    track.zoomOcclusionMode.reset();
    track.zoomResponse.reset();
    return track;
}

}  // namespace

double ZoomCanvasReflow::gapFraction(const ZoomCameraTimeline& timeline,
                                     const ZoomRenderBuildPolicy& policy) {
    if (policy.value(ZoomRenderBuildPolicy::unifiedPaddingEnabled) &&
        !policy.value(ZoomRenderBuildPolicy::alignedCanvasStackEnabled) && timeline.layoutPadding != true)
        return 0;
    const auto fraction = timeline.layoutPaddingFraction;
    if (!fraction || std::isnan(*fraction)) return defaultGapFraction;
    return std::clamp(*fraction, minimumGapFraction, maximumGapFraction);
}

ZoomCameraStyle ZoomCanvasReflow::rectanglePanelStyle(ZoomCameraStyle style) {
    style.shape = "rectangle";
    style.cornerRadiusFraction = 0.08;
    style.borderWidth = 0;
    style.shadowEnabled = true;
    style.shadowRadius = CameraSceneLayout::cardShadowRadius;
    style.shadowOpacity = CameraSceneLayout::cardShadowOpacity;
    style.shadowOffsetY = CameraSceneLayout::cardShadowOffsetY;
    return style;
}

ZoomCameraStyle ZoomCanvasReflow::fullCameraStyle(ZoomCameraStyle style) {
    style.shape = "rectangle";
    style.cornerRadiusFraction = 0;
    style.borderWidth = 0;
    style.frameId.reset();
    style.frameAccent.reset();
    return style;
}

void ZoomCanvasReflow::emitPlainMove(const std::optional<Rect>&, const std::optional<Rect>& to, double at,
                                     double duration, bool, bool sceneTransition,
                                     bool boundVisibilityToDuration, std::vector<ZoomCameraEvent>& into) {
    ZoomCameraEvent event = to ? ZoomCameraEvent::geometry(at, *to) : ZoomCameraEvent::hidden(at);
    if (sceneTransition) event.sceneTransition = true;
    if (boundVisibilityToDuration) event.preparedVisibilityDuration = duration;
    into.push_back(std::move(event));
}

ZoomCanvasReflow::Result ZoomCanvasReflow::canvasReflow(const Input& input) {
    const Canvas canvas(input);
    const bool cinematic = input.buildPolicy.value(ZoomRenderBuildPolicy::cinematicSceneTransitionsEnabled);
    const auto& track = input.timeline;
    const bool scenePath = input.buildPolicy.value(ZoomRenderBuildPolicy::cameraScenesEnabled) &&
                           input.buildPolicy.value(ZoomRenderBuildPolicy::canvasSceneCompilationEnabled) &&
                           track.scenes && !track.scenes->empty();
    std::vector<ZoomScreenLayoutSpan> spans;
    std::vector<ZoomCameraEvent> generated;

    if (!scenePath) {
        const auto layout =
            ZoomCanvasSceneRuns::wholeRecordingLayout(track, input.masterRect, input.durationSeconds);
        const Placement placed = canvas.forLayout(layout);
        ZoomCameraStyle style = track.style;
        if (placed.camera)
            style = placed.screen ? rectanglePanelStyle(track.style) : fullCameraStyle(track.style);
        ZoomScreenLayoutSpan span;
        span.end = std::max(input.durationSeconds, 1.0);
        if (placed.screen) span.screenRect = canvas.toMaster(*placed.screen);
        if (placed.camera) span.panelStyle = style;
        spans.push_back(span);
        generated.push_back(placed.camera ? ZoomCameraEvent::geometry(0, canvas.toMaster(*placed.camera))
                                          : ZoomCameraEvent::hidden(0));
        return {resultTrack(track, std::move(style), std::move(generated)),
                ZoomScreenLayoutTimeline(std::move(spans), cinematic, {})};
    }

    const auto runs = ZoomCanvasSceneRuns::canvasSceneRuns(
        *track.scenes, input.durationSeconds, input.exportCanvas, input.landscapeLayoutPolicy,
        track.splitFraction, track.style, input.panelStyle);
    std::vector<double> boundaries;
    for (const auto& run : runs) {
        boundaries.push_back(run.start);
        boundaries.push_back(run.end);
    }
    const ZoomScreenLayoutTimeline boundaryTimeline({}, cinematic, boundaries);
    std::vector<Placement> placements;
    for (const auto& run : runs) placements.push_back(canvas.forRun(run));

    bool stackedOrSplitCamera = false, anyCameraFull = false;
    std::optional<Rect> previousCamera;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        const Placement& placed = placements[i];
        ZoomScreenLayoutSpan span;
        span.start = run.start;
        span.end = run.end;
        if (placed.screen) span.screenRect = canvas.toMaster(*placed.screen);
        if (placed.camera) {
            if (!placed.screen)
                span.panelStyle = withCrop(fullCameraStyle(track.style), run.crop);
            else if (!run.style)
                span.panelStyle = withCrop(rectanglePanelStyle(track.style), run.crop);
            else
                span.panelStyle = run.style;
            span.cameraExitsAtEnd = i + 1 < runs.size() && !placements[i + 1].camera;
            span.cameraEntersAtStart = i > 0 && !placements[i - 1].camera;
        }
        spans.push_back(span);
        if (placed.camera && placed.screen && !ZoomCanvasSceneRuns::isStageIntent(run.intent))
            stackedOrSplitCamera = true;
        if (run.intent.kind() == Kind::cameraFull) anyCameraFull = true;

        if (input.includeCameraEvents) {
            const std::optional<Rect> camera =
                placed.camera ? std::optional(canvas.toMaster(*placed.camera)) : std::nullopt;
            const auto& emit = input.emitMove ? input.emitMove : MoveEmitter(emitPlainMove);
            emit(previousCamera, camera, run.start + input.geometryTimeOffset,
                 boundaryTimeline.transitionDuration(), cinematic, false, i > 0, generated);
            previousCamera = camera;
        }
    }
    ZoomCameraStyle style = track.style;
    if (stackedOrSplitCamera)
        style = rectanglePanelStyle(track.style);
    else if (anyCameraFull)
        style = fullCameraStyle(track.style);
    return {resultTrack(track, std::move(style), std::move(generated)),
            ZoomScreenLayoutTimeline(std::move(spans), cinematic, {})};
}

}  // namespace doziv
