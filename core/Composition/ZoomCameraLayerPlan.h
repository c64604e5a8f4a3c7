#pragma once
#include "Utilities/MediaTime.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace doziv {

// The camera layer of a recording: the camera sidecar video, its timeline, and the camera-file time at
// which the master session started (may be negative).
struct ZoomCameraLayer {
    std::filesystem::path cameraURL;
    ZoomCameraTimeline timeline;
    double masterSessionStartSeconds = 0;
    friend bool operator==(const ZoomCameraLayer&, const ZoomCameraLayer&) = default;
};

struct ZoomCameraLayerOutcome;

// What the camera-layer composition takes from the camera sidecar, decided before the composition is
// touched: where the camera's range starts (the anchor), how much of it goes in, and which stills to
// take. When the layer cannot be used the outcome says so, with the reason, so the studio can tell the
// user that the export shows the screen alone.
struct ZoomCameraLayerPlan {
    static constexpr int32_t anchorTimeScale = 600;

    // The facts of the camera file the plan needs.
    struct CameraFileFacts {
        bool hasVideoTrack = false;
        MediaTime duration;
        std::optional<MediaTime> firstPictureTime;  // presentation time of the first video frame
    };
    // Throws AssetReaderError (or any std::exception) when the file cannot be opened.
    using CameraFileProbe = std::function<CameraFileFacts(const std::filesystem::path&)>;

    // False when no camera event places the bubble: the file is not opened and there is no camera
    // track, while the camera timeline, canvas and overlays still go through the camera-layer compositor.
    bool usesCameraTrack = false;
    MediaTime anchor;          // camera-file time of the master's time 0
    MediaTime insertedLength;  // the camera range [anchor, anchor + length) goes in at time 0
    double geometryTimeOffset = 0;
    std::optional<MediaTime>
        cameraHeadStillTime;                // the camera's first picture, when it starts after the anchor
    std::optional<MediaTime> barProbeTime;  // middle of the inserted range, when bars are looked for

    static MediaTime anchorOf(double masterSessionStartSeconds);
    static ZoomCameraLayerOutcome make(const ZoomCameraLayer& layer, const MediaTime& masterDuration,
                                       const ZoomRenderBuildPolicy& policy, const CameraFileProbe& probe);
    // The first video track and duration of a camera file, through the asset reader.
    static CameraFileFacts probeCameraFile(const std::filesystem::path& file);
};

struct ZoomCameraLayerOutcome {
    std::optional<ZoomCameraLayerPlan> plan;
    // The camera layer was asked for and cannot be used: the build renders the screen alone.
    bool fellBackToScreenOnly = false;
    std::string reason;
};

}  // namespace doziv
