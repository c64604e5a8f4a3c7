#pragma once
#include "Utilities/Error.h"

#include <cstdint>
#include <exception>
#include <string>

namespace doziv {

enum class RenderErrorCode {
    exportFailed,
    insufficientDiskSpace,
    invalidInput,
    noVideoTrack,
    exportSessionCreationFailed,
    cancelled,
    audioTrackMismatch,
};

// The errors a render reports to its caller, with their user texts. An export failure keeps the error
// that caused it; a disk that filled up during the export has required bytes 0.
class RenderError : public TypedError<RenderErrorCode> {
public:
    static RenderError exportFailed(std::exception_ptr underlying);
    static RenderError insufficientDiskSpace(uint64_t requiredBytes, uint64_t availableBytes);
    static RenderError invalidInput();
    static RenderError noVideoTrack();
    static RenderError exportSessionCreationFailed();
    static RenderError cancelled();
    static RenderError audioTrackMismatch();

    uint64_t requiredBytes() const { return requiredBytes_; }
    uint64_t availableBytes() const { return availableBytes_; }
    const std::exception_ptr& underlying() const { return underlying_; }

    // Export failures are equal whatever they carry; disk-space errors when both counts agree.
    friend bool operator==(const RenderError& a, const RenderError& b) {
        if (a.code() != b.code()) return false;
        return a.code() != RenderErrorCode::insufficientDiskSpace ||
               (a.requiredBytes_ == b.requiredBytes_ && a.availableBytes_ == b.availableBytes_);
    }

private:
    RenderError(RenderErrorCode code, const std::string& text) : TypedError(code, text) {}
    uint64_t requiredBytes_ = 0;
    uint64_t availableBytes_ = 0;
    std::exception_ptr underlying_;
};

// A byte count as people read it: "950 bytes", "12 KB", "1.2 MB", "3.45 GB" (decimal units).
std::string formatByteCount(uint64_t bytes);

}  // namespace doziv
