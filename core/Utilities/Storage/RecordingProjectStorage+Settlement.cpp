// Settling reservations that never received content, or marking them for recovery.
#include "Utilities/FileSystem.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

namespace doziv::RecordingProjectStorage {
namespace {

std::optional<std::set<std::string>> entryNames(const Path& folder) {
    std::error_code error;
    std::set<std::string> names;
    std::filesystem::directory_iterator iterator(folder, error);
    if (error) return std::nullopt;
    for (const auto& entry : iterator) names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> listOrThrow(const Path& folder) {
    auto names = entryNames(folder);
    if (!names) throw FileSystemError("list", folder, errno ? errno : EIO);
    return *names;
}

}  // namespace

bool holdsOnlyMetadata(const Project& project) {
    auto names = entryNames(project.directory);
    if (!names) return false;
    const auto sidecar = zoomSidecarName(project.manifest.masterFileName);
    return std::all_of(names->begin(), names->end(),
                       [&](const std::string& name) { return name == manifestName || name == sidecar; });
}

bool discardEmptyReservation(const Project& project) {
    project.locationIdentity.validate(project.directory);
    const auto loaded = load(project.directory);
    if (loaded.manifest.id != project.manifest.id || loaded.manifest.state != CaptureState::reserved)
        return false;
    if (listOrThrow(project.directory) != std::set<std::string>{std::string(manifestName)}) return false;

    std::filesystem::remove(project.manifestURL());
    if (::rmdir(project.directory.c_str()) == 0) return true;

    // Something appeared meanwhile: keep the folder a valid reserved project.
    try {
        project.locationIdentity.validate(project.directory);
    } catch (...) {
        return false;
    }
    if (!entryExists(project.manifestURL()))
        fs::writeFileAtomically(project.manifestURL(), loaded.manifest.encoded());
    return false;
}

bool settleUnfinishedProject(const Reference& reference) {
    auto project = reference.validate();
    auto names = listOrThrow(project.directory);
    const auto sidecar = zoomSidecarName(project.manifest.masterFileName);
    if (names == std::set<std::string>{std::string(manifestName), sidecar}) {
        const auto sidecarURL = project.directory / sidecar;
        validateAccess(sidecarURL, reference);
        if (::unlink(sidecarURL.c_str()) != 0) throw FileSystemError("unlink", sidecarURL, errno);
        names = listOrThrow(project.directory);
    }
    if (names == std::set<std::string>{std::string(manifestName)}) {
        auto rewritten = update(project, [](Manifest& manifest) { manifest.state = CaptureState::reserved; });
        if (discardEmptyReservation(rewritten)) return true;
    }
    project = reference.validate();
    update(project, [](Manifest& manifest) { manifest.state = CaptureState::recoveryRequired; });
    return false;
}

}  // namespace doziv::RecordingProjectStorage
