#include "Render/CancellationError.h"
#include "Render/ZoomIdleCut.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace doziv {
namespace {

namespace idle = ZoomIdleCut;

class ZoomIdleCutCutMasterTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "cut-master-"};

    // 20 s at 10 fps with keyframes every 2.5 s, so 4 s and 12 s fall between keyframes.
    std::filesystem::path master() {
        return test::makeMedia(folder.path() / "master.mp4",
                               "-f lavfi -i testsrc2=size=160x120:rate=10:d=20 -f lavfi -i sine=f=440:d=20 "
                               "-c:v libx264 -preset ultrafast -bf 0 -g 25 -keyint_min 25 -sc_threshold 0 "
                               "-pix_fmt yuv420p -c:a aac");
    }
    // One decoded picture as grey bytes (32 × 24).
    static std::string picture(const std::filesystem::path& file, double time) {
        return test::runCommand(
            fmt::format("ffmpeg -nostdin -v error -ss {} -i '{}' -frames:v 1 -vf scale=32:24 "
                        "-f rawvideo -pix_fmt gray -",
                        time, file.string()));
    }
    static double difference(const std::string& a, const std::string& b) {
        if (a.size() != b.size() || a.empty()) return 255;
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i])));
        return sum / static_cast<double>(a.size());
    }
    bool hasTemporaryFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind(".doziv-cut-", 0) == 0) return true;
        return false;
    }
};

TEST_F(ZoomIdleCutCutMasterTest, CutsBetweenKeyframesLandOnTheirTimes) {
    const auto source = master();
    const auto output = idle::exportCutMaster(source, {{2, 4}, {10, 12}}, folder.path() / "cut.mp4");
    EXPECT_EQ(output, folder.path() / "cut.mp4");
    EXPECT_NEAR(std::stod(test::probe(output, "-show_entries format=duration -of csv=p=0")), 16, 0.1);
    EXPECT_EQ(test::probe(output,
                          "-count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0"),
              "160\n");
    // The copy decodes without complaint.
    EXPECT_EQ(
        test::runCommand(fmt::format("ffmpeg -nostdin -v error -i '{}' -f null - 2>&1", output.string())),
        "");
    struct Case {
        double copy, master;
    };
    for (const auto& c :
         {Case{1.05, 1.05}, Case{2.05, 4.05}, Case{2.55, 4.55}, Case{8.05, 12.05}, Case{9.35, 13.35}}) {
        SCOPED_TRACE(c.copy);
        const auto got = picture(output, c.copy);
        EXPECT_LT(difference(got, picture(source, c.master)), 3);
        // And not the picture a keyframe away.
        EXPECT_GT(difference(got, picture(source, c.master - 0.5)), 3);
    }
    EXPECT_FALSE(hasTemporaryFiles());
    EXPECT_TRUE(RecordingProjectOperations::busyOperations(source).empty());
}

TEST_F(ZoomIdleCutCutMasterTest, MasterWithReorderedFramesStaysDecodable) {
    const auto source =
        test::makeMedia(folder.path() / "reordered.mp4",
                        "-f lavfi -i testsrc2=size=160x120:rate=10:d=20 -c:v libx264 -preset veryfast "
                        "-bf 3 -g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p");
    const auto output = idle::exportCutMaster(source, {{2, 4}, {10, 12}}, folder.path() / "cut.mp4");
    EXPECT_NEAR(std::stod(test::probe(output, "-show_entries format=duration -of csv=p=0")), 16, 0.1);
    EXPECT_EQ(
        test::runCommand(fmt::format("ffmpeg -nostdin -v error -i '{}' -f null - 2>&1", output.string())),
        "");
    EXPECT_LT(difference(picture(output, 2.05), picture(source, 4.05)), 3);
    EXPECT_LT(difference(picture(output, 8.05), picture(source, 12.05)), 3);
}

TEST_F(ZoomIdleCutCutMasterTest, EmptyCutListIsAWholeCopy) {
    const auto source = master();
    const auto output = idle::exportCutMaster(source, {}, folder.path() / "copy.mp4");
    EXPECT_NEAR(std::stod(test::probe(output, "-show_entries format=duration -of csv=p=0")), 20, 0.1);
    EXPECT_EQ(test::probe(output, "-show_entries stream=codec_type -of csv=p=0"), "video\naudio\n");
}

TEST_F(ZoomIdleCutCutMasterTest, RefusalsLeaveTheDestinationAlone) {
    const auto source = master();
    const auto existing = folder.path() / "kept.mp4";
    std::ofstream(existing) << "old";
    try {
        idle::exportCutMaster(source, {{1, 3}}, source);
        ADD_FAILURE() << "no error";
    } catch (const RecordingProjectStorage::StorageError& e) {
        EXPECT_EQ(e.code(), StorageErrorCode::occupied);
    }
    int polls = 0;
    EXPECT_THROW(idle::exportCutMaster(source, {{1, 3}}, existing, [&] { return ++polls > 30; }),
                 CancellationError);
    std::ifstream in(existing);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_FALSE(hasTemporaryFiles());
    EXPECT_TRUE(RecordingProjectOperations::busyOperations(source).empty());
}

}  // namespace
}  // namespace doziv
