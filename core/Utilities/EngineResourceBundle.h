#pragma once
// The engine's resource folder (caption fonts, badge glyphs), found wherever the library was linked.
#include <filesystem>
#include <optional>
#include <vector>

namespace doziv {

struct EngineResourceBundle {
    static constexpr const char* bundleName = "DozivRuvozodu_DozivRuvozodu.bundle";

    // Found once, on first use, and never searched again; none when no candidate holds the folder.
    static const std::optional<std::filesystem::path>& bundle();

    // The folders searched, in order, skipping those that do not exist:
    //   <executable dir>/../share/doziv   (the installed program's resource folder)
    //   <dir of the binary holding this code>/../share/doziv
    //   <dir of the binary holding this code>
    //   <executable dir>
    static std::vector<std::filesystem::path> candidateFolders();
    // The first candidate that holds a bundleName folder, as that folder's path.
    static std::optional<std::filesystem::path> locate(const std::vector<std::filesystem::path>& candidates);
};

}  // namespace doziv
