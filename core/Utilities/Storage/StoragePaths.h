#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace doziv::storagepaths {

// Paths stand in for file URLs: only an absolute path names a file; anything else (a relative path,
// a web address) is "not a file URL".
inline bool isFileURL(const std::filesystem::path& path) {
    return !path.empty() && path.is_absolute() && path.native().find('\0') == std::string::npos;
}

// Dot segments removed, no trailing slash (except for "/").
inline std::filesystem::path standardized(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    auto text = normal.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return std::filesystem::path(text);
}

// Symbolic links in the existing part of the path resolved; the rest kept as it is.
inline std::filesystem::path resolvingSymlinks(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error) return standardized(path);
    return standardized(resolved);
}

// Path of `path` relative to `folder` when it lies strictly inside it (plain text comparison).
inline bool isInside(const std::string& path, const std::string& folder) {
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace doziv::storagepaths
