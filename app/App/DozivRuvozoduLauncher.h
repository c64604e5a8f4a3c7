#pragma once
#include "Utilities/Storage/FamilyProcessLock.h"

#include <functional>
#include <memory>
#include <string>

namespace doziv {

// The process entry's one decision: hand over to a running member of the application family, refuse
// to start, or take the family lock for the life of the process.
class DozivRuvozoduLauncher {
public:
    enum class PeerAnswer { none, activated, activationFailed };

    // What the decision asks of the world; the real one talks to the socket, the lock file and the
    // screen, tests give their own.
    struct Environment {
        // A member that has finished launching (it answers on the family socket) is asked to come
        // to the front.
        std::function<PeerAnswer()> activateLaunchedMember;
        // After the lock turned out to be held: any member, also one still launching (waits briefly).
        std::function<PeerAnswer()> activateAnyMember;
        std::function<std::unique_ptr<FamilyProcessLock>()> acquireLock;
        std::function<void(const std::string& title, const std::string& message)> showLaunchMessage;
    };

    enum class Outcome { handedOver, alreadyRunning, unsafe, locked };

    class Decision {
    public:
        Decision(Outcome outcome, std::unique_ptr<FamilyProcessLock> lock = nullptr)
            : outcome_(outcome), lock_(std::move(lock)) {}
        Outcome outcome() const { return outcome_; }
        // 1 only when the start is refused for a reason other than a running member.
        int exitStatus() const { return outcome_ == Outcome::unsafe ? 1 : 0; }
        // The lock to keep for the process's life (locked only).
        std::unique_ptr<FamilyProcessLock> takeLock() { return std::move(lock_); }

    private:
        Outcome outcome_;
        std::unique_ptr<FamilyProcessLock> lock_;
    };

    static constexpr const char* alreadyRunningTitle = "Doziv is already running";
    static constexpr const char* alreadyRunningMessage =
        "Another Doziv, Doziv Dev, or recorder command is using your recordings. Finish and quit that "
        "instance before opening this one.";
    static constexpr const char* unsafeTitle = "Doziv couldn't start safely";
    static constexpr const char* unsafeMessage =
        "Doziv couldn't access its shared application data. Check that your home folder is available and "
        "writable, then try again. No recording was started.";

    static Decision decide(const Environment& environment);
};

}  // namespace doziv
