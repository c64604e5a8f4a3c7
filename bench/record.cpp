// Recording the screen through the real coordinator (X11 capture, PulseAudio microphone and monitor,
// mixer, libx264 writer) beside `ffmpeg -f x11grab` on the same display for the same time.
// 1080p30 records $DISPLAY; 1440p60 starts its own 2560x1440 Xvfb. A small animator keeps a square
// moving on screen at 60 Hz so capture sees real changes. Each recorder runs in its own process, so
// both CPU figures come from wait4's rusage of the whole process.
// Each recorder's process is also sampled (CPU, resident memory) into a benchmark report; the two
// reports are compared, and with DOZIV_BENCH_REPORT_DIR set they are written there as JSON and
// Markdown. The master's frame times give the frame slots left empty.
// DOZIV_BENCH_SECONDS overrides the 60 s per recording. Run under scripts/with-desktop.
#include "../tests/support/CommandOutput.h"
#include "BenchDuration.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Device/DeviceEnumerator.h"
#include "IPC/IPCHandler.h"
#include "Utilities/BenchmarkReport.h"
#include "Utilities/Log.h"
#include "Video/VideoEncoderSettings.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string selfPath;

// Spawns argv with DISPLAY set; stdout to `output` when given.
pid_t spawn(const std::vector<std::string>& args, const std::string& display,
            const std::string& output = "") {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) envText.emplace_back(*e);
    envText.push_back("DISPLAY=" + display);
    std::vector<char*> envp, argv;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = args;
    for (auto& s : copy) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Waits for pid; its CPU seconds, or -1 when it failed.
double waitForCpu(pid_t pid, int* exitStatus = nullptr) {
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    if (exitStatus) *exitStatus = status;
    return cpuSeconds(usage);
}

void stopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

double probe(const fs::path& file, const std::string& arguments) {
    return std::strtod(doziv::test::runCommand("ffprobe -v error " + arguments + " -of csv=p=0 '" +
                                               file.string() + "' 2>/dev/null")
                           .c_str(),
                       nullptr);
}

// Frame slots of the master's video that hold no frame: gaps between packets beyond one slot.
long long missingSlots(const fs::path& file, int rate) {
    std::istringstream text(doziv::test::runCommand(
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" + file.string() +
        "' 2>/dev/null"));
    std::vector<double> times;
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) times.push_back(std::strtod(line.c_str(), nullptr));
    std::sort(times.begin(), times.end());
    long long missing = 0;
    for (size_t i = 1; i < times.size(); ++i)
        missing += std::max(0LL, std::llround((times[i] - times[i - 1]) * rate) - 1);
    return missing;
}

// MARK: - The animator (a child process): a square crossing a window at 60 Hz.

int animate() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint16_t width = screen->width_in_pixels, height = screen->height_in_pixels;
    xcb_window_t window = xcb_generate_id(connection);
    uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    xcb_gcontext_t black = xcb_generate_id(connection), white = xcb_generate_id(connection);
    uint32_t b[] = {screen->black_pixel}, w[] = {screen->white_pixel};
    xcb_create_gc(connection, black, window, XCB_GC_FOREGROUND, b);
    xcb_create_gc(connection, white, window, XCB_GC_FOREGROUND, w);
    const int16_t side = static_cast<int16_t>(height / 4);
    for (int step = 0;; ++step) {
        const int16_t x = static_cast<int16_t>((step * 12) % (width - side));
        const int16_t y = static_cast<int16_t>((height - side) / 2);
        xcb_rectangle_t clear{0, y, width, static_cast<uint16_t>(side)};
        xcb_poly_fill_rectangle(connection, window, white, 1, &clear);
        xcb_rectangle_t square{x, y, static_cast<uint16_t>(side), static_cast<uint16_t>(side)};
        xcb_poly_fill_rectangle(connection, window, black, 1, &square);
        xcb_flush(connection);
        if (xcb_connection_has_error(connection)) return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(16'667));
    }
}

// MARK: - The coordinator's recording (a child process)

// The production writer, counting how often the video input was not ready and what it took.
struct Counts {
    std::atomic<int64_t> videoNotReady{0};
    std::atomic<int64_t> videoAppended{0};
    std::atomic<int64_t> videoRefused{0};
};

class CountingInput final : public doziv::RecordingCoordinator::MasterWriterInput {
public:
    CountingInput(std::shared_ptr<doziv::AssetWriterInput> input, Counts* counts)
        : input(std::move(input)), counts(counts) {}
    doziv::AssetWriterInput::MediaType mediaType() const override { return input->mediaType(); }
    bool isReadyForMoreMediaData() const override {
        bool ready = input->isReadyForMoreMediaData();
        if (!ready && isVideo()) ++counts->videoNotReady;
        return ready;
    }
    bool append(std::shared_ptr<const doziv::VideoFrame> frame) override {
        bool ok = input->append(std::move(frame));
        ++(ok ? counts->videoAppended : counts->videoRefused);
        return ok;
    }
    bool append(const doziv::AudioBuffer& buffer) override { return input->append(buffer); }
    void markAsFinished() override { input->markAsFinished(); }
    bool isVideo() const { return input->mediaType() == doziv::AssetWriterInput::MediaType::video; }
    std::shared_ptr<doziv::AssetWriterInput> input;
    Counts* counts;
};

class CountingWriter final : public doziv::RecordingCoordinator::MasterWriter {
public:
    CountingWriter(const fs::path& url, Counts* counts)
        : writer(std::make_unique<doziv::AssetWriter>(url)), counts(counts) {}
    fs::path outputURL() const override { return writer->outputURL(); }
    std::shared_ptr<doziv::RecordingCoordinator::MasterWriterInput> makeVideoInput(
        const doziv::VideoOutputSettings& s) override {
        return std::make_shared<CountingInput>(writer->makeVideoInput(s), counts);
    }
    std::shared_ptr<doziv::RecordingCoordinator::MasterWriterInput> makeAudioInput(
        const doziv::AudioOutputSettings& s) override {
        return std::make_shared<CountingInput>(writer->makeAudioInput(s), counts);
    }
    bool canAdd(const std::shared_ptr<doziv::RecordingCoordinator::MasterWriterInput>& input) const override {
        auto counting = std::dynamic_pointer_cast<CountingInput>(input);
        return counting && writer->canAdd(counting->input);
    }
    void add(const std::shared_ptr<doziv::RecordingCoordinator::MasterWriterInput>& input) override {
        if (auto counting = std::dynamic_pointer_cast<CountingInput>(input)) writer->add(counting->input);
    }
    void setMovieFragmentInterval(doziv::MediaTime interval) override {
        writer->setMovieFragmentInterval(interval);
    }
    doziv::MediaTime movieFragmentInterval() const override { return writer->movieFragmentInterval(); }
    bool startWriting() override { return writer->startWriting(); }
    void startSession(doziv::MediaTime t) override { writer->startSession(t); }
    void endSession(doziv::MediaTime t) override { writer->endSession(t); }
    void finishWriting(std::function<void()> completion) override {
        writer->finishWriting(std::move(completion));
    }
    void cancelWriting() override { writer->cancelWriting(); }
    doziv::AssetWriterStatus status() const override { return writer->status(); }
    std::optional<std::string> errorDescription() const override {
        auto error = writer->error();
        if (!error) return std::nullopt;
        return error->description();
    }
    std::unique_ptr<doziv::AssetWriter> writer;
    Counts* counts;
};

// Records `seconds` and prints "appended notReady dropped paced written" on standard output.
int recordChild(int width, int height, int rate, double seconds, const fs::path& output) {
    doziv::setLogSink([](std::string_view) {});
    Counts counts;
    doziv::RecordingCoordinator::Environment env;
    env.makeWriter = [&counts](
                         const fs::path& url,
                         const std::string&) -> std::shared_ptr<doziv::RecordingCoordinator::MasterWriter> {
        return std::make_shared<CountingWriter>(url, &counts);
    };
    auto coordinator = doziv::RecordingCoordinator::make(env);
    auto config = doziv::RecordingConfiguration::commandDefaults(output, doziv::CaptureMode::screen);
    config.videoWidth = width;
    config.videoHeight = height;
    config.frameRate = rate;
    if (auto display = doziv::DeviceEnumerator::shared().getMainDisplay())
        if (auto id = doziv::parseUInt32Text(display->id)) config.displayID = *id;
    try {
        coordinator->performStartRecording(config);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-record: start failed: %s\n", error.what());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto counters = coordinator->pipeline().counters();
    const int64_t dropped = counters.droppedFrames;
    const int64_t paced = counters.pacedFrames;
    const int64_t written = coordinator->status().videoFramesWritten;
    try {
        coordinator->performStopRecording();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-record: stop failed: %s\n", error.what());
        return 1;
    }
    std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(counts.videoAppended.load()),
                static_cast<long long>(counts.videoNotReady.load()), static_cast<long long>(dropped),
                static_cast<long long>(paced), static_cast<long long>(written));
    return 0;
}

// MARK: - The benchmark

struct Scenario {
    int width, height, rate;
    bool ownDisplay;
};

// Waits for a child while its resources are sampled once a second; its CPU seconds go to `cpu`.
doziv::BenchmarkReport::Report waitSampled(pid_t pid, const std::string& name, double seconds,
                                           const Scenario& scenario, double* cpu, int* exitStatus) {
    auto sampler = doziv::BenchmarkReport::make(1.0, pid);
    sampler->startSampling();
    *cpu = waitForCpu(pid, exitStatus);
    sampler->stopSampling();
    return sampler->generateReport(name, seconds, scenario.width, scenario.height, scenario.rate, true, true,
                                   false);
}

std::string startOwnDisplay(int width, int height, pid_t& xvfb) {
    for (int number = 140 + static_cast<int>(getpid() % 50); number < 400; ++number) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        std::string display = ":" + std::to_string(number);
        xvfb = spawn(
            {"Xvfb", display, "-screen", "0", fmt::format("{}x{}x24", width, height), "-nolisten", "tcp"},
            display);
        for (int i = 0; i < 50; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) return display;
            std::this_thread::sleep_for(100ms);
        }
        stopProcess(xvfb);
    }
    return {};
}

void BM_Record(benchmark::State& state, Scenario scenario) {
    const double seconds = doziv::bench::benchSeconds();
    const char* current = std::getenv("DISPLAY");
    if (!current) {
        state.SkipWithError("needs a display: run under scripts/with-desktop");
        return;
    }
    pid_t xvfb = -1;
    std::string display = current;
    if (scenario.ownDisplay) {
        display = startOwnDisplay(scenario.width, scenario.height, xvfb);
        if (display.empty()) {
            state.SkipWithError("could not start a private Xvfb");
            return;
        }
    }
    auto work = fs::temp_directory_path() / fmt::format("doziv-bench-record-{}", getpid());
    fs::create_directories(work);
    const int64_t bitRate =
        doziv::VideoEncoderSettings(scenario.width, scenario.height, scenario.rate,
                                    doziv::VideoEncoderSettings::ContentType::screenContent,
                                    doziv::VideoEncoderSettings::Quality::high)
            .recommendedBitrate();
    pid_t animator = spawn({selfPath, "--animate"}, display);
    std::this_thread::sleep_for(500ms);

    for (auto _ : state) {
        // Doziv.
        auto master = work / "doziv.mp4";
        auto report = work / "doziv.txt";
        fs::remove(master);
        pid_t child = spawn(
            {selfPath, "--record-child", std::to_string(scenario.width), std::to_string(scenario.height),
             std::to_string(scenario.rate), std::to_string(seconds), master.string()},
            display, report.string());
        int exitStatus = 0;
        double dozivCpu = 0;
        const auto dozivReport =
            waitSampled(child, fmt::format("Doziv {}x{}@{}", scenario.width, scenario.height, scenario.rate),
                        seconds, scenario, &dozivCpu, &exitStatus);
        long long appended = 0, notReady = 0, dropped = 0, paced = 0, written = 0;
        std::ifstream(report) >> appended >> notReady >> dropped >> paced >> written;
        if (dozivCpu < 0 || !WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) != 0) {
            state.SkipWithError("the coordinator's recording failed");
            break;
        }
        const double videoSeconds = probe(master, "-select_streams v:0 -show_entries stream=duration");
        const double audioSeconds = probe(master, "-select_streams a:0 -show_entries stream=duration");
        const double dozivFrames =
            probe(master, "-count_packets -select_streams v:0 -show_entries stream=nb_read_packets");

        // ffmpeg, same display, same time, same bit rate.
        auto peer = work / "ffmpeg.mp4";
        fs::remove(peer);
        const std::string r = std::to_string(scenario.rate);
        pid_t ffmpeg =
            spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "x11grab", "-framerate", r,
                   "-video_size", fmt::format("{}x{}", scenario.width, scenario.height), "-i", display, "-f",
                   "pulse", "-i", "default", "-c:v", "libx264", "-preset", "veryfast", "-profile:v", "high",
                   "-bf", "0", "-g", std::to_string(2 * scenario.rate), "-b:v", std::to_string(bitRate),
                   // x11grab delivers BGR0; without this libx264 picks 4:4:4, which High refuses.
                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", std::to_string(seconds), peer.string()},
                  display);
        int ffmpegStatus = 0;
        double ffmpegCpu = 0;
        const auto ffmpegReport = waitSampled(
            ffmpeg, fmt::format("ffmpeg {}x{}@{}", scenario.width, scenario.height, scenario.rate), seconds,
            scenario, &ffmpegCpu, &ffmpegStatus);
        if (ffmpegCpu < 0 || !WIFEXITED(ffmpegStatus) || WEXITSTATUS(ffmpegStatus) != 0) {
            state.SkipWithError("the ffmpeg recording failed");
            break;
        }
        const double ffmpegFrames =
            probe(peer, "-count_packets -select_streams v:0 -show_entries stream=nb_read_packets");
        const long long missing = missingSlots(master, scenario.rate);
        const auto comparison = doziv::BenchmarkReport::compareWithFFmpeg(dozivReport, ffmpegReport);
        if (const char* folder = std::getenv("DOZIV_BENCH_REPORT_DIR")) {
            const std::string stem = fmt::format("{}x{}p{}", scenario.width, scenario.height, scenario.rate);
            try {
                for (const auto& [who, report] :
                     {std::pair{"doziv", &dozivReport}, std::pair{"ffmpeg", &ffmpegReport}}) {
                    doziv::BenchmarkReport::exportReportAsJSON(
                        *report, fs::path(folder) / (stem + "-" + who + ".json"));
                    doziv::BenchmarkReport::exportReportAsMarkdown(
                        *report, fs::path(folder) / (stem + "-" + who + ".md"));
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "bench-record: reports not written: %s\n", error.what());
            }
        }

        state.counters["frames_written"] = static_cast<double>(written);
        state.counters["frames_in_file"] = dozivFrames;
        state.counters["frames_paced"] = static_cast<double>(paced);
        state.counters["frames_dropped"] = static_cast<double>(dropped);
        state.counters["slots_missing"] = static_cast<double>(missing);
        state.counters["writer_not_ready"] = static_cast<double>(notReady);
        state.counters["audio_minus_video_s"] = audioSeconds - videoSeconds;
        state.counters["cpu_per_s"] = dozivCpu / seconds;
        state.counters["ffmpeg_frames"] = ffmpegFrames;
        state.counters["ffmpeg_cpu_per_s"] = ffmpegCpu / seconds;
        state.counters["cpu_ratio"] = ffmpegCpu > 0 ? dozivCpu / ffmpegCpu : 0;
        std::printf("\n%dx%d@%d for %.0f s (bit rate %lld)\n", scenario.width, scenario.height, scenario.rate,
                    seconds, static_cast<long long>(bitRate));
        std::printf("  %-8s %8s %8s %7s %8s %10s %9s %9s %11s\n", "", "written", "in file", "paced",
                    "dropped", "not ready", "video s", "audio s", "CPU s/s");
        std::printf("  %-8s %8lld %8.0f %7lld %8lld %10lld %9.3f %9.3f %11.3f\n", "doziv", written,
                    dozivFrames, paced, dropped, notReady, videoSeconds, audioSeconds, dozivCpu / seconds);
        std::printf("  %-8s %8s %8.0f %7s %8s %10s %9.3f %9.3f %11.3f\n", "ffmpeg", "-", ffmpegFrames, "-",
                    "-", "-", probe(peer, "-select_streams v:0 -show_entries stream=duration"),
                    probe(peer, "-select_streams a:0 -show_entries stream=duration"), ffmpegCpu / seconds);
        std::printf("  frame slots without a frame: %lld\n", missing);
        std::printf("  sampled: doziv %.1f %% CPU, %.1f MB peak; ffmpeg %.1f %% CPU, %.1f MB peak\n",
                    dozivReport.summary.cpuAvgPercent, dozivReport.summary.memoryMaxMB,
                    ffmpegReport.summary.cpuAvgPercent, ffmpegReport.summary.memoryMaxMB);
        std::printf("  %s\n", comparison.recommendation.c_str());
        std::printf("  CPU ratio doziv / ffmpeg: %.2f\n\n", ffmpegCpu > 0 ? dozivCpu / ffmpegCpu : 0.0);
        std::fflush(stdout);
    }
    stopProcess(animator);
    stopProcess(xvfb);
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    selfPath = fs::canonical("/proc/self/exe").string();
    if (argc >= 2 && std::strcmp(argv[1], "--animate") == 0) return animate();
    if (argc >= 7 && std::strcmp(argv[1], "--record-child") == 0)
        return recordChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                           std::strtod(argv[5], nullptr), argv[6]);
    benchmark::RegisterBenchmark("Record/1080p30", BM_Record, Scenario{1920, 1080, 30, false})
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Record/1440p60", BM_Record, Scenario{2560, 1440, 60, true})
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
