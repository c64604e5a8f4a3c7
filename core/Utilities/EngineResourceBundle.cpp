#include "Utilities/EngineResourceBundle.h"

#include <dlfcn.h>

#include <system_error>

namespace doziv {
namespace {

namespace stdfs = std::filesystem;

// Lives in the engine's own code, so dladdr names the binary (program or shared library) holding it.
class BundleToken {
public:
    static void anchor() {}
};

std::optional<stdfs::path> executableFolder() {
    std::error_code error;
    auto exe = stdfs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

std::optional<stdfs::path> codeFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&BundleToken::anchor), &info) == 0 || !info.dli_fname)
        return std::nullopt;
    std::error_code error;
    auto binary = stdfs::canonical(info.dli_fname, error);
    if (error) return std::nullopt;
    return binary.parent_path();
}

bool isFolder(const stdfs::path& path) {
    std::error_code error;
    return stdfs::is_directory(path, error);
}

}  // namespace

std::vector<stdfs::path> EngineResourceBundle::candidateFolders() {
    std::vector<stdfs::path> all;
    auto exe = executableFolder();
    auto code = codeFolder();
    if (exe) all.push_back(*exe / ".." / "share" / "doziv");
    if (code) all.push_back(*code / ".." / "share" / "doziv");
    if (code) all.push_back(*code);
    if (exe) all.push_back(*exe);

    std::vector<stdfs::path> existing;
    for (auto& folder : all) {
        if (isFolder(folder)) existing.push_back(folder.lexically_normal());
    }
    return existing;
}

std::optional<stdfs::path> EngineResourceBundle::locate(const std::vector<stdfs::path>& candidates) {
    for (const auto& folder : candidates) {
        auto candidate = folder / bundleName;
        if (isFolder(candidate)) return candidate;
    }
    return std::nullopt;
}

const std::optional<stdfs::path>& EngineResourceBundle::bundle() {
    static const std::optional<stdfs::path> found = locate(candidateFolders());
    return found;
}

}  // namespace doziv
