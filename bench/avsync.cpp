// Audio/video synchronisation of a real take: a stimulus flashes the whole screen white and plays a
// 1 kHz beep into the default output together, once per second; `doziv-engine record` (microphone and
// system audio) and `ffmpeg -f x11grab -f pulse` (the output's monitor and the microphone, mixed)
// record it in the same run. In each master every flash's first white frame is paired with its beep's
// onset: offset = flash − beep, per second. Reported: the mean minus half a frame (a flash waits half a
// frame on average for the next grab), the spread (largest minus smallest), the drift per hour (the
// slope of the offsets), and the first second's offset.
// DOZIV_BENCH_SECONDS overrides the 60 s take. Run under scripts/with-desktop.
#include "../tests/support/CommandOutput.h"
#include "BenchDuration.h"
#include "Device/Linux/PulseContext.h"
#include "Video/AssetReader.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fsys = std::filesystem;

std::string selfPath;
constexpr double kFrameRate = 30;
constexpr int kRate = 48000;
constexpr double kBeepSeconds = 0.1;

pid_t spawn(const std::vector<std::string>& args, const std::string& output = "") {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& s : copy) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// MARK: - The stimulus (a child process)

// Audio of a playback stream: silence with a beep at every whole second of the stream (from the
// second on); the flash follows the stream's own playback clock, so both reach the output together.
struct Beeper {
    std::atomic<uint64_t> written{0};
    static void write(pa_stream* stream, size_t bytes, void* userdata) {
        auto* self = static_cast<Beeper*>(userdata);
        std::vector<float> samples(bytes / sizeof(float));
        for (auto& s : samples) {
            const uint64_t n = self->written++;
            const uint64_t inSecond = n % kRate;
            const bool beeping = n >= kRate && inSecond < static_cast<uint64_t>(kBeepSeconds * kRate);
            s = beeping
                    ? 0.5f *
                          static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * double(inSecond) / kRate))
                    : 0.0f;
        }
        pa_stream_write(stream, samples.data(), samples.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }
};

int stimulus() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint16_t width = screen->width_in_pixels, height = screen->height_in_pixels;
    const xcb_window_t window = xcb_generate_id(connection);
    uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    xcb_gcontext_t black = xcb_generate_id(connection), white = xcb_generate_id(connection);
    uint32_t b[] = {screen->black_pixel}, w[] = {screen->white_pixel};
    xcb_create_gc(connection, black, window, XCB_GC_FOREGROUND, b);
    xcb_create_gc(connection, white, window, XCB_GC_FOREGROUND, w);
    const xcb_rectangle_t all{0, 0, width, height};
    const auto paint = [&](xcb_gcontext_t gc) {
        xcb_poly_fill_rectangle(connection, window, gc, 1, &all);
        xcb_flush(connection);
    };
    paint(black);

    auto context = doziv::PulseContext::connect();
    Beeper beeper;
    pa_stream* stream = nullptr;
    {
        doziv::PulseContext::Lock lock(*context);
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
        stream = pa_stream_new(context->context(), "Doziv A/V stimulus", &spec, nullptr);
        pa_stream_set_write_callback(stream, &Beeper::write, &beeper);
        pa_buffer_attr attr;
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(40'000, &spec));
        pa_stream_connect_playback(
            stream, nullptr, &attr,
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                           PA_STREAM_AUTO_TIMING_UPDATE),
            nullptr, nullptr);
    }
    // The flash follows what the output plays now: the stream's interpolated playback time.
    uint64_t second = 1;
    bool lit = false;
    for (;;) {
        pa_usec_t played = 0;
        {
            doziv::PulseContext::Lock lock(*context);
            if (pa_stream_get_state(stream) != PA_STREAM_READY || pa_stream_get_time(stream, &played) < 0)
                played = 0;
        }
        const double t = static_cast<double>(played) / 1e6;
        if (!lit && t >= static_cast<double>(second)) {
            paint(white);
            lit = true;
        } else if (lit && t >= static_cast<double>(second) + kBeepSeconds) {
            paint(black);
            lit = false;
            ++second;
        }
        if (xcb_connection_has_error(connection)) return 0;
        std::this_thread::sleep_for(250us);
    }
}

// MARK: - Analysis

struct Onsets {
    std::vector<double> flashes;  // first white frame of each flash, seconds
    std::vector<double> beeps;    // beep onsets, seconds
};

double meanLuma(const doziv::VideoFrame& frame) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < frame.height(); y += 16) {
        const uint8_t* row = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride());
        for (int x = 0; x < frame.width(); x += 16, ++count)
            sum += 0.0722 * row[x * 4] + 0.7152 * row[x * 4 + 1] + 0.2126 * row[x * 4 + 2];
    }
    return count ? sum / count : 0;
}

Onsets findOnsets(const fsys::path& file) {
    Onsets onsets;
    {
        doziv::AssetReader reader(file, true, false);
        bool wasLit = false;
        while (auto frame = reader.nextVideoFrame()) {
            const bool lit = meanLuma(*frame) > 128;
            if (lit && !wasLit) onsets.flashes.push_back(frame->pts.seconds());
            wasLit = lit;
        }
    }
    doziv::AssetReader reader(file, false, true);
    std::vector<float> mono;
    double start = NAN;
    int rate = kRate;
    while (auto buffer = reader.nextAudioBuffer()) {
        if (std::isnan(start)) start = buffer->pts.seconds();
        rate = static_cast<int>(buffer->format.sampleRate);
        for (size_t i = 0; i < buffer->frameCount(); ++i) {
            float sum = 0;
            for (int c = 0; c < buffer->format.channels; ++c)
                sum += buffer->samples[i * buffer->format.channels + c];
            mono.push_back(sum / static_cast<float>(buffer->format.channels));
        }
    }
    // 1 kHz level in 8 ms Hann windows every millisecond; an onset is where the level first reaches
    // half of that beep's level, taken at the window's centre.
    const int window = rate / 125, hop = rate / 1000;
    std::vector<double> hann(static_cast<size_t>(window));
    for (int i = 0; i < window; ++i)
        hann[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (window - 1));
    std::vector<double> level;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * 1000 / rate);
    for (size_t at = 0; at + static_cast<size_t>(window) <= mono.size(); at += static_cast<size_t>(hop)) {
        double s1 = 0, s2 = 0;
        for (int i = 0; i < window; ++i) {
            const double s0 =
                mono[at + static_cast<size_t>(i)] * hann[static_cast<size_t>(i)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        level.push_back(std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)));
    }
    double loudest = 0;
    for (double l : level) loudest = std::max(loudest, l);
    for (size_t i = 1; i < level.size(); ++i) {
        if (!(level[i] >= 0.5 * loudest * 0.5 && level[i - 1] < 0.5 * loudest * 0.5)) continue;
        // Half of this beep's own level, within its first 50 ms.
        double peak = 0;
        for (size_t j = i; j < std::min(level.size(), i + 50); ++j) peak = std::max(peak, level[j]);
        size_t k = i;
        while (k > 0 && level[k - 1] >= 0.5 * peak) --k;
        while (k < level.size() && level[k] < 0.5 * peak) ++k;
        const double centre = (static_cast<double>(k * static_cast<size_t>(hop)) + window / 2.0) / rate;
        if (onsets.beeps.empty() || start + centre - onsets.beeps.back() > 0.5)
            onsets.beeps.push_back(start + centre);
        i += 200;  // past this beep
    }
    return onsets;
}

struct Figures {
    std::vector<std::pair<double, double>> offsets;  // (flash time, flash − beep) in seconds
    double meanMinusHalfFrame = NAN, spread = NAN, driftPerHour = NAN, first = NAN;
};

Figures measure(const fsys::path& file) {
    Figures f;
    const auto onsets = findOnsets(file);
    for (double flash : onsets.flashes) {
        const auto nearest =
            std::min_element(onsets.beeps.begin(), onsets.beeps.end(),
                             [&](double a, double b) { return std::abs(a - flash) < std::abs(b - flash); });
        if (nearest != onsets.beeps.end() && std::abs(*nearest - flash) < 0.49)
            f.offsets.emplace_back(flash, flash - *nearest);
    }
    if (f.offsets.empty()) return f;
    double sum = 0, lo = 1e9, hi = -1e9, st = 0, so = 0, stt = 0, sto = 0;
    for (const auto& [t, o] : f.offsets) {
        sum += o;
        lo = std::min(lo, o);
        hi = std::max(hi, o);
        st += t;
        so += o;
        stt += t * t;
        sto += t * o;
    }
    const double n = static_cast<double>(f.offsets.size());
    f.meanMinusHalfFrame = sum / n - 0.5 / kFrameRate;
    f.spread = hi - lo;
    const double denominator = n * stt - st * st;
    f.driftPerHour = denominator > 0 ? (n * sto - st * so) / denominator * 3600 : NAN;
    f.first = f.offsets.front().second - 0.5 / kFrameRate;
    return f;
}

void print(const char* who, const Figures& f) {
    std::printf("%s: %zu flashes paired; per second (flash − beep − half a frame, ms):", who,
                f.offsets.size());
    for (size_t i = 0; i < f.offsets.size(); ++i)
        std::printf("%s%.1f", i % 15 ? " " : "\n  ", (f.offsets[i].second - 0.5 / kFrameRate) * 1000);
    std::printf("\n  mean %.1f ms, first %.1f ms, spread %.1f ms, drift %.1f ms/h\n",
                f.meanMinusHalfFrame * 1000, f.first * 1000, f.spread * 1000, f.driftPerHour * 1000);
}

void AvSync(benchmark::State& state) {
    const double seconds = doziv::bench::benchSeconds();
    const fsys::path folder = fsys::temp_directory_path() / fmt::format("doziv-avsync-{}", getpid());
    fsys::create_directories(folder);
    const fsys::path engine =
        fsys::path(selfPath).parent_path().parent_path() / "tools/doziv-engine/doziv-engine";
    std::string monitor;
    try {
        monitor = doziv::PulseContext::shared()->serverInfo().defaultSinkName + ".monitor";
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const std::string size = fmt::format("{}x{}", screen->width_in_pixels, screen->height_in_pixels);
    xcb_disconnect(x);

    for (auto _ : state) {
        const pid_t stimulusPid = spawn({selfPath, "--stimulus"});
        std::this_thread::sleep_for(1500ms);
        const fsys::path enginePath = folder / "engine.txt", peerFile = folder / "peer.mp4";
        const pid_t enginePid = spawn({engine.string(), "record", "--seconds", fmt::format("{}", seconds),
                                       "--root", (folder / "takes").string()},
                                      enginePath.string());
        const pid_t peerPid = spawn({"ffmpeg",
                                     "-v",
                                     "error",
                                     "-y",
                                     "-f",
                                     "x11grab",
                                     "-framerate",
                                     "30",
                                     "-video_size",
                                     size,
                                     "-i",
                                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0",
                                     "-f",
                                     "pulse",
                                     "-i",
                                     monitor,
                                     "-f",
                                     "pulse",
                                     "-i",
                                     "default",
                                     "-filter_complex",
                                     "[1:a][2:a]amix=inputs=2:normalize=0[a]",
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "[a]",
                                     "-t",
                                     fmt::format("{}", seconds),
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "ultrafast",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-c:a",
                                     "aac",
                                     peerFile.string()});
        int status = 0;
        waitpid(enginePid, &status, 0);
        waitpid(peerPid, nullptr, 0);
        stopProcess(stimulusPid);
        std::string master = doziv::test::runCommand("tail -n 1 '" + enginePath.string() + "'");
        while (!master.empty() && (master.back() == '\n' || master.back() == ' ')) master.pop_back();
        if (master.empty() || !fsys::exists(master)) {
            state.SkipWithError("the engine made no master");
            break;
        }
        const Figures ours = measure(master), peer = measure(peerFile);
        print("doziv-engine record", ours);
        print("ffmpeg x11grab + pulse", peer);
        state.counters["offset_ms"] = ours.meanMinusHalfFrame * 1000;
        state.counters["first_ms"] = ours.first * 1000;
        state.counters["spread_ms"] = ours.spread * 1000;
        state.counters["drift_ms_per_h"] = ours.driftPerHour * 1000;
        state.counters["peer_offset_ms"] = peer.meanMinusHalfFrame * 1000;
        state.counters["peer_spread_ms"] = peer.spread * 1000;
        state.counters["peer_drift_ms_per_h"] = peer.driftPerHour * 1000;
    }
    std::error_code ignored;
    fsys::remove_all(folder, ignored);
}
BENCHMARK(AvSync)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    selfPath = fsys::canonical("/proc/self/exe").string();
    if (argc > 1 && std::string(argv[1]) == "--stimulus") return stimulus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
