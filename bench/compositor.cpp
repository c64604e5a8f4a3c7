// The frame compositor against an ffmpeg filter graph doing the same work on the same kind of input,
// in one run: (a) zoom crop + scale + round camera bubble with border and shadow, (b) the card look
// (reduced, blurred backdrop + rounded screen card + bubble). Frames per second of both and the ratio.
// Extra cases: a preview frame on 4 threads and a 4K export on 8 threads, and a zoom ramp against a
// static frame (a ramp rebuilds the filter tables every frame).
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Compositor/ZoomCameraLayerCompositor.h"
#include "Raster/RasterContext.h"
#include "Utilities/ThreadPool.h"
#include "Video/VideoFrame.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace doziv;
using Clock = std::chrono::steady_clock;

std::shared_ptr<VideoFrame> screenPicture(int width, int height) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame->data() + y * frame->stride() + 4 * x;
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
            p[3] = 255;
        }
    return frame;
}

ZoomCameraLayerInstruction instruction(int width, int height, bool card, bool ramp) {
    ZoomCameraLayerInstruction::Fields f;
    f.end = 1e9;
    f.masterRect = Rect(0, 0, width, height);
    f.outputSize = Size{double(width), double(height)};
    f.cameraTrackID = 2;
    ZoomCameraEvent placement;
    placement.x = width * 0.75;
    placement.y = height * 0.62;
    placement.w = height / 3.0;
    placement.h = height / 3.0;
    f.cameraTimeline.events = {placement};
    f.cameraTimeline.style.shape = "circle";
    f.cameraTimeline.style.cornerRadiusFraction = 0.5;
    f.cameraTimeline.style.borderWidth = 4;
    f.cameraTimeline.style.borderColor = std::vector<double>{1, 1, 1, 0.9};
    f.cameraTimeline.style.shadowEnabled = true;
    f.cameraTimeline.style.shadowRadius = 16;
    f.cameraTimeline.style.shadowOpacity = 0.4;
    f.cameraTimeline.style.shadowOffsetY = 6;
    if (card) f.style = CompositorRenderStyle::blurredBackdropPreset();
    const double w = width, h = height;
    f.zoomCrop = [w, h, ramp](double t) {
        const double zoom = ramp ? 1.2 + 0.8 * (0.5 + 0.5 * std::sin(t)) : 1.5;
        return Rect(w * 0.1 + 0.37, h * 0.12 + 0.61, w / zoom, h / zoom);
    };
    return ZoomCameraLayerInstruction(std::move(f));
}

std::map<int, std::unique_ptr<ThreadPool>>& pools() {
    static std::map<int, std::unique_ptr<ThreadPool>> all;
    return all;
}
ThreadPool& pool(int threads) {
    auto& slot = pools()[threads];
    if (!slot) slot = std::make_unique<ThreadPool>(threads);
    return *slot;
}

double ours(benchmark::State& state, int width, int height, bool card, bool ramp, int threads) {
    RasterContext context(pool(threads));
    ZoomCameraLayerCompositor compositor(context);
    const auto screen = screenPicture(width, height);
    const auto camera = screenPicture(1280, 720);
    const auto plan = instruction(width, height, card, ramp);
    auto outputs = FramePool::make(PixelFormat::BGRA, width, height);
    std::vector<double> frameMs;
    int frame = 0;
    for (int i = 0; i < 5; ++i) {
        auto out = outputs->acquire();
        compositor.renderFrame(plan, frame++ / 30.0, screen.get(), camera.get(), *out);
    }
    for (auto _ : state) {
        auto out = outputs->acquire();
        const auto start = Clock::now();
        compositor.renderFrame(plan, frame++ / 30.0, screen.get(), camera.get(), *out);
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        benchmark::DoNotOptimize(out->data());
    }
    std::sort(frameMs.begin(), frameMs.end());
    double total = 0;
    for (double ms : frameMs) total += ms;
    const double fps = 1000.0 * frameMs.size() / total;
    state.counters["fps"] = fps;
    state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
    return fps;
}

// The same picture through ffmpeg: lavfi sources of the same sizes, crop + scale, a circular alpha mask
// made with geq, a shadow (blurred black disc) and the overlay; the card look adds the reduced blurred
// backdrop with its dimming and the scaled card. Frames are discarded (-f null).
double ffmpegFps(int width, int height, bool card, int threads, int frames) {
    const int side = height / 3;
    const int bx = width * 3 / 4, by = height * 62 / 100;
    const int cw = static_cast<int>(width / 1.5) / 2 * 2, ch = static_cast<int>(height / 1.5) / 2 * 2;
    std::string bubble = fmt::format(
        "[1]scale={s}:{s}:flags=lanczos,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':"
        "a='if(lte(hypot(X-{h},Y-{h}),{h}),255,0)'[cam];"
        "color=black@0.4:s={s}x{s},format=rgba,geq=r=0:g=0:b=0:a='if(lte(hypot(X-{h},Y-{h}),{h}),102,0)',"
        "pad={p}:{p}:{m}:{m}:color=black@0,gblur=sigma=16[shadow];",
        fmt::arg("s", side), fmt::arg("h", side / 2), fmt::arg("p", side + 96), fmt::arg("m", 48));
    std::string graph;
    if (!card) {
        graph = fmt::format(
            "{}[0]crop={}:{}:{}:{},scale={}:{}:flags=bilinear[bg];"
            "[bg][shadow]overlay={}:{}[s1];[s1][cam]overlay={}:{}",
            bubble, cw, ch, width / 10, height / 8, width, height, bx - 48, by - 42, bx, by);
    } else {
        const int rw = static_cast<int>(width * 0.35) / 2 * 2, rh = static_cast<int>(height * 0.35) / 2 * 2;
        const int kw = static_cast<int>(width * 0.88) / 2 * 2, kh = static_cast<int>(height * 0.88) / 2 * 2;
        graph = fmt::format(
            "{}[0]crop={}:{}:{}:{},split[a][b];"
            "[a]scale={}:{}:flags=bilinear,gblur=sigma=4,eq=brightness=-0.15,scale={}:{}[back];"
            "[b]scale={}:{}:flags=bilinear[cardpic];[back][cardpic]overlay={}:{}[s0];"
            "[s0][shadow]overlay={}:{}[s1];[s1][cam]overlay={}:{}",
            bubble, cw, ch, width / 10, height / 8, rw, rh, width, height, kw, kh, (width - kw) / 2,
            (height - kh) / 2, bx - 48, by - 42, bx, by);
    }
    const std::string command = fmt::format(
        "ffmpeg -v error -nostdin -filter_threads {t} -filter_complex_threads {t} "
        "-f lavfi -i testsrc2=s={w}x{h}:r=30 -f lavfi -i testsrc2=s=1280x720:r=30 "
        "-filter_complex \"{g}\" -frames:v {n} -f null - 2>&1",
        fmt::arg("t", threads), fmt::arg("w", width), fmt::arg("h", height), fmt::arg("g", graph),
        fmt::arg("n", frames));
    const auto start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) std::fputs(line, stderr);
    if (::pclose(pipe) != 0) return 0;
    return frames / std::chrono::duration<double>(Clock::now() - start).count();
}

void sideBySide(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool card = state.range(2) != 0;
    const int threads = static_cast<int>(state.range(3));
    const double mine = ours(state, width, height, card, false, threads);
    const double peer = ffmpegFps(width, height, card, threads, 120);
    state.counters["ffmpeg_fps"] = peer;
    state.counters["ratio"] = peer > 0 ? mine / peer : 0;
    std::fprintf(stderr, "%s %dx%d, %d threads: compositor %.1f fps, ffmpeg %.1f fps, ratio %.2f\n",
                 card ? "card look" : "zoom + bubble", width, height, threads, mine, peer,
                 peer > 0 ? mine / peer : 0.0);
}
BENCHMARK(sideBySide)
    ->ArgNames({"w", "h", "card", "threads"})
    ->Args({1920, 1080, 0, 16})
    ->Args({3840, 2160, 0, 16})
    ->Args({1920, 1080, 1, 16})
    ->Args({3840, 2160, 1, 16})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// Preview (1080p on 4 threads) and export (4K on 8 threads), static and ramping zoom.
void alone(benchmark::State& state) {
    ours(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0,
         state.range(3) != 0, static_cast<int>(state.range(4)));
}
BENCHMARK(alone)
    ->ArgNames({"w", "h", "card", "ramp", "threads"})
    ->Args({1920, 1080, 0, 0, 4})
    ->Args({1920, 1080, 0, 1, 4})
    ->Args({1920, 1080, 1, 1, 4})
    ->Args({3840, 2160, 0, 0, 8})
    ->Args({3840, 2160, 0, 1, 8})
    ->Args({3840, 2160, 1, 1, 8})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
