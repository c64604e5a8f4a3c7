#pragma once
#include "Utilities/Geometry.h"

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

// Which split and stage arrangements a landscape canvas may use: "legacy", "split-v1" or
// "split-stage-v1". Any other text supports neither.
class ZoomLandscapeLayoutPolicy {
public:
    static constexpr std::string_view legacy = "legacy";
    static constexpr std::string_view splitV1 = "split-v1";
    static constexpr std::string_view splitStageV1 = "split-stage-v1";

    explicit ZoomLandscapeLayoutPolicy(std::string_view value) : value_(value) {}
    const std::string& value() const { return value_; }
    bool supportsSplit(ZoomExportCanvas canvas) const;
    bool supportsStage(ZoomExportCanvas canvas) const;
    friend bool operator==(const ZoomLandscapeLayoutPolicy&, const ZoomLandscapeLayoutPolicy&) = default;

private:
    std::string value_;
};

}  // namespace doziv
