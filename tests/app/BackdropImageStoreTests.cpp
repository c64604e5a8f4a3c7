#include "Services/StudioAssets/ZoomBackdropImageStore.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <atomic>
#include <cmath>
#include <fstream>

namespace doziv {
namespace {

using Store = ZoomBackdropImageStore;

class BackdropImageStore : public ::testing::Test {
protected:
    void SetUp() override {
        Store::setDirectoryForTesting(folder_.path() / "BackdropImages");
        Store::clearCacheForTesting();
    }
    void TearDown() override {
        Store::setDirectoryForTesting({});
        Store::clearCacheForTesting();
    }
    QString picture(const char* name, const char* format, QSize size = {400, 200}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 160, 90));
        const QString path = QString::fromStdString((folder_.path() / name).string());
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString file(const char* name, const std::string& bytes) {
        const auto path = folder_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }
    size_t importedCount() const {
        const auto dir = Store::directory();
        if (!std::filesystem::exists(dir)) return 0;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    test::TemporaryFolder folder_{std::filesystem::temp_directory_path(), "doziv-backdrop-"};
};

// A PNG whose header claims 60,000 × 60,000 pixels: refused before anything is decoded.
std::string hugePngHeader() {
    const unsigned char bytes[] = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,
                                   13,   'I',  'H', 'D', 'R',  0,    0,    0xEA, 0x60, 0,    0,
                                   0xEA, 0x60, 8,   2,   0,    0,    0,    0x0F, 0xB0, 0xE2, 0x15};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(BackdropImageStore, ImportsOnlyCheckedPicturesUnderANameOfItsOwn) {
    const auto jpg = Store::importImage(picture("photo.JPG", "JPG"));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(QFileInfo(*jpg).suffix(), "JPG");
    EXPECT_EQ(QFileInfo(*jpg).completeBaseName().size(), 36);
    EXPECT_EQ(QFileInfo(*jpg).absolutePath(), QString::fromStdString(Store::directory().string()));

    const QString bare = picture("bare", "PNG");
    const auto png = Store::importImage(bare);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->endsWith(".png"));
    QFile original(bare), copy(*png);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), copy.readAll());

    const size_t before = importedCount();
    struct Refused {
        const char* what;
        QString path;
    };
    const QString link = QString::fromStdString((folder_.path() / "link.png").string());
    std::filesystem::create_symlink(bare.toStdString(), link.toStdString());
    for (const auto& r :
         {Refused{"text named .png", file("notes.png", "just some words")},
          Refused{"header too large", file("huge.png", hugePngHeader())}, Refused{"symbolic link", link},
          Refused{"missing", file("x", "") + "-gone"}, Refused{"empty", file("empty.png", "")}}) {
        EXPECT_EQ(Store::importImage(r.path), std::nullopt) << r.what;
    }
    EXPECT_EQ(importedCount(), before);
}

TEST_F(BackdropImageStore, ThumbnailsAreCachedPerSizeAndDroppedWithTheirFile) {
    const QString path = picture("wide.png", "PNG", {1000, 500});
    const QImage small = Store::thumbnail(path, 128);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.size(), QSize(128, 64));
    EXPECT_EQ(Store::thumbnail(path, 256).size(), QSize(256, 128));
    EXPECT_EQ(Store::cachedThumbnail(path, 128).size(), QSize(128, 64));
    EXPECT_TRUE(Store::cachedThumbnail(path, 0).isNull());
    EXPECT_TRUE(Store::cachedThumbnail(path, std::nan("")).isNull());
    EXPECT_EQ(Store::cacheKey(path, 256.7), path + "#256");

    QFile::remove(path);
    EXPECT_TRUE(Store::thumbnail(path, 128).isNull());
    EXPECT_TRUE(Store::cachedThumbnail(path, 128).isNull());
}

TEST_F(BackdropImageStore, SimultaneousRequestsShareOneDecode) {
    const QString path = picture("shared.png", "PNG");
    std::atomic<int> decodes = 0;
    const Store::Decoder counting = [&](const QString& p, int size) {
        ++decodes;
        return Store::decodeTileThumbnail(p, size);
    };
    QImage first, second, third;
    int answers = 0;
    Store::thumbnailAsync(
        path, 64, [&](QImage i) { first = i, ++answers; }, counting);
    Store::thumbnailAsync(
        path, 64, [&](QImage i) { second = i, ++answers; }, counting);
    QDeadlineTimer deadline(10000);
    while (answers < 2 && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(answers, 2);
    EXPECT_EQ(decodes, 1);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first, second);

    Store::thumbnailAsync(
        path, 64, [&](QImage i) { third = i, ++answers; }, counting);
    while (answers < 3 && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(decodes, 1);  // answered from the cache, the file's presence checked
    EXPECT_EQ(third, first);

    bool refused = false;
    Store::thumbnailAsync(path, 0, [&](QImage i) { refused = i.isNull(); });
    EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace doziv
