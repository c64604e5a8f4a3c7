#include "App/DozivRuvozoduLauncher.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace doziv {
namespace {

using Launcher = DozivRuvozoduLauncher;
using Peer = Launcher::PeerAnswer;
using Outcome = Launcher::Outcome;

// A scripted world: what the two peer walks answer, what the lock does; records what happened.
struct World {
    Peer launched = Peer::none;
    Peer any = Peer::none;
    std::function<std::unique_ptr<FamilyProcessLock>()> lock;
    int lockAttempts = 0;
    int anyWalks = 0;
    std::vector<std::string> titles;

    Launcher::Environment environment() {
        return {[this] { return launched; },
                [this] {
                    ++anyWalks;
                    return any;
                },
                [this] {
                    ++lockAttempts;
                    return lock();
                },
                [this](const std::string& title, const std::string&) { titles.push_back(title); }};
    }
};

std::function<std::unique_ptr<FamilyProcessLock>()> failingWith(FamilyProcessLockFailureCode code) {
    return [code]() -> std::unique_ptr<FamilyProcessLock> { throw FamilyProcessLock::Failure(code, 13); };
}

struct Case {
    const char* name;
    Peer launched;
    Peer any;
    std::optional<FamilyProcessLockFailureCode> lockFailure;  // nullopt: the lock is taken
    Outcome outcome;
    int exitStatus;
    std::vector<std::string> titles;
    int lockAttempts;
};

TEST(DozivRuvozoduLauncher, DecidesEveryStartAsTheFamilyRulesSay) {
    const std::string running = Launcher::alreadyRunningTitle;
    const std::string unsafe = Launcher::unsafeTitle;
    using Code = FamilyProcessLockFailureCode;
    const std::vector<Case> cases = {
        {"launched member comes to the front, no lock",
         Peer::activated,
         Peer::none,
         std::nullopt,
         Outcome::handedOver,
         0,
         {},
         0},
        {"launched member refuses activation",
         Peer::activationFailed,
         Peer::none,
         std::nullopt,
         Outcome::handedOver,
         0,
         {running},
         0},
        {"nobody runs: the lock is taken", Peer::none, Peer::none, std::nullopt, Outcome::locked, 0, {}, 1},
        {"a member still launching answers after the lock",
         Peer::none,
         Peer::activated,
         Code::alreadyOwned,
         Outcome::handedOver,
         0,
         {},
         1},
        {"the recorder command holds the lock",
         Peer::none,
         Peer::none,
         Code::alreadyOwned,
         Outcome::alreadyRunning,
         0,
         {running},
         1},
        {"lock file unavailable", Peer::none, Peer::none, Code::unavailable, Outcome::unsafe, 1, {unsafe}, 1},
        {"lock file invalid", Peer::none, Peer::none, Code::invalidLockFile, Outcome::unsafe, 1, {unsafe}, 1},
        {"location invalid", Peer::none, Peer::none, Code::invalidLocation, Outcome::unsafe, 1, {unsafe}, 1},
    };
    test::TemporaryFolder folder(std::filesystem::temp_directory_path(), "launcher-");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.launched = c.launched;
        world.any = c.any;
        if (c.lockFailure) {
            world.lock = failingWith(*c.lockFailure);
        } else {
            world.lock = [&] { return FamilyProcessLock::acquireAt(folder.path() / "app-family.lock"); };
        }
        auto decision = Launcher::decide(world.environment());
        EXPECT_EQ(decision.outcome(), c.outcome);
        EXPECT_EQ(decision.exitStatus(), c.exitStatus);
        EXPECT_EQ(world.titles, c.titles);
        EXPECT_EQ(world.lockAttempts, c.lockAttempts);
        EXPECT_EQ(decision.takeLock() != nullptr, c.outcome == Outcome::locked);
    }
}

TEST(DozivRuvozoduLauncher, AnErrorOtherThanALockFailureIsUnsafe) {
    World world;
    world.lock = []() -> std::unique_ptr<FamilyProcessLock> { throw std::runtime_error("mkdir failed"); };
    auto decision = Launcher::decide(world.environment());
    EXPECT_EQ(decision.outcome(), Outcome::unsafe);
    EXPECT_EQ(decision.exitStatus(), 1);
    EXPECT_EQ(world.titles, std::vector<std::string>{Launcher::unsafeTitle});
    EXPECT_EQ(world.anyWalks, 0);
}

}  // namespace
}  // namespace doziv
