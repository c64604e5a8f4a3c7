#include "Composition/ZoomExportCanvas.h"

namespace doziv {

std::string_view rawValue(ZoomExportCanvas canvas) {
    switch (canvas) {
        case ZoomExportCanvas::original:
            return "original";
        case ZoomExportCanvas::vertical:
            return "vertical";
        case ZoomExportCanvas::square:
            return "square";
        case ZoomExportCanvas::portrait45:
            return "portrait45";
        case ZoomExportCanvas::wide169:
            return "wide169";
        case ZoomExportCanvas::classic43:
            return "classic43";
    }
    return "original";
}

std::optional<ZoomExportCanvas> zoomExportCanvasFromRawValue(std::string_view text) {
    for (const auto canvas : allZoomExportCanvases)
        if (rawValue(canvas) == text) return canvas;
    return std::nullopt;
}

bool isLandscapeLayoutCanvas(ZoomExportCanvas canvas) {
    return canvas == ZoomExportCanvas::wide169 || canvas == ZoomExportCanvas::classic43;
}

bool supportsSplit(ZoomLandscapeLayoutPolicy policy, ZoomExportCanvas canvas) {
    return isLandscapeLayoutCanvas(canvas) && (policy == ZoomLandscapeLayoutPolicy::splitV1 ||
                                               policy == ZoomLandscapeLayoutPolicy::splitStageV1);
}

bool supportsStage(ZoomLandscapeLayoutPolicy policy, ZoomExportCanvas canvas) {
    return isLandscapeLayoutCanvas(canvas) && policy == ZoomLandscapeLayoutPolicy::splitStageV1;
}

}  // namespace doziv
