#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The output canvas formats of an export.
enum class ZoomExportCanvas { original, vertical, square, portrait45, wide169, classic43 };

inline constexpr std::array<ZoomExportCanvas, 6> allZoomExportCanvases = {
    ZoomExportCanvas::original,   ZoomExportCanvas::vertical, ZoomExportCanvas::square,
    ZoomExportCanvas::portrait45, ZoomExportCanvas::wide169,  ZoomExportCanvas::classic43};

std::string_view rawValue(ZoomExportCanvas canvas);
std::optional<ZoomExportCanvas> zoomExportCanvasFromRawValue(std::string_view text);
// Landscape canvases may use the split and stage arrangements.
bool isLandscapeLayoutCanvas(ZoomExportCanvas canvas);

// Whether a landscape canvas may use the split arrangements ("split-v1" and "split-stage-v1") and the
// stage arrangement ("split-stage-v1") under the document's landscape layout policy.
bool supportsSplit(ZoomLandscapeLayoutPolicy policy, ZoomExportCanvas canvas);
bool supportsStage(ZoomLandscapeLayoutPolicy policy, ZoomExportCanvas canvas);

}  // namespace doziv
