#include "Render/ZoomGIFExporter.h"

#include "Render/CancellationError.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace doziv {
namespace {

namespace gif = ZoomGIFExporter;

class ZoomGIFExporterTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "gif-"};

    std::filesystem::path video(double seconds, const std::string& size = "160x90",
                                const std::string& name = "take.mp4") {
        return test::makeMedia(
            folder.path() / name,
            fmt::format("-f lavfi -i testsrc2=size={}:rate=30:d={} -c:v libx264 -preset ultrafast "
                        "-pix_fmt yuv420p",
                        size, seconds));
    }
    static std::vector<int> delays(const std::filesystem::path& file) {
        std::istringstream lines(test::probe(file, "-show_entries packet=duration -of csv=p=0"));
        std::vector<int> values;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) values.push_back(std::stoi(line));
        return values;
    }
    bool hasTemporaryFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind(".doziv-gif-", 0) == 0) return true;
        return false;
    }
};

TEST_F(ZoomGIFExporterTest, DelaysKeepTwelveFramesPerSecondOnAverage) {
    EXPECT_EQ(gif::frameDelayCentiseconds(0), 8);
    EXPECT_EQ(gif::frameDelayCentiseconds(1), 9);
    EXPECT_EQ(gif::frameDelayCentiseconds(2), 8);
    int total = 0;
    for (int i = 0; i < 12; ++i) total += gif::frameDelayCentiseconds(i);
    EXPECT_EQ(total, 100);
}

TEST_F(ZoomGIFExporterTest, ClipsFollowTheRangeAndTheLimits) {
    const auto source = video(15);
    struct Case {
        std::optional<gif::TimeRange> range;
        size_t frames;
    };
    const Case cases[] = {
        {gif::TimeRange{10, 12.5}, 30},
        {gif::TimeRange{-5, 3}, 36},
        {gif::TimeRange{4, 4.05}, 1},
        {std::nullopt, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const auto output = gif::exportGIF(source, folder.path() / "clip.gif", c.range);
        const auto values = delays(output);
        ASSERT_EQ(values.size(), c.frames);
        for (size_t i = 0; i + 1 < values.size(); ++i)
            EXPECT_EQ(values[i], gif::frameDelayCentiseconds(int(i))) << i;
    }
    EXPECT_FALSE(hasTemporaryFiles());
    EXPECT_TRUE(RecordingProjectOperations::busyOperations(source).empty());
}

TEST_F(ZoomGIFExporterTest, LongVideoGivesThirtySecondsLoopingForEverWithinSixHundredForty) {
    const auto source = video(45, "1280x720");
    std::vector<double> progress;
    const auto output =
        gif::exportGIF(source, std::nullopt, std::nullopt, [&](double p) { progress.push_back(p); });
    EXPECT_EQ(output.filename(), "take.gif");
    EXPECT_EQ(delays(output).size(), 360u);
    EXPECT_EQ(test::probe(output, "-show_entries stream=width,height -of csv=p=0"), "640,360\n");
    ASSERT_EQ(progress.size(), 720u);  // both passes, each frame
    EXPECT_DOUBLE_EQ(progress[359], 0.5);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    std::ifstream in(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find(std::string("NETSCAPE2.0\x03\x01\x00\x00", 16)), std::string::npos);
}

TEST_F(ZoomGIFExporterTest, FramesAreTakenAtTheirTimes) {
    // Red for the first second, blue after it.
    const auto source = test::makeMedia(
        folder.path() / "colours.mp4",
        "-f lavfi -i color=c=red:s=64x64:r=30:d=1 -f lavfi -i color=c=blue:s=64x64:r=30:d=1 -filter_complex "
        "[0][1]concat=n=2:v=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    const auto output = gif::exportGIF(source, std::nullopt, gif::TimeRange{0.5, 1.5});
    const auto pixels = test::runCommand(
        fmt::format("ffmpeg -v error -i '{}' -vf scale=1:1 -f rawvideo -pix_fmt rgb24 -", output.string()));
    ASSERT_EQ(pixels.size(), 12u * 3);
    for (size_t i = 0; i < 12; ++i) {
        const auto red = static_cast<unsigned char>(pixels[i * 3]),
                   blue = static_cast<unsigned char>(pixels[i * 3 + 2]);
        if (i < 6)
            EXPECT_GT(red, blue) << i;
        else
            EXPECT_GT(blue, red) << i;
    }
}

TEST_F(ZoomGIFExporterTest, RefusedExportsWriteNothing) {
    const auto source = video(3);
    const auto existing = folder.path() / "kept.gif";
    std::ofstream(existing) << "old";
    int polls = 0;
    struct Case {
        std::string name;
        std::filesystem::path output;
        std::optional<gif::TimeRange> range;
        CancellationToken token;
        std::optional<GIFExportErrorCode> code;  // none: CancellationError
    };
    const Case cases[] = {
        {"output is the video", source, std::nullopt, nullptr, GIFExportErrorCode::destinationCreationFailed},
        {"range after the end", existing, gif::TimeRange{3, 5}, nullptr, GIFExportErrorCode::emptyVideo},
        {"cancelled midway", existing, std::nullopt, [&] { return ++polls > 5; }, std::nullopt},
    };
    const auto sourceSize = std::filesystem::file_size(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            gif::exportGIF(source, c.output, c.range, nullptr, c.token);
            ADD_FAILURE() << "no error";
        } catch (const gif::ExportError& e) {
            EXPECT_EQ(std::optional(e.code()), c.code) << e.what();
        } catch (const CancellationError&) {
            EXPECT_FALSE(c.code);
        }
        EXPECT_FALSE(hasTemporaryFiles());
    }
    EXPECT_EQ(std::filesystem::file_size(source), sourceSize);
    std::ifstream in(existing);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(RecordingProjectOperations::busyOperations(source).empty());
}

TEST_F(ZoomGIFExporterTest, FullDiskFailsAsDiskFullAndLeavesNothing) {
    const auto source = video(3);
    try {
        const test::FileSizeLimit limit(8 * 1024);
        gif::exportGIF(source);
        ADD_FAILURE() << "no error";
    } catch (const gif::ExportError& e) {
        EXPECT_EQ(e.code(), GIFExportErrorCode::finalizeFailed);
        EXPECT_TRUE(e.isDiskFull());
    }
    EXPECT_FALSE(hasTemporaryFiles());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "take.gif"));
}

}  // namespace
}  // namespace doziv
