#pragma once
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <memory>
#include <optional>

namespace doziv {

// What a writer export pulls: the finished frames at the render size and the mixed audio, both on the
// export's own time line starting at zero. Video and audio are pulled from two threads at once.
class ZoomExportSampleSource {
public:
    virtual ~ZoomExportSampleSource() = default;
    // The next frame in presentation order, null at the end. Throws when producing it failed.
    virtual std::shared_ptr<const VideoFrame> nextVideoFrame() = 0;
    // The next audio, none at the end. Throws when producing it failed.
    virtual std::optional<AudioBuffer> nextAudioBuffer() = 0;
    // The audio's format; none when the export has no audio.
    virtual std::optional<AudioFormat> audioFormat() const = 0;
    // The export ends early: wake and stop whatever is producing ahead.
    virtual void stop() = 0;
};

}  // namespace doziv
