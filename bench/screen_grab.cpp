// The X11 screen grab at 1080p and 4K (a private 3840x2160 Xvfb when $DISPLAY is smaller): frames per
// second and CPU per frame, beside `ffmpeg -f x11grab` on the same display for comparison. A child
// process keeps a square moving at 60 Hz so that every tick has something new to grab; one case leaves
// an 800x600 window out of a 1080p30 grab (what that costs over the plain 1080p30 grab).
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

// A child process drawing a square crossing the screen at 60 Hz; its pid.
pid_t startAnimator(const std::string& display) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint16_t width = screen->width_in_pixels, height = screen->height_in_pixels;
    xcb_window_t window = xcb_generate_id(c);
    uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    xcb_gcontext_t black = xcb_generate_id(c), white = xcb_generate_id(c);
    uint32_t b[] = {screen->black_pixel}, w[] = {screen->white_pixel};
    xcb_create_gc(c, black, window, XCB_GC_FOREGROUND, b);
    xcb_create_gc(c, white, window, XCB_GC_FOREGROUND, w);
    const int16_t side = int16_t(height / 4);
    for (int step = 0;; ++step) {
        const int16_t x = int16_t((step * 12) % (width - side)), y = int16_t((height - side) / 2);
        xcb_rectangle_t clear{0, y, width, uint16_t(side)};
        xcb_poly_fill_rectangle(c, window, white, 1, &clear);
        xcb_rectangle_t square{x, y, uint16_t(side), uint16_t(side)};
        xcb_poly_fill_rectangle(c, window, black, 1, &square);
        xcb_flush(c);
        if (xcb_connection_has_error(c)) _exit(0);
        usleep(16'667);
    }
}

// A plain 800x600 window above the animation, the one left out.
uint32_t openExcludedWindow(X11Desktop& desktop) {
    xcb_connection_t* c = desktop.connection();
    const uint32_t id = xcb_generate_id(c);
    const uint32_t values[] = {0x00ff4000u, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, desktop.root(), 500, 200, 800, 600, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, id);
    xcb_flush(c);
    return id;
}

// ffmpeg's x11grab CPU per frame over `frames` frames.
double ffmpegCpuPerFrame(const std::string& display, int width, int height, int rate, int frames) {
    std::string command = "ffmpeg -loglevel quiet -f x11grab -framerate " + std::to_string(rate) +
                          " -video_size " + std::to_string(width) + "x" + std::to_string(height) + " -i " +
                          display + " -frames:v " + std::to_string(frames) + " -f null - </dev/null";
    double before = cpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return -1;
    return (cpuSeconds(RUSAGE_CHILDREN) - before) / frames;
}

void grab(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1)), rate = int(state.range(2));
    const bool leaveOut = state.range(3) != 0;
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
    std::unique_ptr<X11Desktop> windows;
    try {
        windows = std::make_unique<X11Desktop>(display.c_str());
    } catch (const std::exception& e) {
        stopXvfb();
        state.SkipWithError(e.what());
        return;
    }
    const pid_t animator = startAnimator(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint32_t excluded = leaveOut ? openExcludedWindow(*windows) : 0;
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
        configuration.frameRate = rate;
        if (excluded) filter.excludedWindows = {excluded};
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
    const double peer = ffmpegCpuPerFrame(display, width, height, rate, 2 * rate);
    state.counters["ffmpeg_cpu_ms_per_frame"] = peer * 1000;
    if (peer > 0 && perFrame > 0) state.counters["ratio_vs_ffmpeg"] = perFrame / peer;
    kill(animator, SIGTERM);
    waitpid(animator, nullptr, 0);
    windows.reset();
    stopXvfb();
}

}  // namespace

// width, height, frames per second, one 800x600 window left out
BENCHMARK(grab)
    ->Args({1920, 1080, 30, 0})
    ->Args({1920, 1080, 30, 1})
    ->Args({1920, 1080, 60, 0})
    ->Args({3840, 2160, 30, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
