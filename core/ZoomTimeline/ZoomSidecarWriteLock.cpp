#include "ZoomTimeline/ZoomSidecarWriteLock.h"

#include "Utilities/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace doziv {

ZoomSidecarWriteLock::ZoomSidecarWriteLock(const std::filesystem::path& sidecarURL) {
    std::filesystem::path folder = sidecarURL.parent_path();
    if (folder.empty()) folder = ".";
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) throw FileSystemError("open", folder, errno);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd_);
        throw FileSystemError("lock", folder, error);
    }
}

ZoomSidecarWriteLock::~ZoomSidecarWriteLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace doziv
