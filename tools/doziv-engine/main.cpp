// doziv-engine: a command-line host of the capture library. It speaks the engine's JSON command
// protocol as JSON lines: one command per line on standard input, one response per line on standard
// output. Diagnostics go to standard error so that standard output carries only responses.
#include "Device/DeviceEnumerator.h"
#include "EngineRecordingControl.h"
#include "IPC/IPCCommandQueue.h"
#include "IPC/IPCCommandReader.h"
#include "IPC/IPCHandler.h"
#include "IPC/IPCHostShutdown.h"
#include "IPC/IPCProtocolVersion.h"
#include "RenderCommand.h"
#include "SegmentedRecording.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Utilities/SystemPowerEvents.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kUsage =
    "Usage: doziv-engine [--log-level LEVEL] [--help] [--version]\n"
    "       doziv-engine [--log-level LEVEL] record --seconds N [--root DIR] [--region x,y,w,h] "
    "[--no-audio] [--studio]\n"
    "              [--segmented [--drift-report]]\n"
    "       doziv-engine [--log-level LEVEL] render PROJECT_DIR_OR_MASTER [--out FILE] [--quality Q] "
    "[--gif]\n"
    "              [--json-progress]\n"
    "\n"
    "The Doziv capture engine host. Without a command it reads one JSON command per line on standard\n"
    "input and writes one JSON response per line on standard output, until the input ends. Commands\n"
    "that wait (recording control, permissions, device status) are answered when they finish, so\n"
    "answers may come out of order: match them by \"requestId\". Recording control (start, stop,\n"
    "pause, resume, restart) runs in the order the commands arrive. SIGINT, SIGTERM, power-off and the\n"
    "end of the user's session finish a running recording and end the host.\n"
    "\n"
    "  record       record the main display (with the default microphone and the system audio) into a\n"
    "               new project under DIR (default: the videos folder's \"Doziv\" folder) for N seconds,\n"
    "               then print the master file's path. SIGINT, SIGTERM, power-off or the end of the\n"
    "               user's session stops the recording early.\n"
    "    --seconds N        how long to record (seconds, > 0)\n"
    "    --root DIR         where the project folder is made\n"
    "    --region x,y,w,h   record only this rectangle of the screen (even width and height)\n"
    "    --no-audio         record no microphone and no system audio\n"
    "    --segmented        when the writer or the capture fails, go on in a new segment file beside\n"
    "                       the master; the segments are joined into the master at the end\n"
    "    --drift-report     with --segmented: write the audio/video drift report beside the master\n"
    "    --studio           a studio recording: clicks, drags, keys, scrolls, pointer shapes, the\n"
    "                       focused element and window switches go into the zoom sidecar beside the\n"
    "                       master, written every 5 s and once more at the end\n"
    "               When the recording cannot go on (the disk is full, the writer or the screen\n"
    "               capture failed) it stops at once and says where what was recorded is kept.\n"
    "  --log-level LEVEL  what is logged on standard error: debug, info (default), warning or error\n"
    "  --help       show this text\n"
    "  --version    print the engine version and the command protocol version\n";

// A line longer than this is answered as unreadable without being held in memory whole.
constexpr size_t kMaximumLineBytes = 4u << 20;
constexpr double kFinishedOperationLifetimeSeconds = 300;

void logToStandardError() {
    doziv::setLogSink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
}

// MARK: - Ending: stop signals and power events wake the main loop through one pipe

int wakePipe[2] = {-1, -1};
// Set by stop signals and power or session events: the host is to end.
std::atomic<bool> endRequested{false};

void wake() {
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] auto written = write(wakePipe[1], &byte, 1);
}

// Set (before the wake-up) when the recording itself asked to be stopped; what happened, for the user.
std::mutex stopRequestLock;
std::optional<std::string> stopRequest;

void requestStop(const std::string& what) {
    {
        std::lock_guard guard(stopRequestLock);
        if (stopRequest) return;
        stopRequest = what;
    }
    wake();
}

std::optional<std::string> takeStopRequest() {
    std::lock_guard guard(stopRequestLock);
    auto what = std::move(stopRequest);
    stopRequest.reset();
    return what;
}

void onStopSignal(int) {
    const int saved = errno;
    endRequested = true;
    wake();
    errno = saved;
}

bool installStopSignals() {
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("doziv-engine: pipe");
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A file that outgrows the user's file-size limit is a failed write (EFBIG), handled like a full
    // disk, not a signal that ends the engine before the recording is saved.
    signal(SIGXFSZ, SIG_IGN);
    return true;
}

// One graceful stop of the recording, by a signal (through the loop) or a power event (on its own
// thread, the system kept waiting meanwhile); either wakes the loop.
std::unique_ptr<doziv::IPCHostShutdown> makeShutdown(
    const std::shared_ptr<doziv::EngineRecordingControl>& control) {
    auto shutdown = std::make_unique<doziv::IPCHostShutdown>(
        [control] { return control->stopRecordingGracefully(); },
        [](const std::string& reason) {
            std::fprintf(stderr, "doziv-engine: ending (%s)\n", reason.c_str());
            endRequested = true;
            wake();
        });
    if (!shutdown->watch(doziv::SystemPowerEvents::system()))
        std::fputs("doziv-engine: power and session events unavailable\n", stderr);
    return shutdown;
}

void drainWakePipe() {
    char bytes[64];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Where the coordinator keeps a master it could not finish (beside the master, under Recovering/).
std::optional<std::filesystem::path> keptPartialMaster(const std::filesystem::path& master) {
    auto kept = master.parent_path() / "Recovering" / master.filename();
    std::error_code error;
    if (std::filesystem::is_regular_file(kept, error) && std::filesystem::file_size(kept, error) > 0)
        return kept;
    if (std::filesystem::is_regular_file(master, error) && std::filesystem::file_size(master, error) > 0)
        return master;
    return std::nullopt;
}

// The one message of a recording that stopped on its own: what happened and where the file is.
void reportForcedStop(const std::string& what, const std::optional<std::filesystem::path>& saved,
                      const std::optional<std::filesystem::path>& master) {
    if (saved) {
        std::fprintf(stderr, "doziv-engine: the recording stopped early: %s. It was saved to %s\n",
                     what.c_str(), saved->c_str());
        return;
    }
    if (auto kept = master ? keptPartialMaster(*master) : std::nullopt) {
        std::fprintf(stderr,
                     "doziv-engine: the recording stopped early: %s. What was recorded is kept in %s\n",
                     what.c_str(), kept->c_str());
        return;
    }
    std::fprintf(stderr, "doziv-engine: the recording stopped early: %s. Nothing playable was recorded.\n",
                 what.c_str());
}

// The writer's own words for a failure, when the status holds them ("No space left on device").
std::string withDetail(const std::string& what, const doziv::RecordingStatus& status) {
    for (auto error = status.errors.rbegin(); error != status.errors.rend(); ++error) {
        if (error->rfind("Writer failed", 0) == 0) return what + ": " + error->substr(error->find(':') + 2);
    }
    return what;
}

int serve() {
    logToStandardError();
    if (!installStopSignals()) return 1;
    auto control = doziv::makeEngineRecordingControl();
    control->setOnStopRequested(requestStop);
    doziv::IPCHandler handler(control);
    auto shutdown = makeShutdown(control);

    std::mutex outputLock;
    auto answer = [&](const std::string& response) {
        std::lock_guard guard(outputLock);
        std::fwrite(response.data(), 1, response.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    // Waiting commands run beside the reader, so a status, a mute or a cancel is answered meanwhile.
    std::vector<std::thread> waiting;
    // Recording control in arrival order: a stop right behind a start waits for the start to settle.
    doziv::IPCCommandQueue controlQueue;

    std::string line;
    bool tooLong = false;
    auto endOfLine = [&] {
        if (tooLong) {
            answer(doziv::encodeIPCResponse(doziv::ipcFailureResponse(
                "unknown", std::nullopt, "Failed to parse command: the command line is too long",
                doziv::ErrorCode::ipcParseError)));
        } else if (line.find_first_not_of(" \t\r") != std::string::npos) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto action = doziv::IPCCommandReader::actionOf(line);
            if (doziv::IPCHandler::isRecordingControlAction(action)) {
                controlQueue.submit(
                    [&handler, &answer, text = line] { answer(handler.handleCommand(text)); });
            } else if (doziv::IPCHandler::isWaitingAction(action)) {
                waiting.emplace_back(
                    [&handler, &answer, text = line] { answer(handler.handleCommand(text)); });
            } else {
                answer(handler.handleCommand(line));
            }
            // Finished operations are only needed for a little while (a late cancel is answered
            // "not found" either way); keep the table from growing for the life of the host.
            handler.operations()->cleanup(kFinishedOperationLifetimeSeconds);
        }
        line.clear();
        tooLong = false;
    };
    // Read until the input ends or the host is told to end.
    bool ending = false;
    char buffer[65536];
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("doziv-engine: poll");
            break;
        }
        if (fds[1].revents & POLLIN) {
            drainWakePipe();
            if (endRequested) {
                ending = true;
                break;
            }
            if (auto what = takeStopRequest()) {
                // The recording cannot go on: finish it now, in turn with the client's own commands.
                controlQueue.submit([&control, what = *what] {
                    const auto status = control->status();
                    auto saved = control->stopRecordingGracefully();
                    reportForcedStop(withDetail(what, status), saved, status.outputURL);
                });
            }
            continue;
        }
        ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                endOfLine();
                continue;
            }
            if (tooLong) continue;
            if (line.size() >= kMaximumLineBytes) {
                tooLong = true;
                line.clear();
                line.shrink_to_fit();
                continue;
            }
            line.push_back(c);
        }
    }
    if (ending) {
        // A half-read line is dropped: its sender is being stopped too.
        const bool wasRecording = control->isRecording();
        auto saved = shutdown->end("stop signal");
        for (auto& thread : waiting) thread.join();
        controlQueue.drain();
        // A start that was still under way when the end came: finish that one as well.
        if (control->isRecording()) saved = control->stopRecordingGracefully();
        if (saved) {
            std::fprintf(stderr, "doziv-engine: recording saved to %s\n", saved->c_str());
        } else if (wasRecording) {
            std::fputs("doziv-engine: the recording could not be saved\n", stderr);
            return 1;
        }
        return 0;
    }
    if (!line.empty() || tooLong) endOfLine();
    for (auto& thread : waiting) thread.join();
    controlQueue.drain();

    // Leaving with a recording running would lose it: finish the master first. Through the shutdown,
    // so a power-off arriving meanwhile waits for this stop instead of racing it.
    std::optional<std::string> failure;
    auto saved = shutdown->end("input ended", [&]() -> std::optional<std::filesystem::path> {
        if (!control->isRecording()) return std::nullopt;
        std::fputs("doziv-engine: input ended during a recording; stopping it\n", stderr);
        try {
            return control->stopRecording().get();
        } catch (const std::exception& error) {
            failure = error.what();
            return std::nullopt;
        }
    });
    if (failure) {
        std::fprintf(stderr, "doziv-engine: could not stop the recording: %s\n", failure->c_str());
        return 1;
    }
    if (saved) std::fprintf(stderr, "doziv-engine: recording saved to %s\n", saved->c_str());
    return 0;
}

// MARK: - record

struct RecordOptions {
    double seconds = 0;
    std::filesystem::path root;
    std::optional<std::array<int64_t, 4>> region;
    bool audio = true;
    bool segmented = false;
    bool driftReport = false;
    bool studio = false;
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "doziv-engine: %s\n%s", message.c_str(), kUsage);
    return 2;
}

std::optional<std::array<int64_t, 4>> parseRegion(const std::string& text) {
    std::array<int64_t, 4> values{};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        size_t end = text.find(',', start);
        if ((end == std::string::npos) != (i == 3)) return std::nullopt;
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        char* rest = nullptr;
        errno = 0;
        long long value = std::strtoll(piece.c_str(), &rest, 10);
        if (piece.empty() || *rest != '\0' || errno != 0) return std::nullopt;
        values[i] = value;
        start = end + 1;
    }
    return values;
}

std::string failureText(const doziv::Json& response) {
    if (response.contains("error") && response["error"].is_string())
        return response["error"].get<std::string>();
    return response.dump();
}

int record(const RecordOptions& options) {
    logToStandardError();
    if (!installStopSignals()) return 1;

    doziv::Json params = {{"outputPath", ""}};
    if (options.region) {
        const auto& r = *options.region;
        params["mode"] = "region";
        params["region"] = {{"x", r[0]}, {"y", r[1]}, {"width", r[2]}, {"height", r[3]}};
        params["width"] = r[2];
        params["height"] = r[3];
    } else {
        // The master is as large as the main display (even sizes, as the encoder needs).
        try {
            if (auto display = doziv::DeviceEnumerator::shared().getMainDisplay()) {
                params["width"] = display->nativeWidth / 2 * 2;
                params["height"] = display->nativeHeight / 2 * 2;
                if (auto id = doziv::parseUInt32Text(display->id)) params["displayID"] = *id;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "doziv-engine: %s\n", error.what());
            return 1;
        }
    }
    if (!options.audio) {
        params["captureMicrophone"] = false;
        params["captureSystemAudio"] = false;
    }

    std::filesystem::path master;
    try {
        doziv::fs::createDirectories(options.root);
        auto project = doziv::RecordingProjectStorage::reserve(options.root, "Recording",
                                                               std::chrono::system_clock::now());
        master = project.masterURL();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "doziv-engine: cannot make a project under %s: %s\n", options.root.c_str(),
                     error.what());
        return 1;
    }
    params["outputPath"] = master.string();

    if (options.segmented) {
        doziv::SegmentedRecordingOptions segmented;
        segmented.seconds = options.seconds;
        segmented.master = master;
        if (params.contains("width")) segmented.width = params["width"].get<int64_t>();
        if (params.contains("height")) segmented.height = params["height"].get<int64_t>();
        if (params.contains("displayID")) segmented.displayID = params["displayID"].get<uint32_t>();
        segmented.audio = options.audio;
        segmented.driftReport = options.driftReport;
        // A switch for tests only: the first segment's writer fails after this many seconds.
        if (const char* at = std::getenv("DOZIV_TEST_WRITER_FAILURE_AT")) {
            char* rest = nullptr;
            const double seconds = std::strtod(at, &rest);
            if (*at && *rest == '\0' && seconds > 0) segmented.injectedWriterFailureAt = seconds;
        }
        return doziv::runSegmentedRecording(segmented, endRequested);
    }

    auto control = doziv::makeEngineRecordingControl(options.studio);
    control->setOnStopRequested(requestStop);
    doziv::IPCHandler handler(control);
    auto shutdown = makeShutdown(control);
    auto start = doziv::Json::parse(handler.handleCommand(
        doziv::Json{{"action", "startRecording"}, {"requestId", "record-start"}, {"params", params}}.dump()));
    if (!start.value("success", false)) {
        std::fprintf(stderr, "doziv-engine: %s\n", failureText(start).c_str());
        // A take that never started leaves no empty project behind.
        try {
            if (auto project = doziv::RecordingProjectStorage::projectForMaster(master))
                doziv::RecordingProjectStorage::discardEmptyReservation(*project);
        } catch (const std::exception&) {
        }
        return 1;
    }

    // Record until the time is up or the host is told to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
    bool ending = false;
    std::optional<std::string> forcedStop;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{wakePipe[0], POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready > 0) {
            drainWakePipe();
            forcedStop = takeStopRequest();
            if (forcedStop && !endRequested) break;
            ending = true;
            break;
        }
    }
    if (forcedStop && !ending) {
        // The recording cannot go on (a full disk, a failed writer or capture): finish it at once and
        // say so, instead of waiting out the time.
        const auto status = control->status();
        auto saved = shutdown->end("the recording cannot go on");
        reportForcedStop(withDetail(*forcedStop, status), saved, master);
        if (saved) {
            std::printf("%s\n", saved->c_str());
            std::fflush(stdout);
        }
        return 1;
    }
    if (ending) {
        // Also reached when a power event is already stopping: that stop's result comes back here.
        auto saved = shutdown->end("stop signal");
        if (!saved) {
            std::fputs("doziv-engine: the recording could not be saved\n", stderr);
            return 1;
        }
        std::printf("%s\n", saved->c_str());
        std::fflush(stdout);
        return 0;
    }

    // The time is up: the ordinary stop, through the shutdown so that a power-off meanwhile waits for it.
    std::optional<std::string> failure;
    auto saved = shutdown->end("time is up", [&]() -> std::optional<std::filesystem::path> {
        auto stop = doziv::Json::parse(
            handler.handleCommand(R"({"action":"stopRecording","requestId":"record-stop"})"));
        if (!stop.value("success", false)) {
            failure = failureText(stop);
            return std::nullopt;
        }
        return stop["data"]["outputPath"].get<std::string>();
    });
    if (failure || !saved) {
        std::fprintf(stderr, "doziv-engine: %s\n",
                     failure ? failure->c_str() : "the recording could not be saved");
        return 1;
    }
    std::printf("%s\n", saved->c_str());
    std::fflush(stdout);
    return 0;
}

int recordCommand(const std::vector<std::string>& args) {
    RecordOptions options;
    bool haveSeconds = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--seconds") {
            auto text = value();
            char* rest = nullptr;
            if (!text) return usageError("--seconds needs a value");
            options.seconds = std::strtod(text->c_str(), &rest);
            if (text->empty() || *rest != '\0' || !(options.seconds > 0) || options.seconds > 86400)
                return usageError("--seconds must be a number of seconds above 0");
            haveSeconds = true;
        } else if (arg == "--root") {
            auto text = value();
            if (!text || text->empty()) return usageError("--root needs a folder");
            options.root = *text;
        } else if (arg == "--region") {
            auto text = value();
            if (!text) return usageError("--region needs x,y,w,h");
            options.region = parseRegion(*text);
            if (!options.region) return usageError("--region must be four integers x,y,w,h");
        } else if (arg == "--no-audio") {
            options.audio = false;
        } else if (arg == "--segmented") {
            options.segmented = true;
        } else if (arg == "--drift-report") {
            options.driftReport = true;
        } else if (arg == "--studio") {
            options.studio = true;
        } else {
            return usageError("unknown argument '" + arg + "'");
        }
    }
    if (!haveSeconds) return usageError("record needs --seconds");
    if (options.driftReport && !options.segmented) return usageError("--drift-report needs --segmented");
    if (options.segmented && options.region) return usageError("--segmented records the whole display");
    if (options.root.empty()) options.root = doziv::fs::videosDirectory() / "Doziv";
    return record(options);
}

}  // namespace

int main(int argc, char** argv) {
    // A normal run shows what happened, not per-command detail; --log-level chooses.
    doziv::setMinimumLogLevel(doziv::LogLevel::info);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--log-level") {
            if (i + 1 >= argc) return usageError("--log-level needs debug, info, warning or error");
            auto level = doziv::logLevelFromRawValue(argv[++i]);
            if (!level) return usageError("--log-level must be debug, info, warning or error");
            doziv::setMinimumLogLevel(*level);
            continue;
        }
        args.push_back(std::move(arg));
    }
    if (!args.empty() && args[0] == "record") return recordCommand(args);
    if (!args.empty() && args[0] == "render") {
        // Standard output carries only the paths of what was made.
        logToStandardError();
        return doziv::engine::renderCommand(args);
    }
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(doziv::engine::renderUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("doziv-engine %s (protocol %s)\n", DOZIV_VERSION,
                        doziv::IPCProtocolVersion::current().versionString().c_str());
            return 0;
        }
        return usageError("unknown argument '" + arg + "'");
    }
    return serve();
}
