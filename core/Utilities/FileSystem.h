#pragma once
#include "Utilities/Error.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A failed file-system call: the operation, the path and errno.
class FileSystemError : public Error {
public:
    FileSystemError(std::string operation, std::filesystem::path path, int errorNumber);
    int errorNumber() const { return errorNumber_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int errorNumber_;
};

namespace fs {

// lstat-based tests: a symbolic link is never followed.
std::optional<struct stat> lstatPath(const std::filesystem::path& path);
bool exists(const std::filesystem::path& path);         // anything, links included
bool isDirectory(const std::filesystem::path& path);    // a real directory, not a link to one
bool isRegularFile(const std::filesystem::path& path);  // a real file, not a link to one
bool isSymbolicLink(const std::filesystem::path& path);
// True when any existing component of `path`, from the root down, is a symbolic link.
bool pathContainsSymbolicLink(const std::filesystem::path& path);

// A plain name from outside: not empty, no "/", not "." or "..", no NUL.
bool isPlainName(std::string_view name);

// The one atomic writer: temp file in the same folder (O_EXCL, 0600), write, fsync, rename over the
// destination, fsync the folder. Refuses a destination that is a symbolic link (ELOOP) or a folder
// (EISDIR); the temporary is removed on any failure, so the destination always holds the old or the new
// complete content. Throws FileSystemError.
void writeFileAtomically(const std::filesystem::path& destination, std::string_view contents,
                         mode_t mode = 0600);
// Reads a whole regular file without following a final symbolic link (O_NOFOLLOW). Anything but a
// regular file is refused; a file over `maximumBytes` gives EFBIG. Throws FileSystemError.
std::string readFile(const std::filesystem::path& path, size_t maximumBytes = 64u << 20);
// mkdir -p with the given mode for created folders; refuses links on the way. Throws FileSystemError.
void createDirectories(const std::filesystem::path& path, mode_t mode = 0755);
void fsyncDirectory(const std::filesystem::path& directory);

// XDG folders (environment first, then the usual defaults under $HOME).
std::filesystem::path dataHome();         // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path configHome();       // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path cacheHome();        // $XDG_CACHE_HOME or ~/.cache
std::filesystem::path stateHome();        // $XDG_STATE_HOME or ~/.local/state
std::filesystem::path videosDirectory();  // xdg-user-dir VIDEOS from user-dirs.dirs, else ~/Videos
// The process's private temporary folder: a 0700 folder under $XDG_RUNTIME_DIR (else under the
// system temp dir), created once per process; never bare /tmp itself.
std::filesystem::path privateTemporaryDirectory();

}  // namespace fs
}  // namespace doziv
