#include "Render/ZoomExportCodec.h"

namespace doziv {

std::string_view rawValue(ZoomExportCodec codec) {
    return codec == ZoomExportCodec::hevc ? "hevc" : "h264";
}

std::optional<ZoomExportCodec> zoomExportCodecFromRawValue(std::string_view raw) {
    if (raw == "h264") return ZoomExportCodec::h264;
    if (raw == "hevc") return ZoomExportCodec::hevc;
    return std::nullopt;
}

}  // namespace doziv
