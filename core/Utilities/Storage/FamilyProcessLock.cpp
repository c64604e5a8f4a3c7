#include "Utilities/Storage/FamilyProcessLock.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/StoragePaths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace doziv {
namespace {

const char* describe(FamilyProcessLockFailureCode code) {
    switch (code) {
        case FamilyProcessLockFailureCode::unavailable:
            return "Doziv couldn't obtain access to its shared application data. Check the folder's "
                   "permissions and "
                   "try again.";
        case FamilyProcessLockFailureCode::invalidLocation:
        case FamilyProcessLockFailureCode::invalidLockFile:
            return "Doziv couldn't safely access its shared application data.";
        case FamilyProcessLockFailureCode::alreadyOwned:
            return "Another Doziv instance is using the shared application data.";
    }
    return "";
}

}  // namespace

FamilyProcessLock::Failure::Failure(FamilyProcessLockFailureCode code, int errorNumber)
    : TypedError(code, describe(code)), errorNumber_(errorNumber) {}

const std::vector<std::string> FamilyProcessLock::desktopBundleIdentifiers = {"com.doziv.ruvozodu",
                                                                              "com.doziv.ruvozodu.dev"};

std::unique_ptr<FamilyProcessLock> FamilyProcessLock::acquireForCurrentUser() {
    const auto dataHome = fs::dataHome();
    if (dataHome.empty()) throw Failure(FamilyProcessLockFailureCode::invalidLocation);
    return acquire(dataHome);
}

std::unique_ptr<FamilyProcessLock> FamilyProcessLock::acquire(
    const std::filesystem::path& applicationSupport) {
    if (!storagepaths::isFileURL(applicationSupport))
        throw Failure(FamilyProcessLockFailureCode::invalidLocation);
    const auto folder = applicationSupport / "DozivRuvozodu";
    fs::createDirectories(folder, 0700);
    return acquireAt(folder / "app-family.lock");
}

std::unique_ptr<FamilyProcessLock> FamilyProcessLock::acquireAt(const std::filesystem::path& lockFile) {
    if (!storagepaths::isFileURL(lockFile) || lockFile.filename().empty()) {
        throw Failure(FamilyProcessLockFailureCode::invalidLocation);
    }
    const int descriptor =
        ::open(lockFile.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) throw Failure(FamilyProcessLockFailureCode::unavailable, errno);
    auto failWith = [descriptor](const Failure& failure) {
        ::close(descriptor);
        throw failure;
    };
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) failWith(Failure(FamilyProcessLockFailureCode::unavailable, errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) {
        failWith(Failure(FamilyProcessLockFailureCode::invalidLockFile));
    }
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) failWith(Failure(FamilyProcessLockFailureCode::alreadyOwned));
        failWith(Failure(FamilyProcessLockFailureCode::unavailable, errno));
    }
    return std::unique_ptr<FamilyProcessLock>(new FamilyProcessLock(descriptor));
}

FamilyProcessLock::~FamilyProcessLock() {
    release();
}

void FamilyProcessLock::release() {
    int descriptor;
    {
        std::lock_guard lock(descriptorLock_);
        descriptor = descriptor_;
        descriptor_ = -1;
    }
    if (descriptor >= 0) ::close(descriptor);
}

}  // namespace doziv
