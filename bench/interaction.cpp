// The interaction recorder on an hour of synthetic input: one million calls (cursor trace at 60 Hz,
// clicks, drags, keys and scrolls) on a manual clock. Reports the cost of one recorder call, the memory
// that 100 k stored events take, and the periodic crash flush at 10 k, 100 k and 300 k events: how long
// the recorder's lock is held (the longest any recording call waited while the flush ran) in the steady
// state of a take (a flush every 5 s since the start) and for a first flush of a long document.
#include "Interaction/ZoomTimelineRuvozodu.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace doziv;
using SteadyClock = std::chrono::steady_clock;

struct Manual {
    std::atomic<double> now{0};
};

std::unique_ptr<ZoomTimelineRuvozodu> makeRecorder(const std::shared_ptr<Manual>& clock) {
    auto capture =
        ZoomCaptureInfo::make(ZoomCaptureInfo::CaptureMode::display, 1, Rect(0, 0, 2880, 1800), 2880, 1800);
    auto recorder = std::make_unique<ZoomTimelineRuvozodu>(
        capture, [clock]() -> std::optional<double> { return clock->now.load(); });
    recorder->setCursorTraceEnabled(true);
    recorder->setOverlayChannelsEnabled(true);
    return recorder;
}

// Call i of the synthetic hour (60 calls a second): the pointer moves every call; every 2 s a click, every
// 10 s a drag, typing bursts and scrolls in between.
void feed(ZoomTimelineRuvozodu& recorder, Manual& clock, int64_t i) {
    const double t = double(i) / 60.0;
    clock.now.store(t);
    const Point p{double((i * 7) % 2880), double((i * 3) % 1800)};
    switch (i % 120) {
        case 0:
            recorder.recordClick(p, 0.01);
            break;
        case 30:
            recorder.recordHoldStart(p);
            break;
        case 45:
            recorder.recordHoldEnd(p);
            break;
        case 46:
            recorder.recordDragEnd(p, 0.25, 0.01);
            break;
        case 60:
        case 64:
        case 68:
        case 72:
        case 76:
            recorder.recordKeystroke("k", false);
            break;
        case 90:
            recorder.recordScroll(p);
            break;
        default:
            if (i % 120 > 30 && i % 120 < 45)
                recorder.recordPathSample(p);
            else if (i % 120 > 90)
                recorder.recordAutoPathSample(p);
            else
                recorder.recordCursorSample(p, ZoomCursorShape::arrow, true);
    }
}

// The cost of one recorder call over the hour (1 M calls); repetitions give the median.
void BM_RecorderCall(benchmark::State& state) {
    const int64_t calls = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = std::make_shared<Manual>();
        auto recorder = makeRecorder(clock);
        state.ResumeTiming();
        for (int64_t i = 0; i < calls; ++i) feed(*recorder, *clock, i);
        state.PauseTiming();
        state.counters["events"] = double(recorder->eventCount());
        recorder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * calls);
    state.counters["ns_per_call"] =
        benchmark::Counter(double(calls) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecorderCall)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Heap in use, small blocks and the large ones served by mmap alike.
size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap bytes per stored event, measured around a recorder holding `count` clicks.
void BM_MemoryPer100kEvents(benchmark::State& state) {
    const int64_t count = state.range(0);
    double perEvent = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto clock = std::make_shared<Manual>();
        auto recorder = makeRecorder(clock);
        for (int64_t i = 0; i < count; ++i) {
            clock->now.store(double(i) * 0.01);
            recorder->recordClick({double(i % 2000), double(i % 1000)}, 0);
        }
        const size_t after = heapInUse();
        perEvent = double(after - before) / double(count);
        benchmark::DoNotOptimize(recorder);
    }
    state.counters["bytes_per_event"] = perEvent;
    state.counters["MiB_per_100k"] = perEvent * 100000 / (1024.0 * 1024.0);
}
BENCHMARK(BM_MemoryPer100kEvents)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A crash flush at `count` events while another thread keeps recording: the longest that thread's call
// took is the time the flush held the recorder's lock. range(1): 1 = steady state (flushed every 5 s of
// the take so far), 0 = the first flush of the whole document.
void BM_CrashFlush(benchmark::State& state) {
    const int64_t count = state.range(0);
    const bool steady = state.range(1) == 1;
    const auto folder = std::filesystem::temp_directory_path() / "doziv-bench-interaction";
    std::filesystem::create_directories(folder);
    const auto video = folder / "take.mp4";
    double worstStallMs = 0, flushMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = std::make_shared<Manual>();
        auto recorder = makeRecorder(clock);
        int64_t i = 0;
        double nextFlush = 5;
        while (int64_t(recorder->eventCount()) < count) {
            recorder->recordClick({double(i % 2000), double(i % 1000)}, 0);
            clock->now.store(double(++i) / 60.0);
            if (steady && clock->now.load() >= nextFlush) {
                recorder->flushSnapshot(video, std::nullopt);
                nextFlush += 5;
            }
        }
        recorder->recordClick({1, 1}, 0);  // something new for the measured flush to write
        std::atomic<bool> done = false;
        std::atomic<int64_t> worstNs = 0;
        std::thread recording([&] {
            int64_t j = i;
            while (!done.load()) {
                const auto start = SteadyClock::now();
                recorder->recordKeystroke(std::nullopt, false);
                const int64_t ns = (SteadyClock::now() - start).count();
                worstNs = std::max(worstNs.load(), ns);
                clock->now.store(double(++j) / 60.0);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        state.ResumeTiming();
        const auto start = SteadyClock::now();
        recorder->flushSnapshot(video, std::nullopt);
        flushMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        state.PauseTiming();
        done = true;
        recording.join();
        worstStallMs = double(worstNs.load()) / 1e6;
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.counters["lock_held_ms_max"] = worstStallMs;
    state.counters["flush_ms"] = flushMs;
}
BENCHMARK(BM_CrashFlush)
    ->ArgsProduct({{10'000, 100'000, 300'000}, {1, 0}})
    ->ArgNames({"events", "steady"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
