// The X11 screen grab at 1080p and 4K (a private 3840x2160 Xvfb when $DISPLAY is smaller): frames per
// second and CPU per frame, beside `ffmpeg -f x11grab` on the same display for comparison.
#include "Device/Linux/X11Desktop.h"
#include "Screen/Linux/X11ScreenStream.h"
#include "Utilities/SerialQueue.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

using namespace doziv;

namespace {

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts a private Xvfb of the given size; returns its display name, or "" on failure. Display
// numbers are shared with servers of other sessions (a name reaches the abstract socket first), so a
// random number is tried until the server answering is our own child.
std::string startXvfb(int width, int height, pid_t* pid) {
    std::srand(unsigned(getpid()) ^ unsigned(time(nullptr)));
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = ":" + std::to_string(200 + std::rand() % 700);
        *pid = fork();
        if (*pid == 0) {
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten",
                   "tcp", "-nolisten", "local", (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100 && *pid > 0 && waitpid(*pid, nullptr, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            try {
                X11Desktop probe(name.c_str());
                ucred peer{};
                socklen_t size = sizeof peer;
                if (getsockopt(xcb_get_file_descriptor(probe.connection()), SOL_SOCKET, SO_PEERCRED, &peer,
                               &size) == 0 &&
                    peer.pid == *pid)
                    return name;
                break;  // someone else's server
            } catch (const X11Error&) {
            }
        }
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = 0;
    }
    return {};
}

std::string displayFor(int width, int height, pid_t* privatePid) {
    *privatePid = 0;
    if (std::getenv("DISPLAY")) {
        try {
            X11Desktop desktop;
            if (desktop.screenWidth() >= width && desktop.screenHeight() >= height)
                return std::getenv("DISPLAY");
        } catch (...) {
        }
    }
    return startXvfb(width, height, privatePid);
}

// ffmpeg's x11grab CPU per frame over `frames` frames.
double ffmpegCpuPerFrame(const std::string& display, int width, int height, int frames) {
    std::string command = "ffmpeg -loglevel quiet -f x11grab -framerate 30 -video_size " +
                          std::to_string(width) + "x" + std::to_string(height) + " -i " + display +
                          " -frames:v " + std::to_string(frames) + " -f null - </dev/null";
    double before = cpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return -1;
    return (cpuSeconds(RUSAGE_CHILDREN) - before) / frames;
}

void grab(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    pid_t xvfb = 0;
    std::string display = displayFor(width, height, &xvfb);
    if (display.empty()) {
        state.SkipWithError("no X display");
        return;
    }
    auto stopXvfb = [&] {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    };
    try {
        X11Desktop probe(display.c_str());
    } catch (const std::exception& e) {
        stopXvfb();
        state.SkipWithError(e.what());
        return;
    }
    // The back end directly: every grab counts, changed or idle.
    X11ScreenStreamBackend backend(display);
    SerialQueue queue("com.doziv.screencapture");
    std::atomic<int64_t> frames{0};
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        frames = 0;
        auto content = backend.shareableContent(false, true);
        ContentFilter filter;
        filter.displayID = content.displays.front().displayID;
        StreamConfiguration configuration;
        configuration.width = width;
        configuration.height = height;
        configuration.frameRate = 60;
        auto stream = backend.makeStream(filter, configuration, nullptr);
        stream->addStreamOutput(
            ScreenStreamOutputType::screen, [&](const ScreenSample&, ScreenStreamOutputType) { ++frames; },
            queue);
        double cpuBefore = cpuSeconds(RUSAGE_SELF);
        auto start = std::chrono::steady_clock::now();
        stream->startCapture();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        stream->stopCapture();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
    }
    const double perFrame = frames > 0 ? cpu / double(frames) / double(state.iterations()) : 0;
    state.counters["fps"] = benchmark::Counter(double(frames.load()) / (wall / state.iterations()));
    state.counters["cpu_ms_per_frame"] = perFrame * 1000;
    const double peer = ffmpegCpuPerFrame(display, width, height, 60);
    state.counters["ffmpeg_cpu_ms_per_frame"] = peer * 1000;
    if (peer > 0 && perFrame > 0) state.counters["ratio_vs_ffmpeg"] = perFrame / peer;
    stopXvfb();
}

}  // namespace

BENCHMARK(grab)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
