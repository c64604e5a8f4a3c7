#pragma once
#include "Utilities/Error.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace doziv {

enum class FamilyProcessLockFailureCode { unavailable, invalidLocation, invalidLockFile, alreadyOwned };

// One process of the application family at a time: an exclusive, non-blocking flock on
// "app-family.lock" in the state folder, held on an open descriptor for the process's life.
class FamilyProcessLock {
public:
    class Failure : public TypedError<FamilyProcessLockFailureCode> {
    public:
        explicit Failure(FamilyProcessLockFailureCode code, int errorNumber = 0);
        int errorNumber() const { return errorNumber_; }  // for unavailable
        bool operator==(const Failure& other) const {
            return code() == other.code() && (code() != FamilyProcessLockFailureCode::unavailable ||
                                              errorNumber_ == other.errorNumber_);
        }

    private:
        int errorNumber_;
    };

    static const std::vector<std::string> desktopBundleIdentifiers;

    // The user's data folder ($XDG_DATA_HOME).
    static std::unique_ptr<FamilyProcessLock> acquireForCurrentUser();
    static std::unique_ptr<FamilyProcessLock> acquire(const std::filesystem::path& applicationSupport);
    static std::unique_ptr<FamilyProcessLock> acquireAt(const std::filesystem::path& lockFile);

    ~FamilyProcessLock();
    FamilyProcessLock(const FamilyProcessLock&) = delete;
    FamilyProcessLock& operator=(const FamilyProcessLock&) = delete;
    void release();

private:
    explicit FamilyProcessLock(int descriptor) : descriptor_(descriptor) {}
    std::mutex descriptorLock_;
    int descriptor_;
};

}  // namespace doziv
