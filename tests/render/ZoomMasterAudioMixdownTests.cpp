#include "Render/ZoomMasterAudioMixdown.h"

#include "Render/CancellationError.h"
#include "Render/ZoomIdleCut.h"
#include "Utilities/FileSystem.h"
#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

namespace mixdown = ZoomMasterAudioMixdown;

class ZoomMasterAudioMixdownTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "mixdown-"};

    // A tone that sounds in [from, to) of a `seconds` long track.
    static std::string tone(double from, double to, double seconds) {
        return fmt::format("-f lavfi -i \"aevalsrc=0.4*sin(2*PI*440*t)*between(t\\,{}\\,{}):d={}:s=48000\" ",
                           from, to - 0.001, seconds);
    }
    static size_t mixFilesLeft() {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(fs::privateTemporaryDirectory()))
            if (entry.path().filename().string().rfind("doziv-analysis-mix-", 0) == 0) ++count;
        return count;
    }
    // Mean volume in dB over a stretch, by ffmpeg's volumedetect.
    static double meanVolume(const std::filesystem::path& file, double from, double to) {
        const auto text = test::runCommand(fmt::format(
            "ffmpeg -nostdin -v info -ss {} -t {} -i '{}' -af volumedetect -f null - 2>&1 | grep mean_volume",
            from, to - from, file.string()));
        const auto at = text.find("mean_volume: ");
        return at == std::string::npos ? 0 : std::stod(text.substr(at + 13));
    }
};

TEST_F(ZoomMasterAudioMixdownTest, OneTrackWithANeutralEditIsTheMasterItself) {
    const auto master = test::makeClip(folder.path() / "take.mp4", 2);
    const size_t before = mixFilesLeft();
    ZoomAudioEdit nearlyOne;
    nearlyOne.volume = 1.0005;
    for (const auto& edit : {std::optional<ZoomAudioEdit>(), std::optional(nearlyOne)}) {
        const auto result = mixdown::resolve(master, edit);
        EXPECT_EQ(result.url, master);
        EXPECT_FALSE(result.ownsTemporaryFile);
        EXPECT_FALSE(result.usedMixdown);
        EXPECT_EQ(result.audioTrackCount, 1);
    }
    EXPECT_EQ(mixFilesLeft(), before);
}

TEST_F(ZoomMasterAudioMixdownTest, EditIsAppliedToTheMix) {
    const auto master = test::makeMedia(folder.path() / "voice.mp4", tone(0, 6, 6) + "-c:a aac -b:a 128k");
    ZoomAudioEdit edit;
    edit.volume = 0.5;
    edit.mutedRanges = {{2, 4, std::nullopt}};
    const auto result = mixdown::resolve(master, edit);
    ASSERT_TRUE(result.usedMixdown);
    EXPECT_TRUE(result.ownsTemporaryFile);
    EXPECT_EQ(result.url.parent_path(), fs::privateTemporaryDirectory());
    EXPECT_EQ(result.url.extension(), ".m4a");
    // Half the volume is 6 dB down; the muted range is silence.
    EXPECT_NEAR(meanVolume(result.url, 0.5, 1.5) - meanVolume(master, 0.5, 1.5), -6.02, 0.5);
    const auto silent = ZoomIdleCut::nearSilentSpans(result.url);
    ASSERT_EQ(silent.size(), 1u);
    // Found to within one analysis window (0.25 s).
    EXPECT_NEAR(silent[0].lower, 2, 0.26);
    EXPECT_NEAR(silent[0].upper, 4, 0.26);
    mixdown::removeTemporaryFile(result.url);
    EXPECT_FALSE(std::filesystem::exists(result.url));
}

TEST_F(ZoomMasterAudioMixdownTest, EveryTrackIsMixed) {
    // The microphone speaks for the first 3 s, the system audio for the last 3 s.
    const auto master =
        test::makeMedia(folder.path() / "two.mp4", tone(0, 3, 6) + tone(3, 6, 6) + "-map 0 -map 1 -c:a aac");
    EXPECT_FALSE(ZoomIdleCut::nearSilentSpans(master).empty());
    const auto result = mixdown::resolve(master, std::nullopt);
    EXPECT_TRUE(result.usedMixdown);
    EXPECT_EQ(result.audioTrackCount, 2);
    EXPECT_TRUE(ZoomIdleCut::nearSilentSpans(result.url).empty());
    EXPECT_NEAR(std::stod(test::probe(result.url, "-show_entries format=duration -of csv=p=0")), 6, 0.1);
    mixdown::removeTemporaryFile(result.url);
}

TEST_F(ZoomMasterAudioMixdownTest, NoAudioAndCancellation) {
    const auto silentFilm =
        test::makeMedia(folder.path() / "film.mp4",
                        "-f lavfi -i testsrc2=size=64x64:rate=10:d=1 -c:v libx264 -preset ultrafast");
    try {
        mixdown::resolve(silentFilm, std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const MixdownError& e) {
        EXPECT_EQ(e.code(), MixdownErrorCode::noAudioTrack);
    }
    const auto master =
        test::makeMedia(folder.path() / "two.mp4", tone(0, 3, 6) + tone(3, 6, 6) + "-map 0 -map 1 -c:a aac");
    const size_t before = mixFilesLeft();
    int polls = 0;
    EXPECT_THROW(mixdown::resolve(master, std::nullopt, [&] { return ++polls > 20; }), CancellationError);
    EXPECT_EQ(mixFilesLeft(), before);
}

TEST(ZoomMasterAudioMixdownGain, RangesFadeInAndOut) {
    ZoomAudioEdit edit;
    edit.volume = 0.5;
    edit.mutedRanges = {{2, 5, 0.5}};
    struct Case {
        double t, gain;
    };
    for (const auto& c :
         std::vector<Case>{{0, 0.5}, {1.99, 0.5}, {2.01, 0.375}, {3, 0.25}, {4.99, 0.375}, {5, 0.5}})
        EXPECT_NEAR(mixdown::gainAt(edit, c.t), c.gain, 1e-9) << c.t;
    edit.volume = 0.0005;
    EXPECT_NEAR(mixdown::gainAt(edit, 3), 0.0005, 1e-12);
}

}  // namespace
}  // namespace doziv
