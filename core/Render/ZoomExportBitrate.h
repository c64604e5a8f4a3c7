#pragma once
#include "Render/RenderQualityPreset.h"
#include "Render/ZoomExportCodec.h"

#include <cstdint>

namespace doziv {

// The target average video bitrate of an export: 8 Mbit/s for 1080p30, scaled by the picture size
// (sub-linearly below 1080p), 1.5x above 30 fps, by the preset and the codec, within 1–40 Mbit/s.
namespace ZoomExportBitrate {
int64_t target(double width, double height, double frameRate, RenderQualityPreset quality,
               ZoomExportCodec codec);
}

}  // namespace doziv
