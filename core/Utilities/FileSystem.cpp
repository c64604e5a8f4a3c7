#include "Utilities/FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace doziv {

FileSystemError::FileSystemError(std::string operation, std::filesystem::path path, int errorNumber)
    : Error(fmt::format("{} {}: {}", operation, path.string(), std::generic_category().message(errorNumber))),
      path_(std::move(path)),
      errorNumber_(errorNumber) {}

namespace fs {
namespace {

// Closes a descriptor on every exit path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

std::string randomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kAlphabet[pick(generator)];
    return suffix;
}

void writeAll(int fd, std::string_view contents, const std::filesystem::path& path) {
    const char* data = contents.data();
    size_t remaining = contents.size();
    while (remaining > 0) {
        ssize_t written = ::write(fd, data, remaining);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileSystemError("write", path, errno);
        }
        data += written;
        remaining -= static_cast<size_t>(written);
    }
}

std::filesystem::path environmentFolder(const char* variable) {
    const char* value = std::getenv(variable);
    // Relative values are invalid by the XDG rules and are ignored.
    if (value && value[0] == '/') return std::filesystem::path(value);
    return {};
}

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

std::filesystem::path xdgFolder(const char* variable, const char* fallbackUnderHome) {
    auto folder = environmentFolder(variable);
    if (!folder.empty()) return folder;
    return homeDirectory() / fallbackUnderHome;
}

// Reads a value of user-dirs.dirs: "…" with backslash escapes, "$HOME" allowed only at the start.
std::optional<std::filesystem::path> parseUserDirValue(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    std::string text;
    size_t i = 1;
    for (; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    if (i >= value.size()) return std::nullopt;
    if (text.rfind("$HOME", 0) == 0) {
        std::string rest = text.substr(5);
        if (!rest.empty() && rest.front() != '/') return std::nullopt;
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        return rest.empty() ? homeDirectory() : homeDirectory() / rest;
    }
    if (text.empty() || text.front() != '/') return std::nullopt;
    return std::filesystem::path(text);
}

}  // namespace

std::optional<struct stat> lstatPath(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool exists(const std::filesystem::path& path) {
    return lstatPath(path).has_value();
}

bool isDirectory(const std::filesystem::path& path) {
    auto info = lstatPath(path);
    return info && S_ISDIR(info->st_mode);
}

bool isRegularFile(const std::filesystem::path& path) {
    auto info = lstatPath(path);
    return info && S_ISREG(info->st_mode);
}

bool isSymbolicLink(const std::filesystem::path& path) {
    auto info = lstatPath(path);
    return info && S_ISLNK(info->st_mode);
}

bool pathContainsSymbolicLink(const std::filesystem::path& path) {
    std::filesystem::path prefix;
    for (const auto& component : path) {
        prefix /= component;
        if (component == "/" || component.empty() || component == ".") continue;
        auto info = lstatPath(prefix);
        if (!info) return false;  // nothing below a missing component exists
        if (S_ISLNK(info->st_mode)) return true;
    }
    return false;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

void writeFileAtomically(const std::filesystem::path& destination, std::string_view contents, mode_t mode) {
    const std::string name = destination.filename().string();
    if (name.empty() || name == "." || name == "..") throw FileSystemError("write", destination, EISDIR);
    std::filesystem::path folder = destination.parent_path();
    if (folder.empty()) folder = ".";

    if (auto info = lstatPath(destination)) {
        if (S_ISLNK(info->st_mode)) throw FileSystemError("write", destination, ELOOP);
        if (S_ISDIR(info->st_mode)) throw FileSystemError("write", destination, EISDIR);
    }

    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) throw FileSystemError("open", folder, errno);

    std::string temporaryName;
    FileDescriptor fileFd;
    for (int attempt = 0; attempt < 100 && !fileFd; ++attempt) {
        temporaryName = "." + name + "." + randomSuffix();
        fileFd = FileDescriptor(::openat(folderFd.get(), temporaryName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fileFd && errno != EEXIST) throw FileSystemError("create", folder / temporaryName, errno);
    }
    if (!fileFd) throw FileSystemError("create", folder / temporaryName, EEXIST);

    const std::filesystem::path temporaryPath = folder / temporaryName;
    try {
        if (::fchmod(fileFd.get(), mode & 07777) != 0) throw FileSystemError("chmod", temporaryPath, errno);
        writeAll(fileFd.get(), contents, temporaryPath);
        if (::fsync(fileFd.get()) != 0) throw FileSystemError("fsync", temporaryPath, errno);
        if (::close(fileFd.release()) != 0) throw FileSystemError("close", temporaryPath, errno);
        // rename replaces a link or file in place and never follows it; a directory there makes it fail.
        if (::renameat(folderFd.get(), temporaryName.c_str(), folderFd.get(), name.c_str()) != 0)
            throw FileSystemError("rename", destination, errno);
    } catch (...) {
        ::unlinkat(folderFd.get(), temporaryName.c_str(), 0);
        throw;
    }
    if (::fsync(folderFd.get()) != 0 && errno != EINVAL) throw FileSystemError("fsync", folder, errno);
}

std::string readFile(const std::filesystem::path& path, size_t maximumBytes) {
    // O_NONBLOCK keeps a FIFO planted at the path from blocking the open; it is refused just below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw FileSystemError("read", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileSystemError("read", path, errno);
    if (!S_ISREG(info.st_mode)) throw FileSystemError("read", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (static_cast<uint64_t>(info.st_size) > maximumBytes) throw FileSystemError("read", path, EFBIG);

    std::string contents;
    contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw FileSystemError("read", path, errno);
        }
        if (count == 0) break;
        if (contents.size() + static_cast<size_t>(count) > maximumBytes)
            throw FileSystemError("read", path, EFBIG);
        contents.append(buffer, static_cast<size_t>(count));
    }
    return contents;
}

void createDirectories(const std::filesystem::path& path, mode_t mode) {
    if (path.empty()) return;
    // Walks with one descriptor per component so a link swapped in between checks is never followed.
    std::filesystem::path walked =
        path.is_absolute() ? std::filesystem::path("/") : std::filesystem::path(".");
    FileDescriptor current(::open(walked.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current) throw FileSystemError("open", walked, errno);

    for (const auto& component : path.relative_path()) {
        const std::string name = component.string();
        if (name.empty() || name == ".") continue;
        walked /= component;
        if (::mkdirat(current.get(), name.c_str(), mode) != 0 && errno != EEXIST)
            throw FileSystemError("create directory", walked, errno);
        FileDescriptor next(::openat(current.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) throw FileSystemError("open", walked, errno);
        struct stat info {};
        if (::fstat(next.get(), &info) != 0) throw FileSystemError("stat", walked, errno);
        if (S_ISLNK(info.st_mode)) throw FileSystemError("create directory", walked, ELOOP);
        if (!S_ISDIR(info.st_mode)) throw FileSystemError("create directory", walked, ENOTDIR);
        current = std::move(next);
    }
}

void fsyncDirectory(const std::filesystem::path& directory) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) throw FileSystemError("open", directory, errno);
    // Some file systems cannot sync a folder; that is not a failure of the write it follows.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) throw FileSystemError("fsync", directory, errno);
}

std::filesystem::path dataHome() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path configHome() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}
std::filesystem::path cacheHome() {
    return xdgFolder("XDG_CACHE_HOME", ".cache");
}
std::filesystem::path stateHome() {
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path videosDirectory() {
    try {
        const std::string text = readFile(configHome() / "user-dirs.dirs", 64 * 1024);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + start, end - start);
            start = end + 1;
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            constexpr std::string_view kKey = "XDG_VIDEOS_DIR=";
            if (line.substr(0, kKey.size()) != kKey) continue;
            if (auto folder = parseUserDirValue(line.substr(kKey.size()))) return *folder;
        }
    } catch (const FileSystemError&) {
        // No user-dirs.dirs: the usual default below.
    }
    return homeDirectory() / "Videos";
}

std::filesystem::path privateTemporaryDirectory() {
    static std::mutex mutex;
    static std::filesystem::path folder;
    std::lock_guard lock(mutex);
    if (!folder.empty()) return folder;

    std::filesystem::path base;
    auto runtime = environmentFolder("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        auto info = lstatPath(runtime);
        if (info && S_ISDIR(info->st_mode) && info->st_uid == geteuid()) base = runtime;
    }
    if (base.empty()) base = environmentFolder("TMPDIR");
    if (base.empty() || !isDirectory(base)) base = "/tmp";

    std::string pattern = (base / "doziv-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw FileSystemError("create directory", pattern, errno);
    folder = pattern;  // mkdtemp makes it 0700
    return folder;
}

}  // namespace fs
}  // namespace doziv
