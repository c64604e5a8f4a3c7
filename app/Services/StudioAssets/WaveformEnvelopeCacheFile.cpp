#include "Services/StudioAssets/WaveformEnvelopeCacheFile.h"

#include "Utilities/Json.h"

#include <cmath>

namespace doziv {

std::filesystem::path WaveformEnvelopeCacheFile::pathFor(const std::filesystem::path& master) {
    return master.parent_path() / (master.stem().string() + ".doziv-waveform.json");
}

std::string WaveformEnvelopeCacheFile::encode() const {
    Json samplesJson = Json::array();
    for (float s : samples) samplesJson.push_back(std::isfinite(s) ? static_cast<double>(s) : 0.0);
    return json::dump(Json{{"masterFileSize", masterFileSize},
                           {"masterModifiedAt", masterModifiedAt},
                           {"bucketCount", bucketCount},
                           {"mixdownKey", mixdownKey},
                           {"samples", samplesJson}});
}

std::optional<WaveformEnvelopeCacheFile> WaveformEnvelopeCacheFile::decode(std::string_view text) {
    try {
        const Json root = json::parse(text);
        json::requireObject(root, "waveform");
        WaveformEnvelopeCacheFile file;
        file.masterFileSize = json::requiredInt(root, "masterFileSize", "waveform");
        file.masterModifiedAt = json::requiredDouble(root, "masterModifiedAt", "waveform");
        file.bucketCount = json::requiredInt(root, "bucketCount", "waveform");
        file.mixdownKey = json::requiredString(root, "mixdownKey", "waveform");
        const auto found = root.find("samples");
        if (found == root.end() || !found->is_array()) return std::nullopt;
        file.samples.reserve(found->size());
        for (const auto& v : *found) {
            if (!v.is_number()) return std::nullopt;
            file.samples.push_back(v.get<float>());
        }
        return file;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

}  // namespace doziv
