#pragma once
#include "Render/MediaFileSupport.h"
#include "Utilities/Error.h"
#include "ZoomTimeline/ZoomAudioEdit.h"

#include <filesystem>
#include <optional>
#include <string>

namespace doziv {

enum class MixdownErrorCode { exportFailed, noAudioTrack };

class MixdownError : public TypedError<MixdownErrorCode> {
public:
    static MixdownError exportFailed(const std::string& message, bool diskFull = false);
    static MixdownError noAudioTrack();
    bool isDiskFull() const { return diskFull_; }

private:
    MixdownError(MixdownErrorCode code, const std::string& description, bool diskFull)
        : TypedError(code, description), diskFull_(diskFull) {}
    bool diskFull_;
};

// One audio track that sounds as the viewer would hear the master: the master itself when it already
// is that, otherwise every audio track mixed into a temporary AAC file with the audio edit applied.
namespace ZoomMasterAudioMixdown {

struct Result {
    std::filesystem::path url;
    bool ownsTemporaryFile = false;  // the caller deletes `url` with removeTemporaryFile
    bool usedMixdown = false;
    int audioTrackCount = 0;
};

// The mixdown is "doziv-analysis-mix-<UUID>.m4a" in the process's private temporary folder. Polls the
// token while it mixes (CancellationError; nothing is left behind). Throws MixdownError, or the
// reader's error when the master cannot be opened.
Result resolve(const std::filesystem::path& masterURL, const std::optional<ZoomAudioEdit>& audioEdit,
               const CancellationToken& cancellationToken = nullptr);
void removeTemporaryFile(const std::filesystem::path& url) noexcept;

// The gain of the edit at a time: the volume, faded over up to 0.02 s into and out of each range to
// the range's level of it (silence without a level). The edit is taken as sanitised.
double gainAt(const ZoomAudioEdit& edit, double seconds);

}  // namespace ZoomMasterAudioMixdown
}  // namespace doziv
