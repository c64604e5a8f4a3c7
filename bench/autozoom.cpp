// Automatic zooms on long recordings.
//
// Framing: the crop at a frame's time, asked per rendered frame the way the composition asks it (one
// time index per segment list, then the crop over the segments the index finds), over 10, 1 k and 10 k
// segments (goal: at most 1 µs per frame at 10 k); the plain walk over the whole list beside it; building
// the index; follow-path refinement per segment (a 4 s cursor path at 30 samples per second).
//
// Generation: automatic zooms from synthetic take logs of 10 min, 1 h and 4 h (10 k, 1 M and 4 M events)
// on one core: wall time per generation, the memory the log takes and generation's peak above it, and the
// growth of the time from the 10 min log (goal: the 1 h log in under a second, growth near n log n).
#include "AutoZoom/AutomaticZoomGenerator.h"
#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFollowPathRefiner.h"
#include "AutoZoom/ZoomSegmentTimeIndex.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace doziv;

const Rect master(0, 0, 2880, 1800);

// Zooms of 2 to 6 s with gaps of 1 to 4 s, a third of them follow paths, some cinematic.
const std::vector<ZoomSegment>& segmentsOf(int64_t count) {
    static std::map<int64_t, std::vector<ZoomSegment>> cache;
    auto found = cache.find(count);
    if (found != cache.end()) return found->second;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> length(2, 6), gap(1, 4), place(0, 2880);
    std::vector<ZoomSegment> segments;
    double t = 0.5;
    for (int64_t i = 0; i < count; ++i) {
        ZoomSegment segment;
        segment.id = "z" + std::to_string(i);
        segment.start = t;
        segment.end = t + length(random);
        segment.scale = 1.8;
        segment.center = {place(random), place(random) * 0.6};
        segment.otherFields["motion"] = i % 4 == 0 ? "cinematic" : "soft";
        if (i % 3 == 0) {
            segment.trackingMode = ZoomTrackingMode::follow;
            std::vector<ZoomPathKeyframe> path;
            for (double k = segment.start; k <= segment.end; k += 0.25)
                path.push_back({k, place(random), place(random) * 0.6});
            segment.centerKeyframes = std::move(path);
        }
        t = segment.end + gap(random);
        segments.push_back(std::move(segment));
    }
    return cache.emplace(count, std::move(segments)).first->second;
}

// ---- Framing ------------------------------------------------------------------------------------

void BM_CropRectPerFrameIndexed(benchmark::State& state) {
    const auto& segments = segmentsOf(state.range(0));
    const ZoomSegmentTimeIndex index(segments);
    const double duration = segments.back().end + 1;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ZoomCropEvaluator::cropRect(t, segments, index, master, ZoomMotionStyle::soft, false));
        t += 1.0 / 60;
        if (t > duration) t = 0;
    }
    state.SetLabel("ns per frame, index + crop");
}
BENCHMARK(BM_CropRectPerFrameIndexed)->Arg(10)->Arg(1000)->Arg(10000);

void BM_CropRectPerFrameWholeList(benchmark::State& state) {
    const auto& segments = segmentsOf(state.range(0));
    const double duration = segments.back().end + 1;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ZoomCropEvaluator::cropRect(t, segments, master, ZoomMotionStyle::soft, false));
        t += 1.0 / 60;
        if (t > duration) t = 0;
    }
    state.SetLabel("ns per frame, whole list walked");
}
BENCHMARK(BM_CropRectPerFrameWholeList)->Arg(10)->Arg(1000)->Arg(10000);

void BM_TimeIndexBuild(benchmark::State& state) {
    const auto& segments = segmentsOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ZoomSegmentTimeIndex(segments));
}
BENCHMARK(BM_TimeIndexBuild)->Arg(1000)->Arg(10000);

void BM_FollowRefinementPerSegment(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-60, 60);
    std::vector<ZoomPathKeyframe> path;
    double x = 1400, y = 900;
    for (int i = 0; i <= 120; ++i) {  // a cursor sampled at 30 per second for 4 s
        x += step(random);
        y += step(random);
        path.push_back({i / 30.0, x, y});
    }
    auto config = ZoomFollowPathRefiner::Config(0.15, 30, ZoomFollowSpeed::cinematic, 1);
    config.preservesTargetVisibility = state.range(0) != 0;
    config.easesPlannedMoves = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(ZoomFollowPathRefiner::refine(path, 2, master, config));
    state.SetLabel(state.range(0) ? "4 s cursor path, visibility passes" : "4 s path, spring only");
}
BENCHMARK(BM_FollowRefinementPerSegment)->Arg(0)->Arg(1);

// ---- Generation ---------------------------------------------------------------------------------

namespace generation {

using doziv::ZoomTimelineEvent;
using EventType = ZoomTimelineEvent::EventType;

// A studio take's log of `count` events over `seconds`: a click every 3 s on one of a few dozen targets,
// a typing burst after every fifth click with its field focused, a scroll run every 30 s, an application
// switch a minute, a pause every ten minutes; the rest are pointer samples heading for the next target.
// Deterministic, appended in time order as the recorder does.
doziv::ZoomTimelineDocument syntheticLog(size_t count, double seconds) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(0, 1);
    doziv::ZoomTimelineDocument document;
    document.capture = doziv::ZoomCaptureInfo::make(doziv::ZoomCaptureInfo::CaptureMode::display, 1,
                                                    doziv::Rect(0, 0, 1920, 1080), 1920, 1080);
    std::vector<ZoomTimelineEvent> actions;
    std::vector<doziv::Point> targets;
    for (int i = 0; i < 40; ++i) targets.push_back({60 + 1800 * unit(random), 60 + 960 * unit(random)});
    std::vector<std::pair<double, doziv::Point>> clicks;
    int clickNumber = 0;
    for (double t = 1; t < seconds - 1; t += 3) {
        const doziv::Point p = targets[random() % targets.size()];
        clicks.emplace_back(t, p);
        actions.push_back(ZoomTimelineEvent::make(t, EventType::click, p.x, p.y));
        if (++clickNumber % 5 == 0) {
            auto focus = ZoomTimelineEvent::make(t + 0.05, EventType::focusRegion, p.x - 100, p.y - 15);
            focus.w = 300, focus.h = 30;
            actions.push_back(focus);
            for (int k = 0; k < 12; ++k)
                actions.push_back(ZoomTimelineEvent::make(t + 0.4 + 0.15 * k, EventType::keystroke));
        }
    }
    for (double t = 15; t < seconds - 3; t += 30)
        for (int k = 0; k < 10; ++k)
            actions.push_back(ZoomTimelineEvent::make(t + 0.2 * k, EventType::scroll, 960, 540));
    for (double t = 40; t < seconds - 1; t += 60) {
        auto window = ZoomTimelineEvent::make(t, EventType::appSwitch, 300, 200);
        window.w = 1000, window.h = 700;
        actions.push_back(window);
    }
    for (double t = 300; t < seconds - 10; t += 600) {
        actions.push_back(ZoomTimelineEvent::make(t, EventType::pauseStart));
        actions.push_back(ZoomTimelineEvent::make(t + 5, EventType::pauseEnd));
    }
    const size_t samples = count > actions.size() ? count - actions.size() : 0;
    auto& events = document.timeline.events;
    events.reserve(actions.size() + samples);
    size_t nextClick = 0;
    for (size_t i = 0; i < samples; ++i) {
        const double t = seconds * double(i) / double(samples);
        while (nextClick + 1 < clicks.size() && clicks[nextClick].first < t) ++nextClick;
        const doziv::Point goal = clicks.empty() ? doziv::Point{960, 540} : clicks[nextClick].second;
        const double x = goal.x + 40 * (unit(random) - 0.5), y = goal.y + 40 * (unit(random) - 0.5);
        auto sample = ZoomTimelineEvent::make(
            t, i % 3 == 2 ? EventType::autoPathSample : EventType::cursorSample, x, y);
        if (sample.type == EventType::cursorSample)
            sample.shape = i % 7 == 0 ? doziv::ZoomCursorShape::pointingHand : doziv::ZoomCursorShape::arrow;
        events.push_back(sample);
    }
    events.insert(events.end(), actions.begin(), actions.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const ZoomTimelineEvent& a, const ZoomTimelineEvent& b) { return a.t < b.t; });
    return document;
}

doziv::ZoomSegmentGeneratorPolicy everySwitchOn() {
    doziv::ZoomSegmentGeneratorPolicy policy = doziv::ZoomSegmentGeneratorPolicy::intentAwareV1();
    policy.typingZoomEnabled = policy.scrollSuppressionEnabled = policy.rightClickZoomEnabled = true;
    policy.dragZoomEnabled = policy.dwellPreRollEnabled = policy.fieldFramingEnabled = true;
    policy.appSwitchZoomEnabled = policy.typingHoldExtensionEnabled = policy.appSwitchZoomOutEnabled = true;
    policy.pacingOverride = policy.overZoomGuardsOverride = true;
    policy.autoCursorPathOverride = policy.cursorMotionExtendsHoldsOverride = true;
    return policy;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

// The memory one generation needs above the log, in MiB, measured in a child that shares the log with
// this process: its peak is reset first, so the building of the log or an earlier size does not hide it.
double generationPeakMiB(const doziv::ZoomTimelineDocument& document, double seconds) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = statusKiB("VmRSS");
        const auto report =
            doziv::AutomaticZoomGenerator().generateWithReport(document, everySwitchOn(), seconds);
        benchmark::DoNotOptimize(report);
        const long value = statusKiB("VmHWM") - base;
        [[maybe_unused]] auto written = write(pipeFds[1], &value, sizeof value);
        _exit(0);
    }
    close(pipeFds[1]);
    long value = -1024;
    if (child < 0 || read(pipeFds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
        value = -1024;
    close(pipeFds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return double(value) / 1024.0;
}

double tenMinutesMilliseconds = 0;

// Wall time of one generation on one core; `logMiB` is what the log itself takes, `generationPeakMiB`
// what generation needs above it; `growthFrom10min` the time against the 10 min log (n log n from 10 k
// to 4 M events would be about 660).
void BM_AutomaticZoomGeneration(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    const double seconds = double(state.range(1));
    const long before = statusKiB("VmRSS");
    const auto document = syntheticLog(count, seconds);
    const double logMiB = double(statusKiB("VmRSS") - before) / 1024.0;
    const auto policy = everySwitchOn();
    size_t segments = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto report = doziv::AutomaticZoomGenerator().generateWithReport(document, policy, seconds);
        segments = report.segments.size();
        benchmark::DoNotOptimize(report);
    }
    const double perRun =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() /
        double(state.iterations());
    if (count == 10000) tenMinutesMilliseconds = perRun;
    const double generationMiB = generationPeakMiB(document, seconds);
    state.counters["events"] = double(document.timeline.events.size());
    state.counters["segments"] = double(segments);
    state.counters["logMiB"] = logMiB;
    state.counters["generationPeakMiB"] = generationMiB;
    if (tenMinutesMilliseconds > 0) state.counters["growthFrom10min"] = perRun / tenMinutesMilliseconds;
}
BENCHMARK(BM_AutomaticZoomGeneration)
    ->Args({10000, 600})
    ->Args({1000000, 3600})
    ->Args({4000000, 14400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace generation

}  // namespace

BENCHMARK_MAIN();
