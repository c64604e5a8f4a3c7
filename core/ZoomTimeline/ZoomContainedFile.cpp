#include "ZoomTimeline/ZoomContainedFile.h"

#include "Utilities/FileSystem.h"

#include <fmt/format.h>

#include <sys/stat.h>

namespace doziv::ZoomContainedFile {

bool isPlainName(std::string_view name) {
    return fs::isPlainName(name) && name.size() <= 255;
}

std::filesystem::path resolve(std::string_view what, std::string_view name, std::string_view suffix,
                              const std::vector<std::filesystem::path>& folders) {
    if (!isPlainName(name) || !isPlainName(std::string(name) + std::string(suffix)))
        throw ZoomContainedFileError(
            fmt::format("The {} \"{}\" is not a plain file name inside the recording's folder.", what, name));
    if (folders.empty())
        throw ZoomContainedFileError(fmt::format("No folder holds the {} \"{}\".", what, name));
    const std::string file = std::string(name) + std::string(suffix);
    for (const auto& folder : folders) {
        const auto candidate = folder / file;
        auto status = fs::lstatPath(candidate);
        if (!status) continue;
        if (S_ISLNK(status->st_mode))
            throw ZoomContainedFileError(fmt::format(
                "The {} \"{}\" is a symbolic link; only files inside the folder are used.", what, name));
        if (!S_ISREG(status->st_mode))
            throw ZoomContainedFileError(fmt::format("The {} \"{}\" is not a regular file.", what, name));
        return candidate;
    }
    return folders.front() / file;
}

}  // namespace doziv::ZoomContainedFile
