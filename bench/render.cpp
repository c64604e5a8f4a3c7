// Renders a 60 s 1080p30 recording (busy moving content, a tone, ten zooms with ramps, a round camera
// bubble) to a zoomed MP4 through ZoomPostRenderer, and the same picture with one ffmpeg command (zoompan
// with time expressions for the zooms, the bubble overlaid through a circular alpha mask, the same x264
// settings) in the same run. Reports wall and CPU seconds, speed against real time, peak memory and the
// ratio of the two.
#include "../tests/support/CommandOutput.h"
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Render/ZoomPostRenderer.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace doziv;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 60, kWidth = 1920, kHeight = 1080, kFps = 30;
constexpr double kRamp = 0.5;
constexpr int kBubble = 300, kMargin = 58;

struct Zoom {
    double start, end, scale, cx, cy;
};

// Ten zooms of 4 s every 5.5 s, in different corners, at 1.6x to 2.5x.
const std::vector<Zoom>& zooms() {
    static const std::vector<Zoom> all = [] {
        std::vector<Zoom> v;
        for (int i = 0; i < 10; ++i)
            v.push_back({1.0 + 5.5 * i, 5.0 + 5.5 * i, 1.6 + 0.1 * i, 300.0 + 150 * i, 250.0 + 60 * (i % 5)});
        return v;
    }();
    return all;
}

double zoomAt(double t) {
    double z = 1;
    for (const auto& s : zooms()) {
        const double in = std::clamp((t - s.start) / kRamp, 0.0, 1.0),
                     out = std::clamp((s.end - t) / kRamp, 0.0, 1.0);
        z += (s.scale - 1) * std::min(in, out);
    }
    return z;
}

Rect cropAt(double t) {
    double cx = kWidth / 2.0, cy = kHeight / 2.0;
    for (const auto& s : zooms())
        if (t >= s.start && t <= s.end) cx = s.cx, cy = s.cy;
    const double z = zoomAt(t), w = kWidth / z, h = kHeight / z;
    return Rect(std::clamp(cx - w / 2, 0.0, kWidth - w), std::clamp(cy - h / 2, 0.0, kHeight - h), w, h);
}

// The same zoom and centre as ffmpeg expressions of the input frame's time.
std::string zoompanFilter() {
    std::string z = "1", cx = fmt::format("{}", kWidth / 2.0), cy = fmt::format("{}", kHeight / 2.0);
    for (const auto& s : zooms()) {
        z += fmt::format("+{}*min(clip((it-{})/{},0,1),clip(({}-it)/{},0,1))", s.scale - 1, s.start, kRamp,
                         s.end, kRamp);
        cx += fmt::format("+between(it,{},{})*({}-{})", s.start, s.end, s.cx, kWidth / 2.0);
        cy += fmt::format("+between(it,{},{})*({}-{})", s.start, s.end, s.cy, kHeight / 2.0);
    }
    return fmt::format(
        "zoompan=z='{0}':x='clip(({1})-iw/zoom/2,0,iw-iw/zoom)':y='clip(({2})-ih/zoom/2,0,ih-ih/"
        "zoom)':d=1:s={3}x{4}:fps={5}",
        z, cx, cy, kWidth, kHeight, kFps);
}

struct Fixture {
    std::filesystem::path folder, master, camera;
};

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture x;
        x.folder = fs::privateTemporaryDirectory() / ("bench-render-" + makeUuidString());
        std::filesystem::create_directories(x.folder);
        x.master = x.folder / "Busy.mp4";
        x.camera = x.folder / "Busy-camera.mp4";
        int status = 0;
        test::runCommand(
            fmt::format("ffmpeg -v error -y -f lavfi -i testsrc2=s={}x{}:r={}:d={} -f lavfi -i "
                        "sine=f=330:r=48000:d={} -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p "
                        "-c:a aac '{}'",
                        kWidth, kHeight, kFps, kSeconds, kSeconds, x.master.string()),
            &status);
        if (status != 0) throw std::runtime_error("cannot make the master");
        test::runCommand(
            fmt::format("ffmpeg -v error -y -f lavfi -i testsrc=s=640x480:r=30:d={} -c:v libx264 "
                        "-preset veryfast -pix_fmt yuv420p '{}'",
                        kSeconds, x.camera.string()),
            &status);
        if (status != 0) throw std::runtime_error("cannot make the camera recording");
        return x;
    }();
    return f;
}

double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

ZoomRenderComposition composition(const ZoomRenderBuildInput& input, const std::filesystem::path& camera) {
    ZoomCameraLayerInstruction::Fields f;
    f.end = input.masterDurationSeconds;
    f.masterRect = Rect(0, 0, kWidth, kHeight);
    f.outputSize = Size{kWidth, kHeight};
    f.zoomCrop = [](double t) { return cropAt(t); };
    f.cameraTrackID = 2;
    f.cameraTimeline.events = {ZoomCameraEvent::geometry(
        0, Rect(kWidth - kBubble - kMargin, kHeight - kBubble - kMargin, kBubble, kBubble))};
    f.cameraTimeline.style.shape = "circle";
    f.cameraTimeline.style.cornerRadiusFraction = 0.5;
    auto instruction = std::make_shared<const ZoomCameraLayerInstruction>(std::move(f));
    ZoomRenderComposition c;
    c.renderSize = Size{kWidth, kHeight};
    c.frameDurationSeconds = 1.0 / kFps;
    c.durationSeconds = input.masterDurationSeconds;
    c.instructionAt = [instruction](double) { return instruction; };
    c.cameraURL = camera;
    return c;
}

void BM_RenderVersusFfmpeg(benchmark::State& state) {
    const auto& fx = fixture();
    double oursWall = 0, oursCpu = 0, theirsWall = 0, theirsCpu = 0;
    for (auto _ : state) {
        const auto ours = fx.folder / ("ours-" + makeUuidString() + ".mp4");
        ZoomRenderRequest request;
        request.masterURL = fx.master;
        request.outputURL = ours;
        request.buildComposition = [&](const ZoomRenderBuildInput& input) {
            return composition(input, fx.camera);
        };
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        ZoomPostRenderer::render(request);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        oursWall += wall;
        oursCpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
        state.SetIterationTime(wall);
        std::filesystem::remove(ours);

        const auto theirs = fx.folder / ("ffmpeg-" + makeUuidString() + ".mp4");
        const std::string command = fmt::format(
            "ffmpeg -v error -y -i '{}' -i '{}' -filter_complex "
            "\"[0:v]{}[z];[1:v]scale={}:{},format=yuva420p,"
            "geq=lum='p(X,Y)':cb='p(X,Y)':cr='p(X,Y)':a='if(lt(hypot(X-{}+0.5,Y-{}+0.5),{}),255,0)'[b];"
            "[z][b]overlay={}:{}:format=auto,format=yuv420p[v]\" -map '[v]' -map 0:a -c:v libx264 -b:v 8M "
            "-maxrate 16M -bufsize 16M -g 60 -bf 0 -coder cabac -profile:v high -color_primaries bt709 "
            "-color_trc bt709 -colorspace bt709 -c:a aac -b:a 128k -movflags +faststart '{}'",
            fx.master.string(), fx.camera.string(), zoompanFilter(), kBubble, kBubble, kBubble / 2.0,
            kBubble / 2.0, kBubble / 2.0, kWidth - kBubble - kMargin, kHeight - kBubble - kMargin,
            theirs.string());
        const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
        start = Clock::now();
        int status = 0;
        test::runCommand(command, &status);
        theirsWall += std::chrono::duration<double>(Clock::now() - start).count();
        theirsCpu += cpuSeconds(RUSAGE_CHILDREN) - childBefore;
        if (status != 0) state.SkipWithError("ffmpeg failed");
        std::filesystem::remove(theirs);
    }
    const double n = static_cast<double>(state.iterations());
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["ours_s"] = oursWall / n;
    state.counters["ffmpeg_s"] = theirsWall / n;
    state.counters["ours_cpu_s"] = oursCpu / n;
    state.counters["ffmpeg_cpu_s"] = theirsCpu / n;
    state.counters["x_realtime"] = kSeconds * n / oursWall;
    state.counters["ffmpeg_over_ours"] = theirsWall / oursWall;
    state.counters["peak_MB"] = peakMB;
    std::fprintf(
        stderr,
        "render %.1f s (CPU %.1f s, %.2fx realtime, peak %.0f MB); ffmpeg %.1f s (CPU %.1f s); ffmpeg/ours "
        "wall %.2f\n",
        oursWall / n, oursCpu / n, kSeconds * n / oursWall, peakMB, theirsWall / n, theirsCpu / n,
        theirsWall / oursWall);
}
BENCHMARK(BM_RenderVersusFfmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
