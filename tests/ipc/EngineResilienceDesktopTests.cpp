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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
    EngineProcess(const Sandbox& sandbox, const std::vector<std::string>& arguments, bool pipeInput)
        : out_(sandbox.base / "stdout.txt"), err_(sandbox.base / "stderr.txt") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("XDG_DATA_HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
            env.push_back(entry);
        }
        env.push_back("XDG_DATA_HOME=" + sandbox.dataHome.string());
        env.push_back("XDG_CONFIG_HOME=" + sandbox.configHome.string());

        std::vector<std::string> args{DOZIV_ENGINE_PATH};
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
        int status = 0;
        EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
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
