#include "Render/ZoomPostRenderer.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/VolumeFacts.h"
#include "Video/AssetWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <system_error>

namespace doziv {
namespace {

// A full disk, a full quota and a file grown past what the file system takes all mean "no room".
bool isNoRoom(int errorNumber) {
    return errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
}

int errorNumberOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const AssetWriterError*>(&error)) return own->errorNumber();
    if (const auto* file = dynamic_cast<const FileSystemError*>(&error)) return file->errorNumber();
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        if (system->code().category() == std::generic_category() ||
            system->code().category() == std::system_category())
            return system->code().value();
    if (const auto* render = dynamic_cast<const RenderError*>(&error))
        if (render->code() == RenderErrorCode::insufficientDiskSpace) return ENOSPC;
    return 0;
}

std::exception_ptr nestedIn(const std::exception& error) {
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&error))
        if (nested->nested_ptr()) return nested->nested_ptr();
    if (const auto* render = dynamic_cast<const RenderError*>(&error)) return render->underlying();
    return nullptr;
}

}  // namespace

void ZoomPostRenderer::checkDiskSpaceForRender(const std::filesystem::path& masterURL, double factor) {
    struct stat info {};
    if (::stat(masterURL.c_str(), &info) != 0 || info.st_size <= 0) {
        logWarning("ZoomPostRenderer", "⚠️ Disk pre-check skipped — master size unreadable for {}",
                   masterURL.filename().string());
        return;
    }
    const auto space = volume::space(masterURL.parent_path().empty() ? "." : masterURL.parent_path());
    if (!space) {
        logWarning("ZoomPostRenderer", "⚠️ Disk pre-check skipped — volume capacity unreadable for {}",
                   masterURL.filename().string());
        return;
    }
    const auto required = static_cast<uint64_t>(std::round(static_cast<double>(info.st_size) * factor));
    if (space->availableBytes < required)
        throw RenderError::insufficientDiskSpace(required, space->availableBytes);
}

bool ZoomPostRenderer::isDiskFullError(const std::exception_ptr& error, int depth) {
    if (!error || depth > 4) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (isNoRoom(errorNumberOf(e))) return true;
        return isDiskFullError(nestedIn(e), depth + 1);
    } catch (...) {
        return false;
    }
}

RenderError ZoomPostRenderer::mapExportFailure(const std::exception_ptr& error,
                                               const std::filesystem::path& outputURL) {
    if (!error)
        return RenderError::exportFailed(
            std::make_exception_ptr(Error("The operation could not be completed (unknown export error)")));
    if (isDiskFullError(error)) {
        const auto space = volume::space(outputURL.parent_path());
        return RenderError::insufficientDiskSpace(0, space ? space->availableBytes : 0);
    }
    return RenderError::exportFailed(error);
}

}  // namespace doziv
