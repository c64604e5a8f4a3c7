#pragma once
#include "Render/MediaFileSupport.h"
#include "Utilities/Error.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace doziv {

enum class RemuxErrorCode {
    remuxFailed,
    invalidInputFile,
    exportSessionCreationFailed,
    outputFileInvalid,
    cancelled
};

class RemuxError : public TypedError<RemuxErrorCode> {
public:
    static RemuxError remuxFailed(const std::string& underlying, bool diskFull = false);
    static RemuxError invalidInputFile();
    static RemuxError exportSessionCreationFailed(const std::string& underlying);
    static RemuxError outputFileInvalid();
    static RemuxError cancelled();
    // remuxFailed because no more bytes fit (ENOSPC, EDQUOT, EFBIG).
    bool isDiskFull() const { return diskFull_; }

private:
    RemuxError(RemuxErrorCode code, const std::string& description, bool diskFull = false)
        : TypedError(code, description), diskFull_(diskFull) {}
    bool diskFull_;
};

// Rewraps a recorded movie into MP4 by copying its packets (no re-encoding). Holds the "Remux video"
// lease on the source, writes a hidden temporary file beside the destination and promotes it through
// the output guard. Requests for one source file (the same file however it is named) run one after
// another; cancelAll() stops every request, and the ones still running stay registered until they
// have ended, so a later request for the same source still waits for them.
class MovToMp4Remuxer {
public:
    using ProgressCallback = std::function<void(double)>;

    // Blocks until the file is in place; returns the destination as the guard resolved it. Progress
    // arrives on the main thread. Throws RemuxError, StorageError, CancellationError (cancelAll) or
    // the file system's errors of promotion.
    static std::filesystem::path remux(const std::filesystem::path& movURL,
                                       const std::optional<std::filesystem::path>& mp4URL = std::nullopt,
                                       ProgressCallback progressCallback = nullptr,
                                       CancellationToken cancellationToken = nullptr);
    // The file exists and its tracks can be copied into MP4.
    static bool canRemux(const std::filesystem::path& movURL);
    static void cancelAll();
    // Requests registered and not yet ended.
    static size_t requestsInFlight();

    MovToMp4Remuxer() = delete;
};

}  // namespace doziv
