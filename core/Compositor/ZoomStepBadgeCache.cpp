#include "Compositor/ZoomStepBadgeCache.h"

#include <algorithm>
#include <cmath>

namespace doziv {
namespace {

int64_t rounded(double value) {
    const double whole = std::round(value);
    return std::isfinite(whole) && std::abs(whole) < 9e18 ? static_cast<int64_t>(whole) : 0;
}

int64_t milli(std::optional<double> value) {
    return value ? rounded(*value * 1000) : 0;
}

}  // namespace

ZoomStepBadgeCache::Key ZoomStepBadgeCache::Key::make(const ZoomStepBadgeRasterizer::Appearance& appearance,
                                                      double opacity, const std::string& label,
                                                      double diameter) {
    Key key;
    key.shape = appearance.shape;
    key.colorHex = appearance.colorHex;
    key.textColorHex = appearance.textColorHex;
    key.opacityMilli = milli(opacity);
    key.borderWidthMilli = milli(appearance.borderWidth);
    key.shadowMilli = milli(appearance.shadowRadius);
    key.glowMilli = milli(appearance.glowRadius);
    key.fontFamily = appearance.fontFamily;
    key.label = label;
    key.diameterPixels = rounded(diameter);
    return key;
}

std::shared_ptr<const ZoomStepBadgeBitmap> ZoomStepBadgeCache::badge(
    const ZoomStepBadgeRasterizer::Appearance& appearance, double opacity, const std::string& label,
    double diameter) {
    const Key key = Key::make(appearance, opacity, label, diameter);
    {
        std::lock_guard guard(lock_);
        if (auto found = images_.find(key); found != images_.end()) {
            auto position = std::find(order_.begin(), order_.end(), key);
            if (position != order_.end()) std::rotate(position, position + 1, order_.end());
            return found->second;
        }
    }
    auto drawn = ZoomStepBadgeRasterizer::rasterize(appearance, label, diameter);
    if (!drawn) return nullptr;
    auto image = std::make_shared<const ZoomStepBadgeBitmap>(std::move(*drawn));
    std::lock_guard guard(lock_);
    // Another thread may have drawn the same badge meanwhile: keep one entry.
    if (auto [slot, added] = images_.try_emplace(key, image); !added) return slot->second;
    order_.push_back(key);
    while (order_.size() > capacity) {
        images_.erase(order_.front());
        order_.erase(order_.begin());
    }
    return image;
}

size_t ZoomStepBadgeCache::size() const {
    std::lock_guard guard(lock_);
    return images_.size();
}

bool ZoomStepBadgeCache::contains(const Key& key) const {
    std::lock_guard guard(lock_);
    return images_.count(key) > 0;
}

}  // namespace doziv
