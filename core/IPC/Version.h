#pragma once
// The engine's own version, as the command protocol's status report shows it.
#include "Utilities/Json.h"

#include <string>

namespace doziv {

// When and from what the library was built. Nothing calls updateBuildInfo() in the product, so the
// defaults are what gets reported; it is kept for hosts that stamp their builds.
struct BuildMetadata {
    static std::string buildDate();  // "2025-12-25" until updated
    static std::string gitCommit();  // "unknown" until updated
    static void updateBuildInfo(std::string date, std::string commit);

    static constexpr const char* buildConfiguration = "release";
    static constexpr bool isDebugBuild = false;
};

struct DozivRuvozoduVersion {
    // Taken from the build's DOZIV_VERSION ("major.minor.patch").
    static const int major;
    static const int minor;
    static const int patch;

    static std::string version();      // "major.minor.patch"
    static std::string buildNumber();  // DOZIV_BUILD_NUMBER when the build defines it, else "1"
    static std::string buildDate() { return BuildMetadata::buildDate(); }
    static std::string gitCommit() { return BuildMetadata::gitCommit(); }
    static std::string fullVersion();  // "1.0.0 (build 1)"
    static std::string userAgent();    // "DozivRuvozodu/1.0.0"

    // Exactly ten entries: "version", "major", "minor", "patch" (integers), "buildNumber", "buildDate",
    // "gitCommit", "fullVersion", "protocolVersion", "minimumMacOS". The last key is kept as peers read
    // it; its value is the platform floor the protocol has always reported.
    static Json versionInfo();
};

}  // namespace doziv
