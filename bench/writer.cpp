// Encodes 10 s of synthetic frames (1080p30 and 1440p60) through AssetWriter and, on the same frames,
// through the ffmpeg command line with the same x264 options, and reports wall and CPU times and ratios;
// each size also as a live recording writes it (fragmented, low-delay encoder).
// The writer's CPU time is the whole process's during its run (feeding included); ffmpeg's is the child's.
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/MediaTime.h"
#include "Video/AssetWriter.h"
#include "Video/VideoEncoderSettings.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <vector>

namespace {

using namespace doziv;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 10;
constexpr int kDistinctFrames = 30;  // cycled; enough motion that every frame is real work

struct Size {
    int width, height, fps;
    bool live;  // a fragmented master, as a recording writes: the encoder runs with low delay
};

const std::vector<std::shared_ptr<VideoFrame>>& frames(const Size& size) {
    static std::map<std::pair<int, int>, std::vector<std::shared_ptr<VideoFrame>>> cache;
    auto& all = cache[{size.width, size.height}];
    if (all.empty()) {
        const int kWidth = size.width, kHeight = size.height;
        auto& v = all;
        for (int i = 0; i < kDistinctFrames; ++i) {
            auto f = VideoFrame::make(PixelFormat::BGRA, kWidth, kHeight);
            for (int y = 0; y < kHeight; ++y) {
                uint8_t* row = f->data() + static_cast<size_t>(y) * f->stride();
                for (int x = 0; x < kWidth; ++x) {
                    const int u = x + 8 * i, w = y + 4 * i;
                    row[4 * x] = static_cast<uint8_t>((u ^ w) & 0xff);
                    row[4 * x + 1] = static_cast<uint8_t>((u * 3 + w) >> 2);
                    row[4 * x + 2] = static_cast<uint8_t>(((u / 64 + w / 64) & 1) ? 230 : 20);
                    row[4 * x + 3] = 255;
                }
            }
            v.push_back(f);
        }
    }
    return all;
}

double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double runWriter(const std::filesystem::path& path, const VideoOutputSettings& settings, const Size& size) {
    const int kWidth = size.width, kHeight = size.height, kFps = size.fps;
    const auto start = Clock::now();
    AssetWriter writer(path);
    writer.setPrefersHardwareEncoder(false);
    if (size.live) writer.setMovieFragmentInterval(MediaTime(600, 600));
    auto input = writer.makeVideoInput(settings);
    writer.add(input);
    if (!writer.startWriting())
        throw std::runtime_error(writer.error() ? writer.error()->description() : "startWriting failed");
    writer.startSession(MediaTime::zero());
    // Frames come from a pool, as captured frames do; the writer may hold them while encoding.
    auto pool = FramePool::make(PixelFormat::BGRA, kWidth, kHeight);
    for (int i = 0; i < kFps * kSeconds; ++i) {
        auto source = frames(size)[static_cast<size_t>(i % kDistinctFrames)];
        auto frame = pool->acquire();
        std::memcpy(frame->data(), source->data(), static_cast<size_t>(source->stride()) * kHeight);
        frame->pts = MediaTime(i, kFps);
        input->waitUntilReadyForMoreMediaData();
        input->append(frame);
    }
    std::promise<void> done;
    writer.finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    if (writer.status() != AssetWriterStatus::completed)
        throw std::runtime_error("the writer did not complete");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double runFfmpeg(const std::filesystem::path& path, const VideoOutputSettings& s, const Size& size) {
    const int kWidth = size.width, kHeight = size.height, kFps = size.fps;
    const int level = s.compression.level.value_or(
        VideoEncoderSettings::lowestH264Level(kWidth, kHeight, kFps, s.compression.averageBitRate));
    const int gop = s.compression.maxKeyFrameInterval > 0 ? s.compression.maxKeyFrameInterval : 2 * kFps;
    const std::string live =
        size.live ? fmt::format(
                        "-rc-lookahead {} -x264-params sliced-threads=1:sync-lookahead=0 "
                        "-movflags frag_keyframe+empty_moov+default_base_moof -frag_duration 1000000 "
                        "-flush_packets 1 ",
                        std::clamp(kFps / 10, 1, 10))
                  : std::string();
    const std::string command = fmt::format(
        "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s {}x{} -r {} -i - "
        "-vf scale=out_color_matrix=bt709:out_range=limited -pix_fmt yuv420p "
        "-c:v libx264 -preset veryfast -profile:v high -level {}.{} -b:v {} -maxrate {} -bufsize {} -g {} "
        "-bf 0 {}"
        "-coder cabac -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv '{}'",
        kWidth, kHeight, kFps, level / 10, level % 10, s.compression.averageBitRate,
        2 * s.compression.averageBitRate, 2 * s.compression.averageBitRate, gop, live, path.string());
    const auto start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) throw std::runtime_error("cannot start ffmpeg");
    for (int i = 0; i < kFps * kSeconds; ++i) {
        const auto& f = frames(size)[static_cast<size_t>(i % kDistinctFrames)];
        for (int y = 0; y < kHeight; ++y)
            std::fwrite(f->data() + static_cast<size_t>(y) * f->stride(), 1, static_cast<size_t>(kWidth) * 4,
                        pipe);
    }
    if (::pclose(pipe) != 0) throw std::runtime_error("ffmpeg failed");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_WriterVersusFfmpeg(benchmark::State& state) {
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)), state.range(3) != 0};
    frames(size);  // precompute outside the timing
    const auto settings = VideoEncoderSettings(size.width, size.height, size.fps,
                                               VideoEncoderSettings::ContentType::screenContent,
                                               VideoEncoderSettings::Quality::high)
                              .h264Settings();
    const auto folder = fs::privateTemporaryDirectory();
    double writerTotal = 0, ffmpegTotal = 0, writerCpu = 0, ffmpegCpu = 0;
    for (auto _ : state) {
        const auto ours = folder / ("bench-writer-" + makeUuidString() + ".mp4");
        const auto theirs = folder / ("bench-ffmpeg-" + makeUuidString() + ".mp4");
        const double selfBefore = cpuSeconds(RUSAGE_SELF);
        const double writerSeconds = runWriter(ours, settings, size);
        writerCpu += cpuSeconds(RUSAGE_SELF) - selfBefore;
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        const double ffmpegSeconds = runFfmpeg(theirs, settings, size);
        ffmpegCpu += cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        std::filesystem::remove(ours);
        std::filesystem::remove(theirs);
        state.SetIterationTime(writerSeconds);
        writerTotal += writerSeconds;
        ffmpegTotal += ffmpegSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["writer_s"] = writerTotal / n;
    state.counters["ffmpeg_s"] = ffmpegTotal / n;
    state.counters["ratio"] = writerTotal / ffmpegTotal;
    state.counters["writer_fps"] = size.fps * kSeconds * n / writerTotal;
    state.counters["writer_cpu_s"] = writerCpu / n;
    state.counters["ffmpeg_cpu_s"] = ffmpegCpu / n;
    state.counters["cpu_ratio"] = ffmpegCpu > 0 ? writerCpu / ffmpegCpu : 0;
    std::printf(
        "writer %.2f s (CPU %.2f s), ffmpeg %.2f s (CPU %.2f s), writer/ffmpeg wall %.2f CPU %.2f "
        "(10 s of %dx%d@%d, x264 veryfast%s)\n",
        writerTotal / n, writerCpu / n, ffmpegTotal / n, ffmpegCpu / n, writerTotal / ffmpegTotal,
        ffmpegCpu > 0 ? writerCpu / ffmpegCpu : 0.0, size.width, size.height, size.fps,
        size.live ? ", live: fragmented, low delay" : "");
}
BENCHMARK(BM_WriterVersusFfmpeg)
    ->ArgNames({"w", "h", "fps", "live"})
    ->Args({1920, 1080, 30, 0})
    ->Args({1920, 1080, 30, 1})
    ->Args({2560, 1440, 60, 0})
    ->Args({2560, 1440, 60, 1})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
