// A studio take of the engine host on the private desktop: the sidecar beside the master holds the
// input xdotool sent during the take, is written every 5 s while it runs, and survives a kill -9.
#include "DesktopInput.h"
#include "support/Desktop.h"
#include "support/TemporaryFolder.h"

#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace doziv::test {
namespace {

// The engine's record command as a child; its standard output (the master's path) goes to a file.
class EngineTake {
public:
    EngineTake(const std::filesystem::path& root, int seconds) : output_(root / "engine.out") {
        pid_ = fork();
        if (pid_ == 0) {
            const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            const std::string length = std::to_string(seconds);
            execl(DOZIV_ENGINE_PATH, "doziv-engine", "--log-level", "warning", "record", "--studio",
                  "--no-audio", "--seconds", length.c_str(), "--root", root.c_str(), nullptr);
            _exit(127);
        }
    }
    ~EngineTake() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    void killHard() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string printed() const {
        int status = 0;
        return runCommand("cat '" + output_.string() + "'", &status);
    }

private:
    pid_t pid_ = -1;
    std::filesystem::path output_;
};

// The sidecar of the one project under `root`, once it exists.
std::optional<std::filesystem::path> findSidecar(const std::filesystem::path& root) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
        const auto name = entry.path().filename().string();
        if (name.size() > 16 && name.ends_with(".doziv-zoom.json")) return entry.path();
    }
    return std::nullopt;
}

TEST(EngineStudioDesktopTest, AStudioTakeLeavesTheInputOfTheTakeInItsSidecar) {
    DOZIV_REQUIRE_DISPLAY();
    const bool busUp = accessibilityBusUp();
    FixtureWindow window;
    const auto geometry = window.readLine(std::chrono::seconds(20));
    ASSERT_TRUE(geometry) << "the GTK fixture window did not come up";
    const Rect textField = rectOf((*geometry)["text"]);
    const Rect passwordField = rectOf((*geometry)["password"]);

    TemporaryFolder root(std::filesystem::temp_directory_path(), "doziv-engine-studio-");
    EngineTake take(root.path(), 12);
    // The take runs once its crash-safety sidecar appears (written 5 s after the start).
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (!findSidecar(root.path()) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(findSidecar(root.path())) << "no sidecar was written during the take";
    const auto driven = driveInput(textField, passwordField);
    EXPECT_EQ(take.wait(), 0);
    ASSERT_TRUE(window.finish());

    const std::string master = take.printed();
    ASSERT_FALSE(master.empty());
    const auto sidecar = ZoomTimelineDocument::sidecarURL(master.substr(0, master.find('\n')));
    ASSERT_TRUE(std::filesystem::exists(sidecar));
    const auto document = ZoomTimelineDocument::load(sidecar);
    checkRecordedInput(document, driven, textField, busUp);
}

TEST(EngineStudioDesktopTest, AKilledTakeLeavesItsLastCrashSafetySidecarReadable) {
    DOZIV_REQUIRE_DISPLAY();
    TemporaryFolder root(std::filesystem::temp_directory_path(), "doziv-engine-killed-");
    EngineTake take(root.path(), 60);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!findSidecar(root.path()) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(findSidecar(root.path()));
    xdotool("mousemove 300 300 click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));  // one more flush with the click in it
    take.killHard();
    const auto document = ZoomTimelineDocument::load(*findSidecar(root.path()));
    bool click = false;
    for (const auto& e : document.timeline.events)
        click = click || e.type == ZoomTimelineEvent::EventType::click;
    EXPECT_TRUE(click);
}

}  // namespace
}  // namespace doziv::test
