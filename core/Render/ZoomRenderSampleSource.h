#pragma once
#include "Render/ZoomAudioMix.h"
#include "Render/ZoomExportSampleSource.h"
#include "Render/ZoomRenderComposition.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace doziv {

class RasterContext;

// The render's pipeline behind the export writer: the master (and the camera recording) decoded on
// threads of their own, each output frame drawn by the frame compositor on a third, with bounded
// queues between the stages so decoding, drawing and encoding overlap. Audio is read on the caller's
// thread: every audio track of the master, mixed into one, with the render's volume envelope, on the
// delivered time line.
class ZoomRenderSampleSource final : public ZoomExportSampleSource {
public:
    ZoomRenderSampleSource(std::filesystem::path masterURL, ZoomRenderComposition composition,
                           std::optional<ZoomAudioMix> audioMix, RasterContext& raster);
    ~ZoomRenderSampleSource() override;

    // Starts decoding and drawing (the first call of nextVideoFrame starts it too).
    void start();

    std::shared_ptr<const VideoFrame> nextVideoFrame() override;
    std::optional<AudioBuffer> nextAudioBuffer() override;
    std::optional<AudioFormat> audioFormat() const override;
    void stop() override;

    // The number of audio tracks of the master that are mixed.
    int audioTrackCount() const;
    int64_t outputFrameCount() const;

private:
    struct Pipeline;
    struct AudioMixdown;
    std::unique_ptr<Pipeline> pipeline_;
    std::unique_ptr<AudioMixdown> audio_;
};

}  // namespace doziv
