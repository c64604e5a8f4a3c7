#include "IPC/Version.h"

#include "IPC/IPCProtocolVersion.h"

#include <fmt/format.h>

#include <charconv>
#include <mutex>
#include <string_view>

#ifndef DOZIV_VERSION
#error "DOZIV_VERSION must be defined by the build"
#endif

namespace doziv {
namespace {

// Component `index` of a "major.minor.patch" text; 0 where it is missing or not a number.
constexpr int versionComponent(std::string_view text, int index) {
    for (int i = 0; i < index; ++i) {
        auto dot = text.find('.');
        if (dot == std::string_view::npos) return 0;
        text.remove_prefix(dot + 1);
    }
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : 0;
}

// The build stamp may be replaced while a status report reads it from another thread.
struct BuildStamp {
    std::mutex lock;
    std::string date = "2025-12-25";
    std::string commit = "unknown";
};
BuildStamp& stamp() {
    static BuildStamp instance;
    return instance;
}

}  // namespace

std::string BuildMetadata::buildDate() {
    std::lock_guard guard(stamp().lock);
    return stamp().date;
}

std::string BuildMetadata::gitCommit() {
    std::lock_guard guard(stamp().lock);
    return stamp().commit;
}

void BuildMetadata::updateBuildInfo(std::string date, std::string commit) {
    std::lock_guard guard(stamp().lock);
    stamp().date = std::move(date);
    stamp().commit = std::move(commit);
}

const int DozivRuvozoduVersion::major = versionComponent(DOZIV_VERSION, 0);
const int DozivRuvozoduVersion::minor = versionComponent(DOZIV_VERSION, 1);
const int DozivRuvozoduVersion::patch = versionComponent(DOZIV_VERSION, 2);

std::string DozivRuvozoduVersion::version() {
    return fmt::format("{}.{}.{}", major, minor, patch);
}

std::string DozivRuvozoduVersion::buildNumber() {
#ifdef DOZIV_BUILD_NUMBER
    return DOZIV_BUILD_NUMBER;
#else
    return "1";
#endif
}

std::string DozivRuvozoduVersion::fullVersion() {
    return version() + " (build " + buildNumber() + ")";
}

std::string DozivRuvozoduVersion::userAgent() {
    return "DozivRuvozodu/" + version();
}

Json DozivRuvozoduVersion::versionInfo() {
    // One read of the stamp, so date and commit belong to the same update.
    std::string date, commit;
    {
        std::lock_guard guard(stamp().lock);
        date = stamp().date;
        commit = stamp().commit;
    }
    Json info = Json::object();
    info["version"] = version();
    info["major"] = major;
    info["minor"] = minor;
    info["patch"] = patch;
    info["buildNumber"] = buildNumber();
    info["buildDate"] = date;
    info["gitCommit"] = commit;
    info["fullVersion"] = fullVersion();
    info["protocolVersion"] = IPCProtocolVersion::current().versionString();
    info["minimumMacOS"] = "12.3";
    return info;
}

}  // namespace doziv
