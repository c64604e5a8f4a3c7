// BGRA -> NV12 (BT.709 limited) at 1080p and 1440p: the scalar reference on one thread, the vector
// kernel on one thread, and the vector kernel in row bands on 4, 16 and the shared pool's threads;
// beside them swscale doing the same conversion (BT.709, limited range) on one thread.
#include "Utilities/ThreadPool.h"
#include "Video/PixelConversion.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <memory>
#include <random>

namespace {

using namespace doziv;

std::shared_ptr<VideoFrame> sourceFrame(int width, int height) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, width, height);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 4 * width; ++x)
            frame->data()[static_cast<size_t>(y) * frame->stride() + x] = static_cast<uint8_t>(random());
    return frame;
}

void setCounters(benchmark::State& state, int width, int height) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t{width} * height * 4);
}

void BM_BGRAToNV12Reference(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto source = sourceFrame(width, height);
    auto destination = VideoFrame::make(PixelFormat::NV12, width, height);
    for (auto _ : state) {
        PixelConversion::bgraToNV12Reference(*source, *destination);
        benchmark::DoNotOptimize(destination->data(0));
    }
    setCounters(state, width, height);
}

// range(2): threads; 0 for the shared pool.
void BM_BGRAToNV12(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto source = sourceFrame(width, height);
    auto destination = VideoFrame::make(PixelFormat::NV12, width, height);
    std::unique_ptr<ThreadPool> own;
    if (state.range(2) > 0) own = std::make_unique<ThreadPool>(static_cast<int>(state.range(2)));
    ThreadPool& pool = own ? *own : ThreadPool::shared();
    for (auto _ : state) {
        PixelConversion::bgraToNV12(*source, *destination, pool);
        benchmark::DoNotOptimize(destination->data(0));
    }
    state.counters["threads"] = pool.threadCount();
    state.counters["vector"] = PixelConversion::hasVectorKernels() ? 1 : 0;
    setCounters(state, width, height);
}

void BM_BGRAToNV12Swscale(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto source = sourceFrame(width, height);
    auto destination = VideoFrame::make(PixelFormat::NV12, width, height);
    SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_NV12,
                                         SWS_POINT, nullptr, nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(context, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const uint8_t* in[4] = {source->data(0)};
    const int inStride[4] = {source->stride(0)};
    uint8_t* out[4] = {destination->data(0), destination->data(1)};
    const int outStride[4] = {destination->stride(0), destination->stride(1)};
    for (auto _ : state) {
        sws_scale(context, in, inStride, 0, height, out, outStride);
        benchmark::DoNotOptimize(destination->data(0));
    }
    sws_freeContext(context);
    setCounters(state, width, height);
}

BENCHMARK(BM_BGRAToNV12Swscale)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BGRAToNV12Reference)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BGRAToNV12)
    ->ArgNames({"w", "h", "threads"})
    ->ArgsProduct({{1920}, {1080}, {1, 4, 16, 0}})
    ->ArgsProduct({{2560}, {1440}, {1, 4, 16, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
