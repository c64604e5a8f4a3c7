#pragma once
#include "Utilities/Error.h"

#include <filesystem>

namespace doziv {

enum class LocationErrorCode {
    unavailable,
    network,
    readOnly,
    unsupportedFileSystem,
    cloud,
    unsupportedCapabilities
};

// Whether a folder may hold recordings: a real, local, writable folder on a supported file system
// that keeps stable inode numbers and can rename without replacing, reached without symbolic links
// and outside cloud-managed storage.
namespace RecordingLocationPolicy {

class LocationError : public TypedError<LocationErrorCode> {
public:
    explicit LocationError(LocationErrorCode code);
    bool operator==(const LocationError& other) const { return code() == other.code(); }
};

// Throws LocationError, or FileSystemError when a volume fact cannot be read.
void validateDirectory(const std::filesystem::path& directory);

// tmpfs is refused for recordings (its contents vanish at reboot); tests make their folders on it on
// some machines, so they can let it pass.
void setAcceptsTemporaryFileSystems(bool accepts);
bool acceptsTemporaryFileSystems();

}  // namespace RecordingLocationPolicy
}  // namespace doziv
