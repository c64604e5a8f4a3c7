// doziv-frame: draws one composed frame of a recording to a PNG, the way preview and export draw it:
// the zoomed screen, and the camera bubble when the recording has a finished camera sidecar.
//
//   doziv-frame MASTER --time SECONDS --out FILE.png [--zoom Z] [--center X,Y] [--card]
//
// Without a camera track in the edit document the bubble stands in the bottom-right corner, round, with
// a white border and a soft shadow.
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Compositor/ZoomCameraLayerCompositor.h"
#include "Raster/FontRegistry.h"
#include "Raster/ImageEncoder.h"
#include "Raster/RasterContext.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Video/AssetReader.h"
#include "Video/VideoFrame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace doziv;

int usage() {
    std::fprintf(
        stderr,
        "usage: doziv-frame MASTER --time SECONDS --out FILE.png [--zoom Z] [--center X,Y] [--card]\n");
    return 2;
}

std::shared_ptr<VideoFrame> frameAt(const std::filesystem::path& path, double seconds) {
    AssetReader reader(path, true, false);
    reader.seek(MediaTime::fromSeconds(std::max(seconds, 0.0), 600));
    return reader.nextVideoFrame();
}

struct CameraSync {
    double masterSessionStartSeconds = 0;
    double cameraSessionStartSeconds = 0;
};

// The finished synchronisation file beside the master; none while it is provisional or unreadable.
std::optional<CameraSync> readSync(const std::filesystem::path& file) {
    try {
        const Json json = Json::parse(fs::readFile(file, 1 << 20));
        for (const char* key : {"version", "cameraSessionStartSeconds", "masterSessionStartSeconds", "width",
                                "height", "nominalFrameRate"})
            if (!json.contains(key) || !json.at(key).is_number()) return std::nullopt;
        if (json.contains("isProvisional") && json.at("isProvisional").is_boolean() &&
            json.at("isProvisional").get<bool>())
            return std::nullopt;
        return CameraSync{json.at("masterSessionStartSeconds").get<double>(),
                          json.at("cameraSessionStartSeconds").get<double>()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::filesystem::path master = argv[1];
    double time = 0, zoom = 1;
    std::optional<std::pair<double, double>> centre;
    std::string out;
    bool card = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--time" && i + 1 < argc)
            time = std::atof(next());
        else if (arg == "--zoom" && i + 1 < argc)
            zoom = std::max(1.0, std::atof(next()));
        else if (arg == "--center" && i + 1 < argc) {
            double x = 0, y = 0;
            if (std::sscanf(next(), "%lf,%lf", &x, &y) != 2) return usage();
            centre = std::make_pair(x, y);
        } else if (arg == "--out" && i + 1 < argc)
            out = next();
        else if (arg == "--card")
            card = true;
        else
            return usage();
    }
    if (out.empty() || !std::isfinite(time)) return usage();

    try {
        FontRegistry::registerBundledFonts();
        auto screen = frameAt(master, time);
        if (!screen) {
            std::fprintf(stderr, "doziv-frame: no video frame at %.3f s in %s\n", time, master.c_str());
            return 1;
        }
        const double width = screen->width(), height = screen->height();
        ZoomCameraLayerInstruction::Fields fields;
        fields.end = 1e9;
        fields.masterRect = Rect(0, 0, width, height);
        fields.outputSize = Size{width, height};
        const double cx = centre ? centre->first : width / 2, cy = centre ? centre->second : height / 2;
        const double cw = width / zoom, ch = height / zoom;
        const Rect crop(std::clamp(cx - cw / 2, 0.0, width - cw), std::clamp(cy - ch / 2, 0.0, height - ch),
                        cw, ch);
        fields.zoomCrop = [crop](double) { return crop; };
        if (card) fields.style = CompositorRenderStyle::blurredBackdropPreset();

        // The camera sidecar: B-camera.mp4 and B-camera-sync.json beside the master B.ext.
        auto base = master;
        base.replace_extension();
        const std::filesystem::path cameraFile = base.string() + "-camera.mp4";
        const auto sync = readSync(base.string() + "-camera-sync.json");
        std::shared_ptr<VideoFrame> camera;
        if (sync && std::filesystem::exists(cameraFile)) {
            fields.cameraTrackID = 2;
            fields.geometryTimeOffset = std::max(sync->masterSessionStartSeconds, 0.0);
            camera =
                frameAt(cameraFile, time + sync->masterSessionStartSeconds - sync->cameraSessionStartSeconds);
            ZoomCameraEvent placement;
            const double side = std::round(height * 0.28);
            placement.t = 0;
            placement.x = width - side - std::round(0.03 * width);
            placement.y = height - side - std::round(0.03 * width);
            placement.w = side;
            placement.h = side;
            fields.cameraTimeline.events = {placement};
            fields.cameraTimeline.mirrored = true;
            fields.cameraTimeline.style.shape = "circle";
            fields.cameraTimeline.style.cornerRadiusFraction = 0.5;
            fields.cameraTimeline.style.borderWidth = 4;
            fields.cameraTimeline.style.borderColor = std::vector<double>{1, 1, 1, 0.9};
            fields.cameraTimeline.style.shadowEnabled = true;
            fields.cameraTimeline.style.shadowRadius = 18;
            fields.cameraTimeline.style.shadowOpacity = 0.45;
            fields.cameraTimeline.style.shadowOffsetY = 8;
        } else {
            std::fprintf(stderr,
                         "doziv-frame: no finished camera sidecar beside %s; drawing the screen only\n",
                         master.c_str());
        }
        ZoomCameraLayerInstruction instruction(std::move(fields));
        ZoomCameraLayerCompositor compositor(RasterContext::shared());
        auto output = VideoFrame::make(PixelFormat::BGRA, screen->width(), screen->height());
        compositor.renderFrame(instruction, time, screen.get(), camera.get(), *output);
        ImageEncoder::writePng(PixelView::of(*output), out);
        std::printf("%s\n", out.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "doziv-frame: %s\n", errorText(error).c_str());
        return 1;
    }
}
