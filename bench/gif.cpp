// Exports a 30 s 1080p30 recording (busy lavfi content) as a GIF through ZoomGIFExporter and, from the
// same file, through ffmpeg's two-pass palette (palettegen, then paletteuse) at the same 12 fps and
// 640 px; reports wall time, CPU seconds and the two file sizes with their ratios.
#include "../tests/support/CommandOutput.h"
#include "Render/ZoomGIFExporter.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using namespace doziv;
using Clock = std::chrono::steady_clock;

double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const std::filesystem::path& source() {
    static const std::filesystem::path path = [] {
        const auto file = fs::privateTemporaryDirectory() / "bench-gif-source.mp4";
        int status = 0;
        test::runCommand(
            fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:d=30 "
                        "-c:v libx264 -preset veryfast -pix_fmt yuv420p '{}'",
                        file.string()),
            &status);
        if (status != 0) throw std::runtime_error("cannot make the source video");
        return file;
    }();
    return path;
}

void BM_GIFVersusFfmpegTwoPass(benchmark::State& state) {
    const auto& video = source();
    const auto folder = fs::privateTemporaryDirectory();
    double oursTotal = 0, theirsTotal = 0, oursCpu = 0, theirsCpu = 0;
    uintmax_t oursSize = 0, theirsSize = 0;
    for (auto _ : state) {
        const auto ours = folder / ("bench-gif-" + makeUuidString() + ".gif");
        const auto theirs = folder / ("bench-gif-ffmpeg-" + makeUuidString() + ".gif");
        const auto palette = folder / ("bench-gif-palette-" + makeUuidString() + ".png");

        const double selfBefore = cpuSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        ZoomGIFExporter::exportGIF(video, ours);
        const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        oursCpu += cpuSeconds(RUSAGE_SELF) - selfBefore;

        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        start = Clock::now();
        const std::string filters = "fps=12,scale=640:-1:flags=bicubic";
        test::runCommand(fmt::format("ffmpeg -nostdin -v error -y -t 30 -i '{}' -vf '{},palettegen' '{}'",
                                     video.string(), filters, palette.string()));
        test::runCommand(
            fmt::format("ffmpeg -nostdin -v error -y -t 30 -i '{}' -i '{}' -lavfi '{}[x];[x][1:v]paletteuse' "
                        "-loop 0 '{}'",
                        video.string(), palette.string(), filters, theirs.string()));
        const double theirsSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        theirsCpu += cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;

        oursSize = std::filesystem::file_size(ours);
        theirsSize = std::filesystem::file_size(theirs);
        std::filesystem::remove(ours);
        std::filesystem::remove(theirs);
        std::filesystem::remove(palette);
        state.SetIterationTime(oursSeconds);
        oursTotal += oursSeconds;
        theirsTotal += theirsSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gif_s"] = oursTotal / n;
    state.counters["ffmpeg_s"] = theirsTotal / n;
    state.counters["ratio"] = oursTotal / theirsTotal;
    state.counters["gif_cpu_s"] = oursCpu / n;
    state.counters["ffmpeg_cpu_s"] = theirsCpu / n;
    state.counters["gif_MB"] = static_cast<double>(oursSize) / 1e6;
    state.counters["ffmpeg_MB"] = static_cast<double>(theirsSize) / 1e6;
    std::printf(
        "GIF %.2f s (CPU %.2f s, %.2f MB), ffmpeg two-pass %.2f s (CPU %.2f s, %.2f MB): wall %.2f, size "
        "%.2f "
        "(30 s of 1920x1080@30 → 640x360@12)\n",
        oursTotal / n, oursCpu / n, static_cast<double>(oursSize) / 1e6, theirsTotal / n, theirsCpu / n,
        static_cast<double>(theirsSize) / 1e6, oursTotal / theirsTotal,
        theirsSize ? static_cast<double>(oursSize) / static_cast<double>(theirsSize) : 0.0);
}
BENCHMARK(BM_GIFVersusFfmpegTwoPass)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
