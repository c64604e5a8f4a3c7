// The zoom timeline sidecar on long recordings: documents of 10 k, 100 k and 300 k events are encoded
// (pretty and compact), decoded (streaming the event log, and as one tree for comparison), their head
// scanned the way a save checks the file it replaces, written by the periodic crash flush end to end,
// and copied the way the recorder copies its document under its lock before a flush (the time that
// lock is held).
#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomSidecarStreamReader.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

namespace {

using namespace doziv;
using Type = ZoomTimelineEvent::EventType;

const ZoomTimelineDocument& documentWith(int64_t count) {
    static std::map<int64_t, ZoomTimelineDocument> cache;
    auto found = cache.find(count);
    if (found != cache.end()) return found->second;
    auto capture =
        ZoomCaptureInfo::make(ZoomCaptureInfo::CaptureMode::display, 1, Rect(0, 0, 2880, 1800), 2880, 1800);
    auto document = ZoomTimelineDocument::makeForCapture(capture, std::chrono::system_clock::now());
    document.timeline.events.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 15.0;
        const double x = static_cast<double>((i * 37) % 2880 & ~1);
        const double y = static_cast<double>((i * 53) % 1800 & ~1);
        switch (i % 10) {
            case 0:
                document.timeline.events.push_back(ZoomTimelineEvent::make(t, Type::click, x, y));
                break;
            case 1: {
                auto key = ZoomTimelineEvent::make(t, Type::keystroke);
                key.label = "a";
                document.timeline.events.push_back(key);
                break;
            }
            case 2:
                document.timeline.events.push_back(ZoomTimelineEvent::make(t, Type::autoPathSample, x, y));
                break;
            default: {
                auto sample = ZoomTimelineEvent::make(t, Type::cursorSample, x, y);
                sample.cursorVisible = true;
                sample.cursorAnimationTime = t;
                document.timeline.events.push_back(sample);
            }
        }
    }
    return cache.emplace(count, std::move(document)).first->second;
}

void eventCounts(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
}

void BM_EncodePretty(benchmark::State& state) {
    const auto& document = documentWith(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(document.encodedData());
}
BENCHMARK(BM_EncodePretty)->Apply(eventCounts);

void BM_EncodeCompact(benchmark::State& state) {
    const auto& document = documentWith(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(document.encodedCompactData());
}
BENCHMARK(BM_EncodeCompact)->Apply(eventCounts);

void BM_DecodeFull(benchmark::State& state) {
    const std::string bytes = documentWith(state.range(0)).encodedData();
    for (auto _ : state) benchmark::DoNotOptimize(ZoomTimelineDocument::decode(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_DecodeFull)->Apply(eventCounts);

void BM_DecodeTreeOnly(benchmark::State& state) {
    const std::string bytes = documentWith(state.range(0)).encodedData();
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(bytes));
}
BENCHMARK(BM_DecodeTreeOnly)->Apply(eventCounts);

// The check a save makes of the file it replaces: the head of the last crash flush's compact file.
void BM_HeadScan(benchmark::State& state) {
    const std::string bytes = documentWith(state.range(0)).encodedCompactData();
    for (auto _ : state) benchmark::DoNotOptimize(ZoomSidecarStreamReader::readHead(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_HeadScan)->Apply(eventCounts);

void BM_CrashFlushEndToEnd(benchmark::State& state) {
    const auto& document = documentWith(state.range(0));
    const auto folder = fs::privateTemporaryDirectory() / "bench-sidecar";
    fs::createDirectories(folder, 0700);
    const auto sidecar = folder / "Bench.doziv-zoom.json";
    for (auto _ : state) document.writeCrashFlush(sidecar);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CrashFlushEndToEnd)->Apply(eventCounts);

// What the recorder does under its lock before a periodic flush: copy the document.
void BM_CrashFlushLockHold(benchmark::State& state) {
    const auto& document = documentWith(state.range(0));
    for (auto _ : state) {
        ZoomTimelineDocument copy = document;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CrashFlushLockHold)->Apply(eventCounts);

}  // namespace

BENCHMARK_MAIN();
