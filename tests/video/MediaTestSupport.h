#pragma once
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Video/AssetWriter.h"
#include "Video/AudioBuffer.h"

#include "support/CommandOutput.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>

namespace doziv::testing {

inline std::filesystem::path temporaryMediaPath(const std::string& stem,
                                                const std::string& extension = ".mp4") {
    return fs::privateTemporaryDirectory() / (stem + "-" + makeUuidString() + extension);
}

using test::runCommand;

// ffprobe's view of a file (streams and format), with frames counted when asked.
inline Json probe(const std::filesystem::path& path, bool countFrames = false) {
    const std::string command = std::string("ffprobe -v error ") + (countFrames ? "-count_frames " : "") +
                                "-show_streams -show_format -of json '" + path.string() + "' 2>/dev/null";
    const std::string output = runCommand(command);
    if (output.empty()) return Json::object();
    return Json::parse(output);
}

inline const Json* streamOfType(const Json& probed, const std::string& type) {
    if (!probed.contains("streams")) return nullptr;
    for (const auto& s : probed["streams"])
        if (s.value("codec_type", "") == type) return &s;
    return nullptr;
}

// `frames` of a sine at `frequency` and `amplitude`, starting at sample `first`.
inline AudioBuffer sineBuffer(AudioFormat format, int64_t first, int frames, double frequency,
                              float amplitude) {
    AudioBuffer buffer;
    buffer.format = format;
    buffer.samples.resize(static_cast<size_t>(frames) * format.channels);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(first + i) / format.sampleRate;
        const float v = amplitude * static_cast<float>(std::sin(2 * M_PI * frequency * t));
        for (int c = 0; c < format.channels; ++c)
            buffer.samples[static_cast<size_t>(i) * format.channels + c] = v;
    }
    buffer.pts = MediaTime(first, static_cast<int32_t>(format.sampleRate));
    return buffer;
}

inline AssetWriterStatus finishAndWait(AssetWriter& writer) {
    std::promise<void> done;
    writer.finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    return writer.status();
}

}  // namespace doziv::testing
