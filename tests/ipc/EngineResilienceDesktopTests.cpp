// The engine host on the private desktop when it is ended from outside: SIGTERM finishes the master
// (from the command line and in the JSON-lines mode), and kill -9 leaves a readable fragmented master
// with the recovery markers the next start looks for. Each run has its own recordings root and its
// own data and config folders, so markers of different runs never meet.
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace doziv;
using namespace doziv::test;
using namespace std::chrono_literals;

namespace {

struct Sandbox {
    std::filesystem::path base = fs::privateTemporaryDirectory() / ("resilience-" + makeUuidString());
    std::filesystem::path root = base / "recordings";
    std::filesystem::path dataHome = base / "data";
    std::filesystem::path configHome = base / "config";
    Sandbox() {
        for (const auto& folder : {root, dataHome, configHome}) fs::createDirectories(folder);
    }
    ~Sandbox() {
        ActiveRecordingMarkerStore::setStorageDirectoryOverride(std::nullopt);
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    std::filesystem::path markerFolder() const { return dataHome / "DozivRuvozodu"; }
};

// The engine as a child process with the sandbox's folders; standard output and error go to files.
class EngineProcess {
public:
    // `fileSizeLimit` (bytes) runs the engine under that limit of the size of any file it writes.
    EngineProcess(const Sandbox& sandbox, const std::vector<std::string>& arguments, bool pipeInput,
                  std::optional<uint64_t> fileSizeLimit = std::nullopt)
        : out_(sandbox.base / "stdout.txt"), err_(sandbox.base / "stderr.txt") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("XDG_DATA_HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
            env.push_back(entry);
        }
        env.push_back("XDG_DATA_HOME=" + sandbox.dataHome.string());
        env.push_back("XDG_CONFIG_HOME=" + sandbox.configHome.string());

        std::vector<std::string> args;
        if (fileSizeLimit) args = {"/usr/bin/prlimit", "--fsize=" + std::to_string(*fileSizeLimit), "--"};
        args.push_back(DOZIV_ENGINE_PATH);
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int input[2] = {-1, -1};
        if (pipeInput) {
            EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
            posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (pipeInput) {
            close(input[0]);
            input_ = input[1];
        }
    }
    ~EngineProcess() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void send(const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void signal(int number) { ASSERT_EQ(kill(pid_, number), 0); }
    // The exit status, or -signal when a signal ended it.
    int wait() {
        if (!exited_) {
            EXPECT_EQ(waitpid(pid_, &status_, 0), pid_);
            exited_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
    }
    bool running() {
        if (exited_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }
    std::string output() const { return read(out_); }
    std::string errors() const { return read(err_); }

private:
    static std::string read(const std::filesystem::path& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

// Polls until `ready` holds, the child has gone, or a generous limit passes (a failure, not a measure).
template <typename Condition>
bool waitFor(EngineProcess& engine, Condition ready) {
    for (int i = 0; i < 600; ++i) {
        if (ready()) return true;
        if (!engine.running()) return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// The recording is under way once the coordinator has written its active-recording marker.
bool recordingStarted(const Sandbox& sandbox) {
    return std::filesystem::exists(sandbox.markerFolder() / "active-recording.json");
}

double durationOf(const std::filesystem::path& master) {
    return std::strtod(
        runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + master.string() + "'")
            .c_str(),
        nullptr);
}

std::filesystem::path onlyProject(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.is_directory()) found.push_back(entry.path());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::filesystem::path() : found.front();
}

void expectReadyProject(const std::filesystem::path& master, double seconds) {
    ASSERT_TRUE(std::filesystem::exists(master)) << master;
    auto project = RecordingProjectStorage::load(master.parent_path());
    EXPECT_EQ(project.manifest.state, RecordingProjectStorage::CaptureState::ready);
    auto manifest = runCommand("cat '" + project.manifestURL().string() + "'");
    EXPECT_NE(manifest.find("\"state\":\"ready\""), std::string::npos) << manifest;
    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + master.string() + "'");
    EXPECT_NE(streams.find("h264"), std::string::npos) << streams;
    EXPECT_NEAR(durationOf(master), seconds, 0.75);
}

const std::vector<std::string> kRegion{"--region", "0,0,640,360"};

Json regionParams(const std::filesystem::path& master) {
    return {{"outputPath", master.string()},
            {"mode", "region"},
            {"region", {{"x", 0}, {"y", 0}, {"width", 640}, {"height", 360}}},
            {"width", 640},
            {"height", 360}};
}

// Sends a command and waits for the answer with its request id.
Json ask(EngineProcess& engine, const std::string& action, const std::string& id,
         const Json& params = nullptr) {
    Json command{{"action", action}, {"requestId", id}};
    if (!params.is_null()) command["params"] = params;
    engine.send(command.dump());
    const std::string key = "\"requestId\":\"" + id + "\"";
    Json answer;
    EXPECT_TRUE(waitFor(engine,
                        [&] {
                            std::istringstream lines(engine.output());
                            std::string line;
                            while (std::getline(lines, line)) {
                                if (line.find(key) == std::string::npos) continue;
                                answer = Json::parse(line);
                                return true;
                            }
                            return false;
                        }))
        << action << "\n"
        << engine.errors();
    return answer;
}

// A command-line recording of a small region that would run for 30 s unless something ends it.
std::vector<std::string> longCommandLineRecording(const Sandbox& sandbox) {
    std::vector<std::string> args{"record", "--seconds", "30", "--root", sandbox.root.string()};
    args.insert(args.end(), kRegion.begin(), kRegion.end());
    return args;
}

TEST(EngineResilienceDesktop, SigtermFinishesACommandLineRecording) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    EngineProcess engine(sandbox, longCommandLineRecording(sandbox), false);
    ASSERT_TRUE(waitFor(engine, [&] { return recordingStarted(sandbox); })) << engine.errors();
    std::this_thread::sleep_for(3s);
    engine.signal(SIGTERM);
    ASSERT_EQ(engine.wait(), 0) << engine.errors();

    auto output = engine.output();
    while (!output.empty() && output.back() == '\n') output.pop_back();
    std::filesystem::path master(output);
    EXPECT_EQ(master.parent_path().parent_path(), sandbox.root);
    expectReadyProject(master, 3.0);
    // A finished take leaves nothing for the next start to recover.
    ActiveRecordingMarkerStore::setStorageDirectoryOverride(sandbox.markerFolder());
    EXPECT_FALSE(ActiveRecordingMarkerStore::read());
    EXPECT_TRUE(ActiveRecordingMarkerStore::unfinishedRecordings().empty());
}

TEST(EngineResilienceDesktop, SigtermFinishesAJsonLinesRecordingAndEndsTheHost) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    auto project =
        RecordingProjectStorage::reserve(sandbox.root, "Recording", std::chrono::system_clock::now());
    EngineProcess engine(sandbox, {}, true);
    auto answer = ask(engine, "startRecording", "start", regionParams(project.masterURL()));
    ASSERT_EQ(answer["success"], true) << answer.dump();
    std::this_thread::sleep_for(3s);
    // Standard input stays open: only the signal ends the host.
    engine.signal(SIGTERM);
    ASSERT_EQ(engine.wait(), 0) << engine.errors();
    EXPECT_NE(engine.errors().find("recording saved to " + project.masterURL().string()), std::string::npos)
        << engine.errors();
    expectReadyProject(project.masterURL(), 3.0);
}

TEST(EngineResilienceDesktop, PausesResumesAndRestartsThroughJsonLines) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    auto first =
        RecordingProjectStorage::reserve(sandbox.root, "Recording", std::chrono::system_clock::now());
    auto second =
        RecordingProjectStorage::reserve(sandbox.root, "Recording", std::chrono::system_clock::now());
    EngineProcess engine(sandbox, {}, true);
    ASSERT_EQ(ask(engine, "startRecording", "start", regionParams(first.masterURL()))["success"], true);
    std::this_thread::sleep_for(1s);

    auto paused = ask(engine, "pauseRecording", "pause");
    EXPECT_EQ(paused["success"], true) << paused.dump();
    auto status = ask(engine, "status", "status-paused");
    EXPECT_EQ(status["data"]["isPaused"], true) << status.dump();
    // A second pause is refused with the pause's own code.
    auto again = ask(engine, "pauseRecording", "pause-again");
    EXPECT_EQ(again["success"], false);
    EXPECT_EQ(again["errorCode"], 3007) << again.dump();

    auto resumed = ask(engine, "resumeRecording", "resume");
    EXPECT_EQ(resumed["success"], true) << resumed.dump();
    status = ask(engine, "status", "status-resumed");
    EXPECT_EQ(status["data"]["isPaused"], false) << status.dump();
    std::this_thread::sleep_for(1s);

    // A restart throws the running take away and records afresh into the new master.
    auto restarted = ask(engine, "restartRecording", "restart",
                         {{"outputPath", second.masterURL().string()}, {"width", 640}, {"height", 360}});
    ASSERT_EQ(restarted["success"], true) << restarted.dump() << engine.errors();
    EXPECT_EQ(restarted["data"]["outputPath"], second.masterURL().string());
    std::this_thread::sleep_for(2s);
    auto stopped = ask(engine, "stopRecording", "stop");
    ASSERT_EQ(stopped["success"], true) << stopped.dump() << engine.errors();
    EXPECT_EQ(stopped["data"]["outputPath"], second.masterURL().string());
    expectReadyProject(second.masterURL(), 2.0);
}

TEST(EngineResilienceDesktop, KillLeavesAReadableMasterAndRecoveryMarkers) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    EngineProcess engine(sandbox, longCommandLineRecording(sandbox), false);
    ASSERT_TRUE(waitFor(engine, [&] { return recordingStarted(sandbox); })) << engine.errors();
    std::this_thread::sleep_for(5s);
    engine.signal(SIGKILL);
    ASSERT_EQ(engine.wait(), -SIGKILL);
    EXPECT_EQ(engine.output(), "");

    auto folder = onlyProject(sandbox.root);
    auto project = RecordingProjectStorage::load(folder);
    EXPECT_EQ(project.manifest.state, RecordingProjectStorage::CaptureState::recording);
    const auto master = project.masterURL();
    ASSERT_TRUE(std::filesystem::exists(master));
    // Fragments already on disk are readable without the index a finish would have written.
    EXPECT_GT(durationOf(master), 3.0);
    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + master.string() + "'");
    EXPECT_NE(streams.find("h264"), std::string::npos) << streams;

    // What the next start finds: the active marker for this master and the unfinished entry.
    ActiveRecordingMarkerStore::setStorageDirectoryOverride(sandbox.markerFolder());
    auto interrupted = ActiveRecordingMarkerStore::detectInterruptedRecording(1);
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(std::filesystem::path(interrupted->outputPath), master);
    ASSERT_TRUE(interrupted->projectReference);
    EXPECT_EQ(interrupted->projectReference->id, project.manifest.id);
    ASSERT_TRUE(interrupted->sessionID);
    auto unfinished = ActiveRecordingMarkerStore::unfinishedRecordings();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].sessionID, interrupted->sessionID);
    EXPECT_EQ(std::filesystem::path(unfinished[0].outputPath), master);
}

// A stop sent before the start is answered waits for the start, then finishes that take.
TEST(EngineResilienceDesktop, AStopRightBehindAStartStopsThatTake) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    auto project =
        RecordingProjectStorage::reserve(sandbox.root, "Recording", std::chrono::system_clock::now());
    EngineProcess engine(sandbox, {}, true);
    engine.send(Json{
        {"action", "startRecording"}, {"requestId", "start"}, {"params", regionParams(project.masterURL())}}
                    .dump());
    auto stopped = ask(engine, "stopRecording", "stop");
    // The start was answered first and the stop acted on its take: a take this short may hold no
    // frame yet, which the stop may say, but it is never "nothing is recording".
    const auto output = engine.output();
    const auto startAnswer = output.find(R"("requestId":"start","success":true)");
    ASSERT_NE(startAnswer, std::string::npos) << output;
    EXPECT_LT(startAnswer, output.find(R"("requestId":"stop")")) << output;
    if (stopped["success"] != true) {
        EXPECT_EQ(stopped["errorCode"], 3003) << stopped.dump();
    }
    EXPECT_EQ(stopped.dump().find("No recording is currently active"), std::string::npos) << stopped.dump();
    auto status = ask(engine, "status", "after");
    EXPECT_EQ(status["data"]["isRecording"], false) << status.dump();
}

// A recordings folder reached through a symbolic link above it (a videos folder linked to another
// disk) records; links inside it are still refused.
TEST(EngineResilienceDesktop, RecordsBelowALinkedRecordingsFolder) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    const auto linked = sandbox.base / "Videos";
    std::filesystem::create_directory_symlink(sandbox.root, linked);
    auto project = RecordingProjectStorage::reserve(linked, "Recording", std::chrono::system_clock::now());
    const auto throughLink = linked / project.directory.filename() / project.masterURL().filename();
    EngineProcess engine(sandbox, {}, true);
    auto started = ask(engine, "startRecording", "start", regionParams(throughLink));
    ASSERT_EQ(started["success"], true) << started.dump() << engine.errors();
    std::this_thread::sleep_for(2s);
    auto stopped = ask(engine, "stopRecording", "stop");
    ASSERT_EQ(stopped["success"], true) << stopped.dump() << engine.errors();
    expectReadyProject(project.masterURL(), 2.0);

    // A project folder that is itself a link is not followed.
    auto other =
        RecordingProjectStorage::reserve(sandbox.root, "Recording", std::chrono::system_clock::now());
    const auto linkedProject = sandbox.root / "linked-project";
    std::filesystem::create_directory_symlink(other.directory, linkedProject);
    auto refused =
        ask(engine, "startRecording", "refused", regionParams(linkedProject / other.masterURL().filename()));
    EXPECT_EQ(refused["success"], false) << refused.dump();
}

// The host stopped on its own well inside a take's 60 s (so the stop came from the failure, not the
// timer), said once what happened, and named a file that is there: the message's last word.
void expectStoppedEarlyNamingTheKeptFile(EngineProcess& engine) {
    for (int i = 0; i < 300 && engine.running(); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(engine.running()) << engine.errors();
    const auto errors = engine.errors();
    EXPECT_EQ(engine.wait(), 1) << errors;
    size_t said = 0;
    for (size_t at = errors.find("the recording stopped early"); at != std::string::npos;
         at = errors.find("the recording stopped early", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << errors;
    const auto start = errors.find("the recording stopped early");
    ASSERT_NE(start, std::string::npos) << errors;
    const auto line = errors.substr(start, errors.find('\n', start) - start);
    const auto named = line.substr(line.rfind(' ') + 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(named)) << errors;
}

// A file system that fills up during a take: the host stops at once, says what happened and where
// the recording is, once, instead of waiting out its time.
TEST(EngineResilienceDesktop, AFullDiskStopsTheTakeAtOnceAndNamesTheKeptFile) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    const auto image = sandbox.base / "disk.img";
    const auto mountPoint = sandbox.base / "disk";
    fs::createDirectories(mountPoint);
    int status = -1;
    // Sparse: room enough for the start's free-space check, costing nothing real until written.
    runCommand("truncate -s 3G '" + image.string() + "' && mkfs.ext4 -q -F -m 0 '" + image.string() +
                   "' && mount -o loop '" + image.string() + "' '" + mountPoint.string() + "' 2>&1",
               &status);
    if (status != 0) GTEST_SKIP() << "mounting a loop-device file system is not allowed here";
    struct Unmount {
        std::filesystem::path point;
        ~Unmount() { runCommand("umount -l '" + point.string() + "' 2>&1"); }
    } unmount{mountPoint};

    const auto root = mountPoint / "recordings";
    fs::createDirectories(root);
    std::vector<std::string> args{"record", "--seconds", "60", "--root", root.string()};
    args.insert(args.end(), kRegion.begin(), kRegion.end());
    EngineProcess engine(sandbox, args, false);
    ASSERT_TRUE(waitFor(engine, [&] { return recordingStarted(sandbox); })) << engine.errors();
    std::this_thread::sleep_for(2s);
    // Leave almost nothing free.
    struct statvfs volume {};
    ASSERT_EQ(statvfs(mountPoint.c_str(), &volume), 0);
    const uint64_t free = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    runCommand(
        "fallocate -l " + std::to_string(free - 64 * 1024) + " '" + (mountPoint / "filler").string() + "'",
        &status);
    ASSERT_EQ(status, 0);
    expectStoppedEarlyNamingTheKeptFile(engine);
}

// The same failure where no file system can be mounted: the master outgrows the file-size limit the
// engine runs under, and its writes fail (EFBIG) as they would on a full disk.
TEST(EngineResilienceDesktop, AMasterOutgrowingTheFileSizeLimitStopsTheTakeAtOnce) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    Sandbox sandbox;
    std::vector<std::string> args{"record", "--seconds", "60", "--root", sandbox.root.string()};
    args.insert(args.end(), kRegion.begin(), kRegion.end());
    EngineProcess engine(sandbox, args, false, 128 * 1024);
    ASSERT_TRUE(waitFor(engine, [&] { return recordingStarted(sandbox); })) << engine.errors();
    expectStoppedEarlyNamingTheKeptFile(engine);
}

// Without a recording the signal just ends the host, with no capture set up.
TEST(EngineResilience, SigtermEndsAnIdleJsonLinesHost) {
    Sandbox sandbox;
    EngineProcess engine(sandbox, {}, true);
    auto info = ask(engine, "getProtocolInfo", "info");
    EXPECT_EQ(info["success"], true);
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(), 0) << engine.errors();
    EXPECT_EQ(engine.errors().find("could not be saved"), std::string::npos) << engine.errors();
    EXPECT_FALSE(std::filesystem::exists(sandbox.markerFolder() / "active-recording.json"));
}

}  // namespace
