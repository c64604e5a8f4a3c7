#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// The video codec of a render, stored as "h264" or "hevc".
enum class ZoomExportCodec { h264, hevc };

std::string_view rawValue(ZoomExportCodec codec);
std::optional<ZoomExportCodec> zoomExportCodecFromRawValue(std::string_view raw);

}  // namespace doziv
