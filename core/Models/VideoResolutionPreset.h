#pragma once
#include "Video/VideoEncoderSettings.h"

#include <string>

namespace doziv {

// The video part of a recording preset.
struct VideoResolutionPreset {
    int width = 1920;
    int height = 1080;
    int frameRate = 30;
    VideoEncoderSettings::Quality quality = VideoEncoderSettings::Quality::high;
    VideoEncoderSettings::ContentType contentType = VideoEncoderSettings::ContentType::screenContent;

    VideoEncoderSettings encoderSettings() const {
        return VideoEncoderSettings(width, height, frameRate, contentType, quality);
    }
    bool operator==(const VideoResolutionPreset&) const = default;
};

}  // namespace doziv
