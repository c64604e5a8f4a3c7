#pragma once
#include "Render/ZoomExportCodec.h"
#include "Render/ZoomExportSampleSource.h"
#include "Utilities/Error.h"
#include "Video/AssetWriter.h"
#include "Video/VideoEncoderSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

// A writer export that could not be set up or broke while samples flowed, by stage.
class ZoomExportWriterSetupError : public Error {
public:
    explicit ZoomExportWriterSetupError(std::string stage)
        : Error("Writer export setup failed: " + stage), stage_(std::move(stage)) {}
    const std::string& stage() const { return stage_; }

private:
    std::string stage_;
};

// Writes a finished render to an MP4: pulls composed frames and mixed audio from a sample source and
// pushes them into an H.264/AAC writer whose bitrate, keyframe, level, colour and audio settings it
// sets itself. Video and audio are pumped on two threads side by side; the first error wins and stops
// both. Holds no state between exports.
namespace ZoomExportWriter {

using ProgressCallback = std::function<void(double)>;
using CancellationToken = std::function<bool()>;

struct Request {
    std::filesystem::path output;
    double width = 0, height = 0;
    double frameDurationSeconds = 0;  // sets the frame rate; not positive means 30 fps
    int64_t bitrate = 0;
    ZoomExportCodec codec = ZoomExportCodec::h264;
    double durationSeconds = 0;  // the session ends here; later samples are dropped
    // Fractions in [0, 0.999], strictly rising, one per whole percent, on the main thread.
    ProgressCallback progressCallback;
    CancellationToken cancellationToken;
    // Called on the video pump after each frame is appended (a seam for failure tests).
    std::function<void(int64_t frameIndex)> afterVideoAppend;
};

// Throws RenderError cancelled when the token turns true (also once the file is complete: the file
// then stays), RenderError noVideoTrack without frames, ZoomExportWriterSetupError by stage, and the
// writer's or the source's own errors as they are. Never deletes the output itself.
void exportFile(ZoomExportSampleSource& source, const Request& request);

// One over the frame duration rounded (halves away), at least 1; 30 for a duration that is not
// positive or not finite.
int frameRate(double frameDurationSeconds);
// Even dimensions (at least 2), 2 x fps keyframe interval, no B-frames, CABAC, BT.709, the H.264
// level that holds the size and macroblock rate.
VideoOutputSettings videoSettings(double width, double height, int frameRate, int64_t bitrate,
                                  ZoomExportCodec codec);
// AAC at 128 kbit/s mono or 192 kbit/s stereo; mono stays mono, anything else becomes stereo; rates
// above 48 kHz come down to 48 kHz.
AudioOutputSettings aacSettings(const std::optional<AudioFormat>& source);
// The largest listed bitrate range offer not above the target, else the smallest listed minimum.
std::optional<int64_t> aacBitrate(int64_t atMost, const std::vector<std::pair<double, double>>& listed);
// With FFmpeg's AAC encoder, which lists no ranges: min(rate x 4 x channels, target).
int64_t aacBitrate(int64_t atMost, int sampleRate, int channels);

}  // namespace ZoomExportWriter
}  // namespace doziv
