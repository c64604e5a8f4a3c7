#include "StorageFixture.h"

#include "Utilities/Storage/FamilyProcessLock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace doziv::test {
namespace {

using Code = FamilyProcessLockFailureCode;

std::optional<Code> lockFailureOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const FamilyProcessLock::Failure& failure) {
        return failure.code();
    }
    return std::nullopt;
}

// Runs in a child process started by the tests below (this same executable, one test selected):
// "hold" takes the lock, says so on the notify descriptor and waits to be killed; "try" exits with
// 0 when it got the lock, 10 when another process owns it, 20 otherwise.
TEST(FamilyLockChild, Run) {
    const char* mode = std::getenv("DOZIV_FAMILY_LOCK_MODE");
    const char* folder = std::getenv("DOZIV_FAMILY_LOCK_FOLDER");
    if (!mode || !folder) GTEST_SKIP() << "helper for the family lock tests";
    try {
        auto lock = FamilyProcessLock::acquire(folder);
        if (std::string(mode) == "hold") {
            const int notify = std::atoi(std::getenv("DOZIV_FAMILY_LOCK_NOTIFY_FD"));
            (void)::write(notify, "L", 1);
            while (true) ::pause();
        }
        std::_Exit(0);
    } catch (const FamilyProcessLock::Failure& failure) {
        std::_Exit(failure.code() == Code::alreadyOwned ? 10 : 20);
    } catch (...) {
        std::_Exit(20);
    }
}

pid_t startChild(const std::string& mode, const std::filesystem::path& folder, int notifyFd) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=FamilyLockChild.Run"};
    std::vector<std::string> env = {"DOZIV_FAMILY_LOCK_MODE=" + mode,
                                    "DOZIV_FAMILY_LOCK_FOLDER=" + folder.string(),
                                    "DOZIV_FAMILY_LOCK_NOTIFY_FD=" + std::to_string(notifyFd)};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

int waitForExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FamilyProcessLockTest : public StorageFixture {};

TEST_F(FamilyProcessLockTest, SecondProcessIsRefusedUntilTheHolderIsKilled) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t holder = startChild("hold", base, pipeFds[1]);
    ASSERT_GT(holder, 0);
    ::close(pipeFds[1]);
    char signal = 0;
    ASSERT_EQ(::read(pipeFds[0], &signal, 1), 1);  // the holder has the lock
    ::close(pipeFds[0]);

    EXPECT_EQ(waitForExit(startChild("try", base, -1)), 10);
    EXPECT_EQ(lockFailureOf([&] { FamilyProcessLock::acquire(base); }), Code::alreadyOwned);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    auto lock = FamilyProcessLock::acquire(base);
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "DozivRuvozodu" / "app-family.lock"));
    EXPECT_EQ(waitForExit(startChild("try", base, -1)), 10);
    lock->release();
    lock->release();  // once effective
    EXPECT_EQ(waitForExit(startChild("try", base, -1)), 0);
}

TEST_F(FamilyProcessLockTest, RefusedLockFiles) {
    const auto folder = base / "DozivRuvozodu";
    std::filesystem::create_directories(folder);
    const auto lockFile = folder / "app-family.lock";

    writeText(base / "target", "");
    std::filesystem::create_symlink(base / "target", lockFile);
    try {
        FamilyProcessLock::acquireAt(lockFile);
        ADD_FAILURE() << "followed a symbolic link";
    } catch (const FamilyProcessLock::Failure& failure) {
        EXPECT_EQ(failure, FamilyProcessLock::Failure(Code::unavailable, ELOOP));
    }
    std::filesystem::remove(lockFile);

    std::filesystem::create_directory(lockFile);
    EXPECT_EQ(lockFailureOf([&] { FamilyProcessLock::acquireAt(lockFile); }), Code::unavailable);
    std::filesystem::remove(lockFile);

    writeText(lockFile, "");
    std::filesystem::create_hard_link(lockFile, base / "second-link");
    EXPECT_EQ(lockFailureOf([&] { FamilyProcessLock::acquireAt(lockFile); }), Code::invalidLockFile);
    std::filesystem::remove(base / "second-link");

    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(lockFile.c_str(), 12345, 12345), 0);
        EXPECT_EQ(lockFailureOf([&] { FamilyProcessLock::acquireAt(lockFile); }), Code::invalidLockFile);
    }
    EXPECT_EQ(lockFailureOf([&] { FamilyProcessLock::acquireAt("relative.lock"); }), Code::invalidLocation);
    EXPECT_EQ(lockFailureOf([&] { FamilyProcessLock::acquire("relative"); }), Code::invalidLocation);
}

}  // namespace
}  // namespace doziv::test
