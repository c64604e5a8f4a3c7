#pragma once
#include "Utilities/Storage/ActiveRecordingMarker.h"
#include "Utilities/Storage/RecordingProjectOperations.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace doziv {

// Sorts out, at launch, the managed takes a previous run left unfinished: settles those that left
// nothing but metadata, splits the rest into takes that can be offered for restoring and takes that
// cannot, and forgets (recovery information only, never files) those the user gives up. Stateless:
// the state lives in the marker store, the project folders and the leases.
namespace ManagedRecordingRecovery {

using Path = std::filesystem::path;
using AcquireExclusive = std::function<RecordingProjectOperations::LeaseHandle(const Path&)>;
// Whether a video can be played; the media probe in production, a stand-in in tests.
using PlayableProbe = std::function<bool(const Path&)>;

struct Candidate {
    ActiveRecordingMarker marker;
    Path sourceURL;  // the master in the project folder, or its name inside "Recovering"
    bool operator==(const Candidate&) const = default;
};

// Each list oldest start first.
struct Discovery {
    std::vector<Candidate> candidates;
    // Takes whose project or source could not be found or checked.
    std::vector<ActiveRecordingMarker> unavailable;
    // Takes whose source exists but holds nothing a person can play (a kill before the first
    // fragment reached the disk): reported as such, never offered as a recording.
    std::vector<ActiveRecordingMarker> nothingPlayable;
};

enum class KeptReason { folderUnavailable, inUse, finished, hasContent, notSettled, entryKept };
std::string_view text(KeptReason reason);

// Throws only when the unfinished-recordings registry cannot be read.
Discovery discover(const PlayableProbe& playable = {});
// A marker of a recording outside managed storage: no project reference and no project found.
bool isLoose(const ActiveRecordingMarker& marker);

// The number of registry entries settled; never throws.
int settleEntriesWithNothingToRecover(const AcquireExclusive& acquireExclusive = {});
// One entry: nullopt when it was settled, else why it was kept.
std::optional<KeptReason> settleIfNothingToRecover(const ActiveRecordingMarker& marker,
                                                   const AcquireExclusive& acquireExclusive);

// The number forgotten; never throws.
int forget(const std::vector<ActiveRecordingMarker>& markers, const AcquireExclusive& acquireExclusive = {},
           const PlayableProbe& playable = {});
bool forgetIfUnrecoverable(const ActiveRecordingMarker& marker, const AcquireExclusive& acquireExclusive,
                           const PlayableProbe& playable = {});

}  // namespace ManagedRecordingRecovery
}  // namespace doziv
