#include "ZoomTimeline/ZoomTimelineFileIdentity.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace doziv {

ZoomTimelineFileIdentity ZoomTimelineFileIdentity::read(const std::filesystem::path& url) {
    if (!url.is_absolute()) throw RecordingProjectStorage::StorageError(StorageErrorCode::invalidDescriptor);
    struct stat info {};
    if (::lstat(url.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        throw FileSystemError("lstat", url, errno);
    }
    if (!S_ISREG(info.st_mode))
        throw RecordingProjectStorage::StorageError(StorageErrorCode::invalidDescriptor);
    ZoomTimelineFileIdentity identity;
    identity.exists = true;
    identity.device = static_cast<int32_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    identity.size = static_cast<int64_t>(info.st_size);
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanos = info.st_mtim.tv_nsec;
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanos = info.st_ctim.tv_nsec;
    return identity;
}

namespace ZoomSchemaUpgradeSnapshot {

bool stillOwns(const std::filesystem::path& url, const struct stat& identity) {
    auto info = fs::lstatPath(url);
    return info && S_ISREG(info->st_mode) && info->st_dev == identity.st_dev &&
           info->st_ino == identity.st_ino;
}

void write(std::string_view bytes, const std::filesystem::path& url,
           const std::function<std::string(const std::filesystem::path&)>& readBack) {
    if (!url.is_absolute()) throw FileSystemError("create", url, EINVAL);
    const int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw FileSystemError("create", url, errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileSystemError("stat", url, error);
    }
    try {
        if (::fchmod(fd, 0600) != 0) throw FileSystemError("chmod", url, errno);
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (count < 0) {
                if (errno == EINTR) continue;
                throw FileSystemError("write", url, errno);
            }
            if (count == 0) throw FileSystemError("write", url, EIO);
            written += static_cast<size_t>(count);
        }
        if (::fsync(fd) != 0) throw FileSystemError("fsync", url, errno);
        if (readBack(url) != bytes || !stillOwns(url, opened)) throw FileSystemError("verify", url, EIO);
    } catch (...) {
        // Only a file that is still ours is removed; someone else's replacement is left alone.
        if (stillOwns(url, opened)) ::unlink(url.c_str());
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        if (stillOwns(url, opened)) ::unlink(url.c_str());
        throw FileSystemError("close", url, error);
    }
}

}  // namespace ZoomSchemaUpgradeSnapshot
}  // namespace doziv
