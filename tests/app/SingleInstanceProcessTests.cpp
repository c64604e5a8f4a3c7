// The real executable, started as a user would: one member of the family at a time.
#include "App/DozivRuvozoduLauncher.h"
#include "Utilities/Storage/FamilyProcessLock.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <sstream>
#include <thread>

namespace doziv {
namespace {

using namespace std::chrono_literals;

// Waits for a condition that depends on another process; the bound is generous because it is not a
// measurement, only a guard against hanging.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds bound = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SingleInstanceProcess : public ::testing::Test {
protected:
    SingleInstanceProcess() {
        for (const auto* name : {"data", "state", "config", "runtime"})
            std::filesystem::create_directory(home_.path() / name);
        std::filesystem::permissions(home_.path() / "runtime", std::filesystem::perms::owner_all);
    }
    ~SingleInstanceProcess() override {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    QProcessEnvironment environment(const std::filesystem::path& dataHome) const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.string()));
        environment.insert("XDG_STATE_HOME", QString::fromStdString((home_.path() / "state").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home_.path() / "config").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((home_.path() / "runtime").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }
    QProcess& start(const std::filesystem::path& dataHome) {
        processes_.push_back(std::make_unique<QProcess>());
        auto& process = *processes_.back();
        process.setProcessEnvironment(environment(dataHome));
        process.start(DOZIV_APP_PATH, {});
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }
    QProcess& start() { return start(home_.path() / "data"); }

    bool isListening() const {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath().string()));
        return socket.waitForConnected(1000);
    }
    std::filesystem::path socketPath() const {
        return home_.path() / "runtime" / "doziv" / "app-family.sock";
    }
    // Every log file's text; empty until the app's logger has made its folder.
    std::string todaysLog() const {
        std::string text;
        std::error_code error;
        for (std::filesystem::directory_iterator it(home_.path() / "state" / "Doziv" / "logs", error), end;
             !error && it != end; it.increment(error)) {
            text += readAll(it->path());
        }
        return text;
    }

    test::TemporaryFolder home_{std::filesystem::temp_directory_path(), "doziv-home-"};
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(SingleInstanceProcess, ASecondStartHandsOverAndAKilledFirstDoesNotBlockTheNext) {
    auto& first = start();
    ASSERT_TRUE(eventually([&] { return isListening(); })) << first.readAllStandardError().toStdString();

    auto& second = start();
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(eventually([&] {
        return todaysLog().find("Another start asked to bring Doziv to the front") != std::string::npos;
    })) << todaysLog();

    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_TRUE(std::filesystem::exists(socketPath()));  // left behind by the killed process

    auto& third = start();
    ASSERT_TRUE(eventually([&] { return isListening(); })) << third.readAllStandardError().toStdString();
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    ASSERT_TRUE(third.waitForFinished(10000));
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_NE(todaysLog().find("Doziv quits with status 0"), std::string::npos);
}

TEST_F(SingleInstanceProcess, AStartThatCannotRunEndsWithItsMessageAndStatus) {
    // The recorder command (here: this test) holds the lock and nobody answers on the socket.
    {
        const auto lock = FamilyProcessLock::acquire(home_.path() / "data");
        auto& blocked = start();
        ASSERT_TRUE(blocked.waitForFinished(30000));
        EXPECT_EQ(blocked.exitCode(), 0);
        EXPECT_NE(
            blocked.readAllStandardError().toStdString().find(DozivRuvozoduLauncher::alreadyRunningMessage),
            std::string::npos);
    }
    // The data folder is a file: the lock cannot be made.
    std::ofstream(home_.path() / "not-a-folder") << "x";
    auto& unsafe = start(home_.path() / "not-a-folder");
    ASSERT_TRUE(unsafe.waitForFinished(30000));
    EXPECT_EQ(unsafe.exitCode(), 1);
    EXPECT_NE(unsafe.readAllStandardError().toStdString().find(DozivRuvozoduLauncher::unsafeTitle),
              std::string::npos);
    EXPECT_FALSE(isListening());
}

}  // namespace
}  // namespace doziv
