#include "ZoomTimeline/RecordingTitleStore.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <algorithm>
#include <mutex>

namespace doziv::RecordingTitleStore {

namespace {

using StorageError = RecordingProjectStorage::StorageError;

std::recursive_mutex& titleLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::optional<std::string> readTitle(const std::filesystem::path& masterURL, bool strict) {
    const auto sidecar = ZoomTimelineDocument::sidecarURL(masterURL);
    const auto info = fs::lstatPath(sidecar);
    if (!info) {
        auto project = RecordingProjectStorage::projectForMaster(masterURL);
        if (!project) return std::nullopt;
        return normalizedTitle(project->manifest.title);
    }
    if (!S_ISREG(info->st_mode)) throw StorageError(StorageErrorCode::invalidDescriptor);
    const std::string bytes = fs::readFile(sidecar);
    if (strict) return normalizedTitle(ZoomTimelineDocument::decode(bytes).title);
    const Json value = json::parse(bytes);
    return normalizedTitle(json::optionalString(json::requireObject(value, "sidecar"), "title"));
}

}  // namespace

std::optional<std::string> normalizedTitle(const std::optional<std::string>& title) {
    if (!title) return std::nullopt;
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = title->find_first_not_of(blanks);
    if (first == std::string::npos) return std::nullopt;
    const auto last = title->find_last_not_of(blanks);
    return title->substr(first, last - first + 1);
}

std::optional<std::string> title(const std::filesystem::path& masterURL) {
    try {
        return readTitle(masterURL, false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> titleForPublication(const std::filesystem::path& masterURL) {
    return readTitle(masterURL, true);
}

void setTitle(const std::optional<std::string>& newTitle, const std::filesystem::path& masterURL,
              const std::optional<RecordingProjectStorage::Reference>& expectedProject) {
    auto lease = RecordingProjectOperations::acquire(masterURL, "Rename");
    struct Release {
        RecordingProjectOperations::LeaseHandle& lease;
        ~Release() {
            if (lease) lease->release();
        }
    } release{lease};
    std::lock_guard guard(titleLock());
    if (!expectedProject && RecordingProjectStorage::projectContaining(masterURL))
        throw StorageError(StorageErrorCode::identityChanged);
    RecordingProjectStorage::validateAccess(masterURL, expectedProject);
    const auto busy = RecordingProjectOperations::busyOperations(masterURL);
    // The refusal says what was refused: a rename, not a move to the Trash.
    if (std::find(busy.begin(), busy.end(), "Edit recording") != busy.end())
        throw StorageError::busyRenaming();
    const auto title = normalizedTitle(newTitle);
    const auto sidecar = ZoomTimelineDocument::sidecarURL(masterURL);
    if (fs::lstatPath(sidecar)) {
        auto document = ZoomTimelineDocument::decode(fs::readFile(sidecar));
        if (auto reference = RecordingProjectStorage::referenceFor(sidecar))
            document.storageOrigin.reference = reference;
        document.title = title;
        document.write(sidecar);
        return;
    }
    auto project = RecordingProjectStorage::projectForMaster(masterURL);
    if (!project) throw StorageError(StorageErrorCode::invalidDescriptor);
    RecordingProjectStorage::update(*project, [&](auto& manifest) { manifest.title = title; });
}

}  // namespace doziv::RecordingTitleStore
