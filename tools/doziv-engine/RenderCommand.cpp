#include "RenderCommand.h"

#include "Render/CancellationError.h"
#include "Render/ZoomGIFExporter.h"
#include "Render/ZoomPostRenderer.h"
#include "RenderComposition.h"
#include "RenderDocument.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace doziv::engine {

const char* const renderUsage =
    "  render PROJECT_DIR_OR_MASTER [--out FILE] [--quality auto|fast|best] [--gif] [--json-progress]\n"
    "               render the recording with its zooms and camera bubble to <master>-zoomed.mp4 beside\n"
    "               the master (or FILE) and print the file's path. Progress goes to standard error: a\n"
    "               bar on a terminal, plain lines otherwise, JSON lines with --json-progress. SIGINT\n"
    "               cancels: nothing half-written is left under the final name. --gif also makes an\n"
    "               animated GIF of the render (its first 30 s) beside it and prints its path.\n";

namespace {

std::atomic<bool> interrupted{false};

void onInterrupt(int) {
    interrupted = true;
}

int usage(const std::string& message) {
    std::fprintf(stderr, "doziv-engine render: %s\nUsage:\n%s", message.c_str(), renderUsage);
    return 2;
}

std::string clock(double seconds) {
    const auto total = static_cast<long>(std::max(0.0, std::round(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

// Shows progress: percent, frames, speed against real time and the time left.
class ProgressDisplay {
public:
    enum class Style { bar, lines, json };
    ProgressDisplay(Style style, double durationSeconds, double frameRate)
        : style_(style),
          duration_(durationSeconds),
          frameRate_(frameRate),
          started_(std::chrono::steady_clock::now()) {}

    void show(double fraction) {
        std::lock_guard lock(mutex_);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const auto total = static_cast<long>(std::ceil(duration_ * frameRate_ - 1e-6));
        const auto frames = static_cast<long>(std::round(fraction * static_cast<double>(total)));
        const double speed = elapsed > 0 ? fraction * duration_ / elapsed : 0;
        const double left = fraction > 0 ? elapsed * (1 - fraction) / fraction : 0;
        const int percent = static_cast<int>(fraction * 100);
        switch (style_) {
            case Style::bar: {
                constexpr int width = 30;
                const int filled = static_cast<int>(fraction * width);
                std::string bar(static_cast<size_t>(filled), '#');
                bar.append(static_cast<size_t>(width - filled), ' ');
                std::fprintf(stderr, "\r[%s] %3d%%  %ld/%ld frames  %.1fx realtime  %s left ", bar.c_str(),
                             percent, frames, total, speed, clock(left).c_str());
                if (fraction >= 1) std::fputc('\n', stderr);
                break;
            }
            case Style::lines:
                // One line per tenth keeps logs readable.
                if (percent / 10 == lastTenth_ && fraction < 1) return;
                lastTenth_ = percent / 10;
                std::fprintf(stderr, "render: %d%% (%ld/%ld frames, %.1fx realtime, %s left)\n", percent,
                             frames, total, speed, clock(left).c_str());
                break;
            case Style::json:
                std::fprintf(stderr, "%s\n",
                             Json{{"event", "renderProgress"},
                                  {"fraction", fraction},
                                  {"frames", frames},
                                  {"totalFrames", total},
                                  {"speed", std::round(speed * 100) / 100},
                                  {"secondsLeft", std::round(left * 10) / 10}}
                                 .dump()
                                 .c_str());
                break;
        }
        std::fflush(stderr);
    }

private:
    Style style_;
    double duration_, frameRate_;
    std::chrono::steady_clock::time_point started_;
    std::mutex mutex_;
    int lastTenth_ = -1;
};

// A project folder stands for its master; anything else is taken as the master itself. Paths from the
// command line may be relative; the storage checks take absolute ones.
std::filesystem::path resolveMaster(const std::filesystem::path& given) {
    const auto path = std::filesystem::absolute(given).lexically_normal();
    if (std::filesystem::is_directory(path)) return RecordingProjectStorage::load(path).masterURL();
    return path;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args) {
    std::optional<std::filesystem::path> input, out;
    bool gif = false, jsonProgress = false;
    RenderQualityPreset quality = RenderQualityPreset::automatic;
    for (size_t i = 1; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (arg == "--out") {
            if (i + 1 >= args.size()) return usage("--out needs a file");
            out = args[++i];
        } else if (arg == "--quality") {
            if (i + 1 >= args.size()) return usage("--quality needs auto, fast or best");
            auto preset = renderQualityPresetFromRawValue(args[++i]);
            if (!preset) return usage("--quality must be auto, fast or best");
            quality = *preset;
        } else if (arg == "--gif") {
            gif = true;
        } else if (arg == "--json-progress") {
            jsonProgress = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option '" + arg + "'");
        } else if (!input) {
            input = arg;
        } else {
            return usage("one recording at a time");
        }
    }
    if (!input) return usage("which recording? Give its project folder or its master file");

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    try {
        const auto master = resolveMaster(*input);
        ZoomRenderRequest request;
        request.masterURL = master;
        request.segments = documentSegments(master);
        if (out) request.outputURL = std::filesystem::absolute(*out).lexically_normal();
        request.quality = quality;
        request.cancellationToken = [] { return interrupted.load(); };
        std::unique_ptr<ProgressDisplay> display;
        std::mutex displayLock;
        request.buildComposition = [&](const ZoomRenderBuildInput& build) {
            auto composition = buildRenderComposition(build);
            const auto style = jsonProgress              ? ProgressDisplay::Style::json
                               : ::isatty(STDERR_FILENO) ? ProgressDisplay::Style::bar
                                                         : ProgressDisplay::Style::lines;
            std::lock_guard lock(displayLock);
            display = std::make_unique<ProgressDisplay>(style, composition.durationSeconds,
                                                        1.0 / composition.frameDurationSeconds);
            return composition;
        };
        request.progressCallback = [&](double fraction) {
            std::lock_guard lock(displayLock);
            if (display) display->show(fraction);
        };
        logInfo("ZoomPostRenderer", "Rendering {} with {} zoom segment(s)", master.string(),
                request.segments.size());
        const auto output = ZoomPostRenderer::render(request);
        std::printf("%s\n", output.c_str());
        if (gif) {
            // The GIF shows the finished render: its zooms and bubble, its first 30 s.
            const auto animation = ZoomGIFExporter::exportGIF(output, std::nullopt, std::nullopt, nullptr,
                                                              [] { return interrupted.load(); });
            std::printf("%s\n", animation.c_str());
        }
        std::fflush(stdout);
        return 0;
    } catch (const RenderError& error) {
        if (error.code() == RenderErrorCode::cancelled) {
            std::fputs("\ndoziv-engine render: cancelled; nothing was written\n", stderr);
            return 130;
        }
        std::fprintf(stderr, "\ndoziv-engine render: %s\n", error.description().c_str());
        return 1;
    } catch (const CancellationError&) {
        std::fputs("\ndoziv-engine render: cancelled; the GIF was not written\n", stderr);
        return 130;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "\ndoziv-engine render: %s\n", errorText(error).c_str());
        return 1;
    }
}

}  // namespace doziv::engine
