#include "App/DozivRuvozoduLauncher.h"

#include "Utilities/Log.h"

namespace doziv {

DozivRuvozoduLauncher::Decision DozivRuvozoduLauncher::decide(const Environment& environment) {
    auto handOver = [&](PeerAnswer answer) {
        if (answer == PeerAnswer::activationFailed) {
            environment.showLaunchMessage(alreadyRunningTitle, alreadyRunningMessage);
        }
        return Decision(Outcome::handedOver);
    };

    if (const auto answer = environment.activateLaunchedMember(); answer != PeerAnswer::none)
        return handOver(answer);

    try {
        return Decision(Outcome::locked, environment.acquireLock());
    } catch (const FamilyProcessLock::Failure& failure) {
        if (failure.code() == FamilyProcessLockFailureCode::alreadyOwned) {
            if (const auto answer = environment.activateAnyMember(); answer != PeerAnswer::none)
                return handOver(answer);
            // The holder is the recorder command or a member that never answers.
            environment.showLaunchMessage(alreadyRunningTitle, alreadyRunningMessage);
            return Decision(Outcome::alreadyRunning);
        }
        logError("Launcher", "Family lock failed: {} (errno {})", failure.description(),
                 failure.errorNumber());
    } catch (const std::exception& error) {
        logError("Launcher", "Family lock failed: {}", errorText(error));
    }
    environment.showLaunchMessage(unsafeTitle, unsafeMessage);
    return Decision(Outcome::unsafe);
}

}  // namespace doziv
