#pragma once
#include <QHash>
#include <QImage>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace doziv {

// Pictures the user imports as a recording's backdrop, copied into a folder of the app's own, and the
// small thumbnails of those pictures and of the built-in wallpapers. Every picture is checked before it
// is decoded: a regular file (no symbolic link), at most 64 MiB, a known picture format whose header
// states at most 100 megapixels and 16,384 pixels a side.
class ZoomBackdropImageStore {
public:
    static constexpr qint64 maximumFileBytes = 64ll << 20;
    static constexpr qint64 maximumPixels = 100'000'000;
    static constexpr int maximumSide = 16384;

    enum class ThumbnailLoad { decoded, cachedFilePresent, unavailable };
    using Decoder = std::function<QImage(const QString& path, int maxPixel)>;

    ZoomBackdropImageStore() = delete;

    // $XDG_DATA_HOME/DozivRuvozodu/BackdropImages.
    static std::filesystem::path directory();
    // Overrides the folder (tests and isolated runs); an empty path restores the default.
    static void setDirectoryForTesting(const std::filesystem::path& folder);

    // Copies the picture under a new UUID name with the source's extension ("png" without one); none
    // when the source is not a decodable picture within the limits.
    static std::optional<QString> importImage(const QString& sourcePath);

    // Main thread. The cache answers first; a missing file drops its entry.
    static QImage thumbnail(const QString& path, double maxPixel);
    static QImage cachedThumbnail(const QString& path, double maxPixel);
    // Decodes off the main thread; callers asking for the same picture and size meanwhile share one
    // decode. `done` runs on the main thread with the thumbnail (null when unavailable).
    static void thumbnailAsync(const QString& path, double maxPixel, std::function<void(QImage)> done,
                               Decoder decode = {});
    // The checked decode itself, longest side at most maxPixel; null when refused or undecodable.
    static QImage decodeTileThumbnail(const QString& path, int maxPixel);

    static QString cacheKey(const QString& path, double maxPixel);
    static void clearCacheForTesting();
};

}  // namespace doziv
