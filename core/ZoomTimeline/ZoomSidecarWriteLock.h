#pragma once
#include <filesystem>

namespace doziv {

// Serialises the writers of the sidecars in one folder, across threads and processes: an exclusive
// flock on the folder, held from the check of what is on disk to the rename that replaces it, so that
// no writer replaces a file another writer changed after it looked.
class ZoomSidecarWriteLock {
public:
    explicit ZoomSidecarWriteLock(const std::filesystem::path& sidecarURL);  // blocks; throws FileSystemError
    ~ZoomSidecarWriteLock();
    ZoomSidecarWriteLock(const ZoomSidecarWriteLock&) = delete;
    ZoomSidecarWriteLock& operator=(const ZoomSidecarWriteLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace doziv
