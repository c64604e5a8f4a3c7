#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

namespace doziv {

// The salvage decision for a partial master.
struct PartialFileOutcome {
    enum class Kind { preserved, missing, deleted, leftInPlace };
    Kind kind = Kind::missing;
    std::filesystem::path url;  // preserved only
    static PartialFileOutcome preserved(std::filesystem::path url) {
        return {Kind::preserved, std::move(url)};
    }
    static PartialFileOutcome missing() { return {Kind::missing, {}}; }
    static PartialFileOutcome deleted() { return {Kind::deleted, {}}; }
    static PartialFileOutcome leftInPlace() { return {Kind::leftInPlace, {}}; }
    friend bool operator==(const PartialFileOutcome&, const PartialFileOutcome&) = default;
};

// What happens to a master that was not finished, and how long a finish may take. Plain functions:
// they read and move files, and keep no state.
class RecordingSalvagePolicy {
public:
    static constexpr const char* recoveringFolderName = "Recovering";
    static constexpr uint64_t minimumSalvageBytes = 1'000'000;

    // A managed project's master is marked for recovery and moved to its Recovering folder; a plain
    // file of at least `minSalvageBytes` is kept in a Recovering folder beside it when `preserveEnabled`,
    // else removed. Nothing is followed through a symbolic link.
    static PartialFileOutcome handlePartialOutputFile(const std::filesystem::path& url, bool preserveEnabled,
                                                      uint64_t minSalvageBytes);
    // The camera files ("-camera.mp4", "-camera-sync.json") follow the master's outcome; false when
    // there were none or they stay in place.
    static bool handleCameraSidecarSiblings(const std::filesystem::path& master,
                                            const PartialFileOutcome& outcome);
    static bool handleZoomTimelineSidecar(const std::filesystem::path& master,
                                          const PartialFileOutcome& outcome);
    // Whether a file holds a readable video stream (the playability check of a finished master).
    static bool hasPlayableVideoTrack(const std::filesystem::path& url);
    // 60 s plus 30 s per 10^9 bytes already written, clamped to 60 … 900 s.
    static double finishWritingTimeout(std::optional<uint64_t> outputBytes);
};

}  // namespace doziv
