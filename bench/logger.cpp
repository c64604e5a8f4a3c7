// The file logger: what a log call costs the calling (UI) thread, and how many lines a second reach
// the file. Goal: at most 5 µs on the caller per line.
#include "Utilities/FileLogger.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

std::filesystem::path makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-logger-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

doziv::FileLogger::Options optionsIn(const std::filesystem::path& folder) {
    doziv::FileLogger::Options options;
    options.directory = folder;
    options.queueCapacity = 1 << 20;
    return options;
}

const std::string message =
    "[RecordingCoordinator] Screen frame 1234 appended at 41.233 s (queue depth 2, user jane@example.com)";

// Caller cost: the hand-off only; the writer drains in the background.
void BM_LogCallOnCallerThread(benchmark::State& state) {
    const auto folder = makeFolder();
    {
        doziv::FileLogger logger(optionsIn(folder));
        logger.initialize();
        logger.flush();
        for (auto _ : state) logger.log(doziv::LogLevel::info, message, __FILE__, __LINE__);
        logger.flush();
        state.counters["dropped"] = static_cast<double>(logger.droppedLineCount());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LogCallOnCallerThread)->Iterations(200'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Throughput: lines logged and written to the file, synchronised at the end.
void BM_LinesWrittenPerSecond(benchmark::State& state) {
    const auto folder = makeFolder();
    {
        doziv::FileLogger logger(optionsIn(folder));
        logger.initialize();
        logger.flush();
        for (auto _ : state) {
            for (int i = 0; i < 10'000; ++i) logger.log(doziv::LogLevel::info, message, __FILE__, __LINE__);
            logger.flush();
        }
        state.counters["lines/s"] = benchmark::Counter(10'000.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LinesWrittenPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
