#include "Services/StudioAssets/ZoomBackdropImageStore.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <vector>

namespace doziv {
namespace {

std::filesystem::path& directoryOverride() {
    static std::filesystem::path folder;
    return folder;
}

// Main thread only, like the table of decodes in flight.
QHash<QString, QImage>& cache() {
    static QHash<QString, QImage> images;
    return images;
}

struct PendingThumbnail {
    quint64 id = 0;
    std::vector<std::function<void(QImage)>> waiters;
};

QHash<QString, std::shared_ptr<PendingThumbnail>>& pending() {
    static QHash<QString, std::shared_ptr<PendingThumbnail>> table;
    return table;
}

bool validSize(double maxPixel) {
    return std::isfinite(maxPixel) && maxPixel >= 1;
}

// A regular file, not a link, within the size limit.
bool isAcceptableFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= ZoomBackdropImageStore::maximumFileBytes;
}

bool fileExists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void runOnMainThread(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace

std::filesystem::path ZoomBackdropImageStore::directory() {
    if (!directoryOverride().empty()) return directoryOverride();
    return fs::dataHome() / "DozivRuvozodu" / "BackdropImages";
}

void ZoomBackdropImageStore::setDirectoryForTesting(const std::filesystem::path& folder) {
    directoryOverride() = folder;
}

QString ZoomBackdropImageStore::cacheKey(const QString& path, double maxPixel) {
    return path + QLatin1Char('#') + QString::number(static_cast<long long>(maxPixel));
}

void ZoomBackdropImageStore::clearCacheForTesting() {
    cache().clear();
}

QImage ZoomBackdropImageStore::decodeTileThumbnail(const QString& path, int maxPixel) {
    if (maxPixel < 1 || !isAcceptableFile(path)) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);  // the picture's own orientation
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return {};
    // The header's size is checked before a single pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maximumSide || size.height() > maximumSide ||
        static_cast<qint64>(size.width()) * size.height() > maximumPixels) {
        return {};
    }
    const double scale = std::min(1.0, static_cast<double>(maxPixel) / std::max(size.width(), size.height()));
    if (scale < 1.0) {
        // Format plug-ins that scale while decoding (JPEG) read less; others scale after.
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                                   std::max(1, static_cast<int>(std::lround(size.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (std::max(image.width(), image.height()) > maxPixel) {
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage ZoomBackdropImageStore::thumbnail(const QString& path, double maxPixel) {
    if (!validSize(maxPixel)) return {};
    const QString key = cacheKey(path, maxPixel);
    if (!fileExists(path)) {
        cache().remove(key);
        return {};
    }
    if (const auto found = cache().constFind(key); found != cache().cend()) return *found;
    QImage image = decodeTileThumbnail(path, static_cast<int>(maxPixel));
    if (!image.isNull()) cache().insert(key, image);
    return image;
}

QImage ZoomBackdropImageStore::cachedThumbnail(const QString& path, double maxPixel) {
    if (!validSize(maxPixel)) return {};
    return cache().value(cacheKey(path, maxPixel));
}

void ZoomBackdropImageStore::thumbnailAsync(const QString& path, double maxPixel,
                                            std::function<void(QImage)> done, Decoder decode) {
    if (!validSize(maxPixel)) {
        done({});
        return;
    }
    const QString key = cacheKey(path, maxPixel);
    if (auto inFlight = pending().value(key)) {
        inFlight->waiters.push_back(std::move(done));
        return;
    }
    static quint64 nextId = 0;
    auto entry = std::make_shared<PendingThumbnail>();
    entry->id = ++nextId;
    entry->waiters.push_back(std::move(done));
    pending().insert(key, entry);
    const QImage cached = cachedThumbnail(path, maxPixel);
    if (!decode) decode = &ZoomBackdropImageStore::decodeTileThumbnail;

    QThreadPool::globalInstance()->start([=] {
        ThumbnailLoad load = ThumbnailLoad::unavailable;
        QImage decoded;
        if (fileExists(path)) {
            if (!cached.isNull()) {
                load = ThumbnailLoad::cachedFilePresent;
            } else {
                decoded = decode(path, static_cast<int>(maxPixel));
                // A file deleted while it was decoded is gone for the caller too.
                if (!decoded.isNull() && fileExists(path)) load = ThumbnailLoad::decoded;
            }
        }
        runOnMainThread([=] {
            QImage result;
            switch (load) {
                case ThumbnailLoad::cachedFilePresent:
                    result = cached;
                    cache().insert(key, cached);
                    break;
                case ThumbnailLoad::decoded:
                    result = decoded;
                    cache().insert(key, decoded);
                    break;
                case ThumbnailLoad::unavailable:
                    cache().remove(key);
                    break;
            }
            // A newer decode of the same key keeps its own entry.
            if (pending().value(key) == entry) pending().remove(key);
            for (auto& waiter : entry->waiters) waiter(result);
        });
    });
}

std::optional<QString> ZoomBackdropImageStore::importImage(const QString& sourcePath) {
    const std::filesystem::path folder = directory();
    if (folder.empty()) return std::nullopt;
    // Check the source before copying a byte: a link, a huge file or a non-picture is refused here.
    if (decodeTileThumbnail(sourcePath, 64).isNull()) return std::nullopt;
    const QString suffix = QFileInfo(sourcePath).suffix();
    const QString extension = suffix.isEmpty() ? QStringLiteral("png") : suffix;
    // The name is ours; only the extension comes from outside, and it must be a plain one.
    if (!fs::isPlainName(extension.toStdString()) || extension.contains(QLatin1Char('/')))
        return std::nullopt;
    const std::string name = makeUuidString() + "." + extension.toStdString();
    try {
        fs::createDirectories(folder, 0700);
        const std::string bytes = fs::readFile(QFile::encodeName(sourcePath).toStdString(), maximumFileBytes);
        fs::writeFileAtomically(folder / name, bytes, 0600);
    } catch (const std::exception& e) {
        logWarning("ZoomBackdropImageStore", "Import failed: {}", e.what());
        return std::nullopt;
    }
    const QString copy = QString::fromStdString((folder / name).string());
    if (thumbnail(copy, 64).isNull()) {
        std::error_code ignored;
        std::filesystem::remove(folder / name, ignored);
        return std::nullopt;
    }
    return copy;
}

}  // namespace doziv
