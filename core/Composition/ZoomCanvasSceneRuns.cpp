#include "Composition/ZoomCanvasSceneRuns.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Kind = CameraSceneLayout::Kind;

bool isPlain(const CanvasSceneRun& run) {
    return run.intent.kind() == Kind::asRecorded && !run.crop && !run.resolvedSplitFraction && !run.style &&
           (!run.scene || !run.scene->bubbleRect());
}

std::optional<Rect> sceneGeometry(const CanvasSceneRun& run) {
    return run.scene ? run.scene->bubbleRect() : std::nullopt;
}

bool mergeable(const CanvasSceneRun& last, const CanvasSceneRun& next) {
    return last.intent.rawValue() == next.intent.rawValue() && last.crop == next.crop &&
           last.resolvedSplitFraction == next.resolvedSplitFraction && last.style == next.style &&
           sceneGeometry(last) == sceneGeometry(next);
}

CanvasSceneRun gapRun(double start, double end) {
    CanvasSceneRun run;
    run.start = start;
    run.end = end;
    return run;
}

// Time with no scene: a plain run before it simply lasts longer.
void fillGap(std::vector<CanvasSceneRun>& runs, double from, double to) {
    if (!runs.empty() && isPlain(runs.back()))
        runs.back().end = to;
    else
        runs.push_back(gapRun(from, to));
}

}  // namespace

bool ZoomCanvasSceneRuns::isSplitIntent(const CameraSceneLayout& layout) {
    const auto k = layout.kind();
    return k == Kind::split || k == Kind::splitLarge || k == Kind::split2;
}

bool ZoomCanvasSceneRuns::isStageIntent(const CameraSceneLayout& layout) {
    const auto k = layout.kind();
    return k == Kind::stage || k == Kind::stageTrailing || k == Kind::stage2 || k == Kind::stage2Trailing;
}

CameraSceneLayout ZoomCanvasSceneRuns::canvasArrangementIntent(
    const CameraSceneLayout& layout, ZoomExportCanvas canvas,
    const std::optional<ZoomLandscapeLayoutPolicy>& policy) {
    const auto k = layout.kind();
    if (k == Kind::cameraFull || k == Kind::hidden) return layout;
    if (policy && isSplitIntent(layout) && supportsSplit(*policy, canvas)) return layout;
    if (policy && isStageIntent(layout) && supportsStage(*policy, canvas)) return layout;
    return CameraSceneLayout();
}

std::vector<CanvasSceneRun> ZoomCanvasSceneRuns::canvasSceneRuns(
    const std::vector<ZoomCameraScene>& scenes, double durationSeconds, ZoomExportCanvas canvas,
    const std::optional<ZoomLandscapeLayoutPolicy>& policy, std::optional<double> trackSplitFraction,
    const std::optional<ZoomCameraStyle>& baseStyle, const PanelStyleResolver& panelStyle) {
    // A NaN duration counts as none: the minimum holds.
    const double duration =
        std::isnan(durationSeconds) ? minimumDuration : std::max(durationSeconds, minimumDuration);
    if (trackSplitFraction && !std::isfinite(*trackSplitFraction)) trackSplitFraction.reset();

    std::vector<const ZoomCameraScene*> ordered;
    for (const auto& scene : scenes) ordered.push_back(&scene);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ZoomCameraScene* a, const ZoomCameraScene* b) {
        return a->start() < b->start();
    });

    const auto runStyle = [&](const ZoomCameraScene& scene) -> std::optional<ZoomCameraStyle> {
        if (!baseStyle) return std::nullopt;
        if (panelStyle)
            if (auto style = panelStyle(scene, *baseStyle)) return style;
        return baseStyle;
    };

    double cursor = 0;
    std::vector<CanvasSceneRun> runs;
    for (const ZoomCameraScene* scene : ordered) {
        // A scene starting inside an earlier one is cut to start where that one ends. NaN times make
        // an empty scene.
        const double sceneStart = std::isnan(scene->start()) ? cursor : scene->start();
        const double sceneEnd = std::isnan(scene->end()) ? sceneStart : scene->end();
        const double s = std::min(duration, std::max(cursor, sceneStart));
        const double e = std::min(duration, std::max(s, sceneEnd));
        if (cursor + timeTolerance < s) fillGap(runs, cursor, s);

        CanvasSceneRun run;
        run.start = s;
        run.end = e;
        run.intent = canvasArrangementIntent(scene->layout(), canvas, policy);
        if (isSplitIntent(run.intent)) {
            run.resolvedSplitFraction = run.intent.resolvedSplitFraction(
                trackSplitFraction ? std::optional(std::clamp(*trackSplitFraction, 0.25, 0.45))
                                   : std::nullopt,
                scene->splitFraction());
            run.style = runStyle(*scene);
        } else if (isStageIntent(run.intent)) {
            run.style = runStyle(*scene);
            run.scene = *scene;
        }
        if (const auto& override = scene->styleOverride())
            run.crop = CanvasCameraCrop{override->cropScale, override->cropOffsetX, override->cropOffsetY};
        run.sceneSplitFraction = scene->splitFraction();

        if (e > s + timeTolerance) {
            if (!runs.empty() && mergeable(runs.back(), run))
                runs.back().end = e;
            else
                runs.push_back(std::move(run));
        }
        cursor = std::max(cursor, e);
    }
    if (duration > cursor + timeTolerance) fillGap(runs, cursor, duration);
    if (runs.empty()) runs.push_back(gapRun(0, duration));
    runs.back().end = duration;
    return runs;
}

CameraSceneLayout ZoomCanvasSceneRuns::wholeRecordingLayout(const ZoomCameraTimeline& timeline,
                                                            const Rect& masterRect, double durationSeconds) {
    const auto decided = [](const CameraSceneLayout& layout) {
        const auto k = layout.kind();
        return k == Kind::cameraFull || k == Kind::hidden ? layout : CameraSceneLayout();
    };
    if (timeline.scenes && timeline.scenes->size() == 1) {
        const auto& scene = timeline.scenes->front();
        if (scene.start() <= timeTolerance && scene.end() >= durationSeconds - timeTolerance)
            return decided(scene.layout());
    }
    std::vector<Rect> placements;
    bool anyHidden = false;
    for (const auto& event : timeline.events) {
        if (const auto rect = event.rect()) placements.push_back(*rect);
        if (event.visible == false) anyHidden = true;
    }
    if (placements.empty() && anyHidden) return CameraSceneLayout::plain(Kind::hidden);
    if (placements.size() == 1 && placements[0].width() >= fullCoverShare * masterRect.width() &&
        placements[0].height() >= fullCoverShare * masterRect.height())
        return CameraSceneLayout::plain(Kind::cameraFull);
    return CameraSceneLayout();
}

CameraSceneLayout ZoomCanvasSceneRuns::canvasLayoutIntent(
    const ZoomCameraTimeline& timeline, const Rect& masterRect, double durationSeconds,
    ZoomExportCanvas canvas, const std::optional<ZoomLandscapeLayoutPolicy>& policy,
    std::optional<double> at) {
    if (policy && (supportsSplit(*policy, canvas) || supportsStage(*policy, canvas)) && timeline.scenes &&
        !timeline.scenes->empty()) {
        const auto runs = canvasSceneRuns(*timeline.scenes, durationSeconds, canvas, policy,
                                          timeline.splitFraction, timeline.style);
        if (at) {
            for (const auto& run : runs)
                if (run.start <= *at && *at < run.end) return run.intent;
        }
        if (runs.size() == 1) return runs.front().intent;
    }
    return wholeRecordingLayout(timeline, masterRect, durationSeconds);
}

bool ZoomCanvasSceneRuns::canvasSceneReflowUsesStack(const std::vector<ZoomCameraScene>& scenes,
                                                     double durationSeconds, ZoomExportCanvas canvas,
                                                     const std::optional<ZoomLandscapeLayoutPolicy>& policy) {
    const auto runs = canvasSceneRuns(scenes, durationSeconds, canvas, policy, std::nullopt, std::nullopt);
    return std::any_of(runs.begin(), runs.end(),
                       [](const CanvasSceneRun& run) { return run.intent.rawValue() == "asRecorded"; });
}

}  // namespace doziv
