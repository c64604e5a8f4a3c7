// Studio preview assets of a 10-minute master: the waveform envelope (goal: at most 1 s), beside
// FFmpeg's own command line decoding the same sound, with the ratio of the two; and the first 20
// filmstrip pictures (goal: at most 1 s).
#include "Services/StudioAssets/ZoomPreviewAssetsService.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A 10-minute master like ours: H.264 with a keyframe every 2 s, AAC stereo tones.
const std::filesystem::path& master() {
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-assets-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path file = std::filesystem::path(pattern) / "master.mp4";
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc=s=1280x720:r=30:d=600 -f lavfi -i "
            "\"aevalsrc='0.6*sin(2*PI*220*t)*(0.5+0.5*sin(2*PI*0.3*t))|0.4*sin(2*PI*330*t)':s=48000:d=600\" "
            "-c:v libx264 -preset ultrafast -crf 40 -g 60 -c:a aac -b:a 128k -shortest '" +
            file.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        return file;
    }();
    return path;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WaveformEnvelope10Minutes(benchmark::State& state) {
    const auto& file = master();
    double ours = 0;
    size_t levels = 0;
    for (auto _ : state) {
        ours = secondsOf(
            [&] { levels = doziv::ZoomPreviewAssetsService::generateWaveformEnvelope(file, 2048).size(); });
        benchmark::DoNotOptimize(levels);
    }
    // The peer decodes the same AAC track to nothing.
    const std::string peer = "ffmpeg -v error -i '" + file.string() + "' -vn -f null -";
    const double theirs = secondsOf([&] {
        if (std::system(peer.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    });
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["seconds"] = ours;
    state.counters["ffmpeg_s"] = theirs;
    state.counters["ratio_to_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_WaveformEnvelope10Minutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilmstripFirst20(benchmark::State& state) {
    const auto& file = master();
    std::vector<double> peaks;
    for (int i = 0; i < 20; ++i) peaks.push_back(15 + i * 29.5);  // one zoom every half minute
    int frames = 0;
    for (auto _ : state) {
        frames = 0;
        doziv::ZoomPreviewAssetsService::generateFilmstripProgressive(file, 600, 20, peaks,
                                                                      [&](doziv::ZoomFilmstripFrame f) {
                                                                          benchmark::DoNotOptimize(f.image);
                                                                          return ++frames < 20;
                                                                      });
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_FilmstripFirst20)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WaveformCacheRead(benchmark::State& state) {
    const auto& file = master();
    const auto levels = doziv::ZoomPreviewAssetsService::generateWaveformEnvelope(file, 2048);
    doziv::ZoomPreviewAssetsService::storeWaveformEnvelope(file, 2048, "flat", levels);
    for (auto _ : state) {
        auto cached = doziv::ZoomPreviewAssetsService::loadCachedWaveformEnvelope(file, 2048, "flat");
        benchmark::DoNotOptimize(cached);
    }
}
BENCHMARK(BM_WaveformCacheRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(master().parent_path());
    return 0;
}
