#pragma once
#include "Compositor/ZoomStepBadgeRasterizer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace doziv {

// Badge bitmaps by style, label and size, the least recently used dropped past 64. Safe to share
// between render threads: drawing happens outside the lock.
class ZoomStepBadgeCache {
public:
    static constexpr size_t capacity = 64;

    struct Key {
        std::string shape, colorHex, textColorHex;
        int64_t opacityMilli = 0, borderWidthMilli = 0, shadowMilli = 0, glowMilli = 0;
        std::optional<std::string> fontFamily;
        std::string label;
        int64_t diameterPixels = 0;

        // Non-finite or out-of-range numbers count as 0, so a broken style cannot poison the key.
        static Key make(const ZoomStepBadgeRasterizer::Appearance& appearance, double opacity,
                        const std::string& label, double diameter);
        auto tied() const {
            return std::tie(shape, colorHex, textColorHex, opacityMilli, borderWidthMilli, shadowMilli,
                            glowMilli, fontFamily, label, diameterPixels);
        }
        friend bool operator==(const Key& a, const Key& b) { return a.tied() == b.tied(); }
        friend bool operator<(const Key& a, const Key& b) { return a.tied() < b.tied(); }
    };

    // The cached bitmap, drawn on a miss; none when the badge cannot be drawn.
    std::shared_ptr<const ZoomStepBadgeBitmap> badge(const ZoomStepBadgeRasterizer::Appearance& appearance,
                                                     double opacity, const std::string& label,
                                                     double diameter);
    size_t size() const;
    bool contains(const Key& key) const;

private:
    mutable std::mutex lock_;
    std::map<Key, std::shared_ptr<const ZoomStepBadgeBitmap>> images_;
    std::vector<Key> order_;  // least recently used first
};

}  // namespace doziv
