#include "Render/RenderQualityPreset.h"

namespace doziv {

std::string_view rawValue(RenderQualityPreset preset) {
    switch (preset) {
        case RenderQualityPreset::automatic:
            return "auto";
        case RenderQualityPreset::fast:
            return "fast";
        case RenderQualityPreset::best:
            return "best";
    }
    return "auto";
}

std::optional<RenderQualityPreset> renderQualityPresetFromRawValue(std::string_view raw) {
    for (auto preset : {RenderQualityPreset::automatic, RenderQualityPreset::fast, RenderQualityPreset::best})
        if (rawValue(preset) == raw) return preset;
    return std::nullopt;
}

}  // namespace doziv
