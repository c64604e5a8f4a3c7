#include "Render/RenderError.h"

#include <fmt/format.h>

namespace doziv {

RenderError RenderError::exportFailed(std::exception_ptr underlying) {
    RenderError error(RenderErrorCode::exportFailed,
                      "Export failed: " + errorText(underlying, "The operation could not be completed"));
    error.underlying_ = std::move(underlying);
    return error;
}

RenderError RenderError::insufficientDiskSpace(uint64_t requiredBytes, uint64_t availableBytes) {
    const std::string text =
        requiredBytes != 0
            ? "Not enough free disk space to render: need about " + formatByteCount(requiredBytes) +
                  ", only " + formatByteCount(availableBytes) + " available. Free up space and try again."
            : "The disk ran out of space while rendering (only " + formatByteCount(availableBytes) +
                  " left). Free up space and try again.";
    RenderError error(RenderErrorCode::insufficientDiskSpace, text);
    error.requiredBytes_ = requiredBytes;
    error.availableBytes_ = availableBytes;
    return error;
}

RenderError RenderError::invalidInput() {
    return {RenderErrorCode::invalidInput, "Invalid render input"};
}
RenderError RenderError::noVideoTrack() {
    return {RenderErrorCode::noVideoTrack, "Master has no video track"};
}
RenderError RenderError::exportSessionCreationFailed() {
    return {RenderErrorCode::exportSessionCreationFailed, "Failed to create export session"};
}
RenderError RenderError::cancelled() {
    return {RenderErrorCode::cancelled, "Render cancelled"};
}
RenderError RenderError::audioTrackMismatch() {
    return {RenderErrorCode::audioTrackMismatch, "Rendered output is missing audio tracks"};
}

std::string formatByteCount(uint64_t bytes) {
    if (bytes == 0) return "Zero KB";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return fmt::format("{} bytes", bytes);
    const double value = static_cast<double>(bytes);
    if (bytes < 1000 * 1000) return fmt::format("{:.0f} KB", value / 1e3);
    if (bytes < 1000ull * 1000 * 1000) return fmt::format("{:.1f} MB", value / 1e6);
    return fmt::format("{:.2f} GB", value / 1e9);
}

}  // namespace doziv
