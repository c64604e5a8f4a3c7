#include "Utilities/Storage/ManagedRecordingRecovery.h"

#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Video/MediaPlayability.h"

#include <algorithm>

namespace doziv::ManagedRecordingRecovery {
namespace {

namespace storage = RecordingProjectStorage;
namespace store = ActiveRecordingMarkerStore;
using storage::StorageError;

storage::Project validatedProject(const ActiveRecordingMarker& marker) {
    if (!marker.sessionID) throw StorageError(StorageErrorCode::invalidDescriptor);
    auto project = marker.validateProject();
    if (!project) throw StorageError(StorageErrorCode::invalidDescriptor);
    return *project;
}

Path sourceURL(const storage::Project& project, const storage::Reference& reference) {
    if (storage::isRegularFile(project.masterURL())) return project.masterURL();
    const auto kept = project.recoveryDirectory() / project.manifest.masterFileName;
    storage::validateAccess(kept, reference);
    if (storage::isRegularFile(kept)) return kept;
    throw StorageError(StorageErrorCode::unavailableLocation);
}

AcquireExclusive orDefault(const AcquireExclusive& acquire) {
    return acquire ? acquire : AcquireExclusive(RecordingProjectOperations::acquireExclusive);
}

PlayableProbe orDefault(const PlayableProbe& playable) {
    return playable ? playable : PlayableProbe(MediaPlayability::isPlayable);
}

bool isUnfinished(storage::CaptureState state) {
    return state == storage::CaptureState::reserved || state == storage::CaptureState::recording ||
           state == storage::CaptureState::recoveryRequired;
}

void logKept(const ActiveRecordingMarker& marker, KeptReason reason) {
    logInfo("ManagedRecordingRecovery", "Kept unfinished recording {}: {}",
            marker.sessionID ? *marker.sessionID : std::string("without a session"), text(reason));
}

bool sameTake(const ActiveRecordingMarker& a, const ActiveRecordingMarker& b) {
    return a.projectReference == b.projectReference && a.sessionID == b.sessionID;
}

}  // namespace

std::string_view text(KeptReason reason) {
    switch (reason) {
        case KeptReason::folderUnavailable:
            return "its folder is missing, moved or unreadable";
        case KeptReason::inUse:
            return "another operation holds the recording";
        case KeptReason::finished:
            return "the take already finished";
        case KeptReason::hasContent:
            return "its folder holds media or other files";
        case KeptReason::notSettled:
            return "its folder could not be settled";
        case KeptReason::entryKept:
            return "its recovery entry could not be removed";
    }
    return "";
}

bool isLoose(const ActiveRecordingMarker& marker) {
    if (marker.projectReference) return false;
    try {
        return !marker.validateProject();
    } catch (...) {
        return false;
    }
}

Discovery discover(const PlayableProbe& playableProbe) {
    const auto playable = orDefault(playableProbe);
    auto entries = store::unfinishedRecordings();
    if (auto active = store::read();
        active && !isLoose(*active) && std::none_of(entries.begin(), entries.end(), [&](const auto& entry) {
            return sameTake(entry, *active);
        }))
        entries.push_back(*active);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.startedAt < b.startedAt; });

    Discovery discovery;
    for (const auto& entry : entries) {
        std::optional<Path> source;
        try {
            const auto project = validatedProject(entry);
            source = sourceURL(project, *entry.projectReference);
        } catch (...) {
            discovery.unavailable.push_back(entry);
            continue;
        }
        if (playable(*source)) {
            discovery.candidates.push_back({entry, *source});
        } else {
            logWarning("ManagedRecordingRecovery", "Unfinished recording {} holds nothing playable: {}",
                       *entry.sessionID, source->filename().string());
            discovery.nothingPlayable.push_back(entry);
        }
    }
    return discovery;
}

std::optional<KeptReason> settleIfNothingToRecover(const ActiveRecordingMarker& marker,
                                                   const AcquireExclusive& acquireExclusive) {
    if (!marker.projectReference) return KeptReason::folderUnavailable;
    storage::Project project;
    try {
        project = validatedProject(marker);
    } catch (...) {
        return KeptReason::folderUnavailable;
    }
    RecordingProjectOperations::LeaseHandle lease;
    try {
        lease = acquireExclusive(project.masterURL());
    } catch (...) {
        return KeptReason::inUse;
    }
    try {
        project = validatedProject(marker);
    } catch (...) {
        return KeptReason::folderUnavailable;
    }
    if (!isUnfinished(project.manifest.state)) return KeptReason::finished;
    if (!storage::holdsOnlyMetadata(project)) return KeptReason::hasContent;
    try {
        if (!storage::settleUnfinishedProject(*marker.projectReference)) return KeptReason::notSettled;
    } catch (...) {
        return KeptReason::notSettled;
    }
    try {
        store::resolveUnfinished(*marker.projectReference, marker.sessionID);
    } catch (const std::exception& error) {
        logWarning("ManagedRecordingRecovery",
                   "Removed an empty take's folder but kept its recovery entry: {}", error.what());
        return KeptReason::entryKept;
    }
    store::clear(marker.sessionID);
    return std::nullopt;
}

int settleEntriesWithNothingToRecover(const AcquireExclusive& acquireExclusive) {
    std::vector<ActiveRecordingMarker> entries;
    try {
        entries = store::unfinishedRecordings();
    } catch (...) {
        return 0;
    }
    const auto acquire = orDefault(acquireExclusive);
    int settled = 0;
    for (const auto& entry : entries) {
        if (auto kept = settleIfNothingToRecover(entry, acquire))
            logKept(entry, *kept);
        else
            ++settled;
    }
    return settled;
}

bool forgetIfUnrecoverable(const ActiveRecordingMarker& marker, const AcquireExclusive& acquireExclusive,
                           const PlayableProbe& playableProbe) {
    if (!marker.projectReference || !marker.sessionID) return false;
    RecordingProjectOperations::LeaseHandle lease;
    bool recoverable = false;
    try {
        auto project = validatedProject(marker);
        try {
            lease = acquireExclusive(project.masterURL());
        } catch (...) {
            return false;
        }
        project = validatedProject(marker);
        // A source with nothing playable in it has nothing to restore either; forgetting touches no file.
        recoverable = orDefault(playableProbe)(sourceURL(project, *marker.projectReference));
    } catch (...) {
        recoverable = false;
    }
    if (recoverable) return false;
    try {
        store::resolveUnfinished(*marker.projectReference, marker.sessionID);
    } catch (const std::exception& error) {
        logWarning("ManagedRecordingRecovery", "Could not forget an unfinished recording: {}", error.what());
        return false;
    }
    store::clear(marker.sessionID);
    return true;
}

int forget(const std::vector<ActiveRecordingMarker>& markers, const AcquireExclusive& acquireExclusive,
           const PlayableProbe& playable) {
    const auto acquire = orDefault(acquireExclusive);
    return static_cast<int>(std::count_if(markers.begin(), markers.end(), [&](const auto& marker) {
        return forgetIfUnrecoverable(marker, acquire, playable);
    }));
}

}  // namespace doziv::ManagedRecordingRecovery
