#pragma once
// What a started display stream of a multi-display capture reports to its caller.
#include <cstdint>
#include <optional>
#include <string>

namespace doziv {

struct DisplayStreamHandle {
    uint32_t displayId = 0;
    std::string displayName;
    int64_t width = 0, height = 0;              // the captured frames
    int64_t nativeWidth = 0, nativeHeight = 0;  // the display's own size

    DisplayStreamHandle(uint32_t displayId, std::string displayName, int64_t width, int64_t height,
                        std::optional<int64_t> nativeWidth = std::nullopt,
                        std::optional<int64_t> nativeHeight = std::nullopt)
        : displayId(displayId),
          displayName(std::move(displayName)),
          width(width),
          height(height),
          nativeWidth(nativeWidth.value_or(width)),
          nativeHeight(nativeHeight.value_or(height)) {}
    friend bool operator==(const DisplayStreamHandle&, const DisplayStreamHandle&) = default;
};

}  // namespace doziv
