#include "Composition/ZoomCompositionTimeEdits.h"
#include "Composition/ZoomDeliveryTimeMap.h"
#include "Composition/ZoomMediaAsset.h"
#include "Composition/ZoomTailHold.h"
#include "Composition/ZoomVideoCompositionBuilder.h"
#include "Utilities/UserDefaults.h"
#include "Video/AssetReader.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"
#include "support/CommandOutput.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

namespace doziv::test {
namespace {

using Builder = ZoomVideoCompositionBuilder;
using Kind = ZoomCompositionTrack::MediaType;
using Range = std::pair<double, double>;
constexpr int fps = 30;
constexpr int barWidth = 20;  // 16 bits across 320 pixels

// Masters made with FFmpeg: a test pattern whose top rows carry the frame index as a 16-bit barcode,
// and two audio channels, a ramp of t/20 (its value tells the audio position) and a 440 Hz tone.
class CompositionMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder(std::filesystem::temp_directory_path(), "comptime-");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path make(const std::string& name, double seconds, bool withAudio = true,
                                      bool withVideo = true, const std::string& outputOptions = "") {
        // Not const: Clang 14 destroys a const local returned from two places twice.
        std::filesystem::path path = folder_->path() / name;
        if (std::filesystem::exists(path)) return path;
        std::string command = "ffmpeg -v error -y";
        if (withVideo) {
            command +=
                " -f lavfi -i \"testsrc2=s=320x240:r=30:d=" + std::to_string(seconds) +
                ",format=yuv444p,geq=lum='if(lt(Y,16),255*mod(floor(N/pow(2,floor(X/20))),2),lum(X,Y))'"
                ":cb='if(lt(Y,16),128,cb(X,Y))':cr='if(lt(Y,16),128,cr(X,Y))'\"";
        }
        if (withAudio) {
            command +=
                " -f lavfi -i \"aevalsrc='t/20|0.3*sin(2*PI*440*t)':s=48000:d=" + std::to_string(seconds) +
                "\"";
        }
        if (withVideo) command += " -c:v libx264 -g 15 -pix_fmt yuv420p";
        if (withAudio) command += " -c:a pcm_f32le";
        command += " " + outputOptions;
        command += " '" + path.string() + "' 2>&1";
        int status = 0;
        const std::string output = runCommand(command, &status);
        EXPECT_EQ(status, 0) << output;
        return path;
    }

    static std::filesystem::path master() { return make("master.mkv", 12); }

    static int frameIndexAt(const std::filesystem::path& file, double seconds) {
        AssetReader reader(file, true, false);
        reader.seek(MediaTime::fromSeconds(seconds, 600'000));
        const auto frame = reader.nextVideoFrame();
        if (!frame) return -1;
        int index = 0;
        for (int bit = 0; bit < 16; ++bit) {
            const uint8_t* pixel = frame->data() + 8 * frame->stride() + (bit * barWidth + barWidth / 2) * 4;
            if (pixel[1] > 128) index |= 1 << bit;
        }
        return index;
    }

    static double rampAt(const std::filesystem::path& file, double seconds) {
        AssetReader reader(file, false, true);
        reader.seek(MediaTime::fromSeconds(seconds, 48000));
        const auto buffer = reader.nextAudioBuffer();
        return buffer && !buffer->samples.empty() ? buffer->samples[0]
                                                  : std::numeric_limits<double>::quiet_NaN();
    }

    static ZoomRenderBuildPolicy policy(bool dubTailHold) {
        auto defaults = UserDefaults::inMemory();
        std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
        const auto current = ZoomRenderBuildPolicy::current(*defaults);
        for (int i = 0; i < ZoomRenderBuildPolicy::switchCount; ++i) {
            switches[static_cast<size_t>(i)] = current.value(static_cast<ZoomRenderBuildPolicy::Switch>(i));
        }
        switches[ZoomRenderBuildPolicy::dubTailHoldEnabled] = dubTailHold;
        return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
    }

    static ZoomTimelineDocument document(std::vector<ZoomExportCutRange> cuts,
                                         std::vector<ZoomExportSpeedRegion> speeds) {
        ZoomTimelineDocument doc;
        doc.capture.outputSize = {320, 240};
        doc.sectionCuts = std::move(cuts);
        doc.speedRegions = std::move(speeds);
        return doc;
    }

    static TemporaryFolder* folder_;
};

TemporaryFolder* CompositionMedia::folder_ = nullptr;

// Two cuts and a 2× speed region, walked at 50 output times: the composed timeline shows the frame
// and plays the audio of the source moment the edit says.
TEST_F(CompositionMedia, FrameWalkerSeesTheEditedTimeline) {
    const auto doc = document({{2, 3, std::nullopt}, {6, 6.5, std::nullopt}}, {{7, 9, 2}});
    Builder::DocumentOptions options;
    options.buildPolicy = policy(false);
    const auto built = Builder::build(master(), doc, options);
    EXPECT_NEAR(built.contentDuration.seconds(), 9.5, 1e-9);
    EXPECT_EQ(built.duration, built.contentDuration);
    EXPECT_EQ(built.frameRate, 30);
    EXPECT_EQ(built.renderSize, (Size{320, 240}));

    // The edit by hand: delivered → spliced (region 5.5…7.5 at 2) → source (cuts at spliced 2 and 5).
    const auto expectedSource = [](double d) {
        const double s = d < 5.5 ? d : d < 6.5 ? 5.5 + 2 * (d - 5.5) : d + 1;
        return s < 2 ? s : s < 5 ? s + 1 : s + 1.5;
    };
    const auto timeMap = ZoomDeliveryTimeMap::make(12, {{2, 3}, {6, 6.5}}, {{7, 9, 2}});
    ASSERT_TRUE(timeMap);
    EXPECT_EQ(timeMap->deliveryDuration(), 9.5);
    const auto video = built.composition.tracks(Kind::video);
    const auto audio = built.composition.tracks(Kind::audio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    for (int i = 0; i < 50; ++i) {
        const double t = (i + 0.37) * 9.5 / 50;
        const double expected = expectedSource(t);
        const auto shown = video[0]->sourceSecondsAt(t);
        const auto heard = audio[0]->sourceSecondsAt(t);
        ASSERT_TRUE(shown && heard) << t;
        EXPECT_NEAR(*shown, expected, 1e-6) << t;
        EXPECT_NEAR(*heard, expected, 1e-6) << t;
        EXPECT_NEAR(*timeMap->deliveryToSource(t), expected, 1e-9) << t;
        EXPECT_EQ(frameIndexAt(master(), *shown), static_cast<int>(std::floor(expected * fps + 1e-6))) << t;
        EXPECT_NEAR(rampAt(master(), *heard), expected / 20, 1e-4) << t;
    }
}

TEST_F(CompositionMedia, HeadGapShowsTheFirstFrameFrozen) {
    const auto late = make("late.mkv", 4, false, true, "-output_ts_offset 0.5");  // video from 0.5 s
    ZoomTimelineDocument doc = document({}, {});
    Builder::DocumentOptions options;
    options.buildPolicy = policy(false);
    const auto built = Builder::build(late, doc, options);
    const auto& segments = built.composition.tracks(Kind::video)[0]->segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NEAR(segments[0].targetDuration.seconds(), 0.5, 1e-9);  // one source frame over the gap
    EXPECT_NEAR(segments[0].sourceDuration.seconds(), 1.0 / 30, 1.0 / 600);
    EXPECT_NEAR(segments[1].targetStart.seconds(), 0.5, 1e-9);
    EXPECT_EQ(frameIndexAt(late, segments[0].sourceSeconds(0.25)), 0);
}

TEST_F(CompositionMedia, DubsReplaceAudioOrAreReportedUnusable) {
    const auto longDub = make("long-dub.mkv", 14, true, false);
    const auto tinyDub = make("tiny-dub.mkv", 0.005, true, false);
    const auto doc = document({}, {});

    Builder::DocumentOptions options;
    options.buildPolicy = policy(true);
    options.replacementAudioURL = longDub;
    const auto held = Builder::build(master(), doc, options);
    EXPECT_NEAR(held.duration.seconds(), 14, 1e-2);  // the last frame held until the dub ends
    EXPECT_NEAR(held.contentDuration.seconds(), 12, 1e-9);
    const auto audio = held.composition.tracks(Kind::audio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(*audio[0]->segments().front().source, longDub);
    const auto tail = held.composition.tracks(Kind::video)[0]->segmentAt(13);
    ASSERT_TRUE(tail);
    EXPECT_EQ(frameIndexAt(master(), tail->sourceSeconds(13)), 12 * fps - 1);

    // A dub too short to hear keeps the master's audio, and says so.
    options.replacementAudioURL = tinyDub;
    const auto kept = Builder::build(master(), doc, options);
    EXPECT_TRUE(kept.replacementAudioUnusable);
    EXPECT_FALSE(kept.replacementAudioReason.empty());
    ASSERT_EQ(kept.composition.tracks(Kind::audio).size(), 1u);
    EXPECT_EQ(*kept.composition.tracks(Kind::audio)[0]->segments().front().source, master());
}

TEST_F(CompositionMedia, BadInputGivesAClearErrorOrTheClampedEdit) {
    Builder::DocumentOptions options;
    options.buildPolicy = policy(false);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    // Cuts outside the recording are clipped, NaN times ignored, an overlapping region clipped.
    const auto edited = document({{-5, 1, std::nullopt}, {11, 20, std::nullopt}, {nan, 4, std::nullopt}},
                                 {{2, 4, 2}, {3, 5, 2}, {6, nan, 4}});
    const auto clamped = Builder::build(master(), edited, options);
    EXPECT_NEAR(clamped.contentDuration.seconds(), 10 - 1.5, 1e-9);  // 10 s spliced, 3 s at 2×

    struct Failure {
        const char* name;
        std::function<void()> build;
        const char* text;
    };
    const auto empty = folder_->path() / "empty.mkv";
    std::ofstream(empty).put('\n');
    const auto audioOnly = make("audio-only.mkv", 2, true, false);
    const auto gone = folder_->path() / "gone.mkv";
    const auto everythingCut = document({{0, 12, std::nullopt}}, {});
    const auto unedited = document({}, {});
    const Failure failures[] = {
        {"everything cut", [&] { Builder::build(master(), everythingCut, options); }, "leave nothing"},
        {"missing master", [&] { Builder::build(gone, unedited, options); }, "missing"},
        {"zero-length master", [&] { Builder::build(empty, unedited, options); }, "empty.mkv"},
        {"no video", [&] { Builder::build(audioOnly, unedited, options); }, "no video track"},
    };
    for (const auto& failure : failures) {
        try {
            failure.build();
            ADD_FAILURE() << failure.name << ": built";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(failure.text), std::string::npos)
                << failure.name << ": " << error.what();
        }
    }
}

TEST_F(CompositionMedia, SourceCropMovesTheChannelsAndSizesTheOutput) {
    ZoomTimelineDocument doc = document({}, {});
    doc.sourceCrop = ZoomPixelRect{10.4, 20.6, 201, 99};
    ZoomSegment zoom;
    zoom.id = "z";
    zoom.start = 1;
    zoom.end = 3;
    zoom.scale = 2;
    zoom.center = {110, 71};
    doc.setSegments({zoom});
    Builder::DocumentOptions options;
    options.buildPolicy = policy(false);
    options.includeEditorGeometry = true;
    const auto built = Builder::build(master(), doc, options);
    ASSERT_TRUE(built.sourceCrop);
    EXPECT_EQ(*built.sourceCrop, Rect(10, 21, 200, 98));  // even whole pixels
    EXPECT_EQ(built.masterRect, Rect(0, 0, 200, 98));
    EXPECT_EQ(built.renderSize, (Size{200, 98}));
    ASSERT_EQ(built.renderSegments.size(), 1u);
    EXPECT_EQ(built.renderSegments[0].center, (ZoomPoint{100, 50}));
    EXPECT_EQ(built.renderSegmentsInSourceCoordinates[0].center, (ZoomPoint{110, 71}));
    EXPECT_EQ(built.videoComposition.renderSize, (Size{200, 98}));
    EXPECT_EQ(built.videoComposition.frameDuration, MediaTime(1, 30));
    EXPECT_FALSE(built.videoComposition.instructions.empty());
}

TEST_F(CompositionMedia, CameraSidecarIsSplicedWithTheScreen) {
    const auto cameraFile = make("with-camera.mkv", 12, false, true);
    ZoomTimelineDocument doc = document({{2, 3, std::nullopt}}, {});
    ZoomCameraTimeline camera;
    camera.events = {ZoomCameraEvent::geometry(0, Rect(200, 150, 100, 80))};
    doc.setCamera(camera.toJson());
    Builder::DocumentOptions options;
    options.buildPolicy = policy(false);
    options.cameraURL = cameraFile;
    options.cameraMasterSessionStartSeconds = 0.5;  // the master started half a second into the camera
    const auto built = Builder::build(master(), doc, options);
    EXPECT_FALSE(built.cameraLayerDropped) << built.cameraLayerDropReason;
    const auto video = built.composition.tracks(Kind::video);
    ASSERT_EQ(video.size(), 2u);
    EXPECT_TRUE(built.videoComposition.usesCameraLayerCompositor);
    // After the cut, output 2.5 s shows the master at 3.5 s and the camera at 4.0 s.
    EXPECT_NEAR(*video[0]->sourceSecondsAt(2.5), 3.5, 1e-9);
    EXPECT_NEAR(*video[1]->sourceSecondsAt(2.5), 4.0, 1e-9);
    EXPECT_EQ(frameIndexAt(cameraFile, *video[1]->sourceSecondsAt(2.5)), 4 * fps);
}

TEST_F(CompositionMedia, MissingCameraSidecarFallsBackToTheScreenWithAFlag) {
    ZoomTimelineDocument doc = document({}, {});
    ZoomCameraTimeline camera;
    camera.events = {ZoomCameraEvent::geometry(0, Rect(200, 150, 100, 80))};
    doc.setCamera(camera.toJson());
    Builder::DocumentOptions options;
    options.buildPolicy = policy(false);
    options.cameraURL = folder_->path() / "master-camera.mp4";
    const auto built = Builder::build(master(), doc, options);
    EXPECT_TRUE(built.cameraLayerDropped);
    EXPECT_NE(built.cameraLayerDropReason.find("camera recording could not be opened"), std::string::npos)
        << built.cameraLayerDropReason;
    EXPECT_EQ(built.composition.tracks(Kind::video).size(), 1u);
}

// Removing all cuts in one pass leaves the same segments as removing them one by one from the latest.
TEST(CompositionTimeEdits, OnePassSpliceEqualsRemovingCutsFromTheLatest) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tick(0, 6000);
    for (int trial = 0; trial < 50; ++trial) {
        ZoomCompositionTrack batch(Kind::video);
        batch.insert("m.mkv", 0, MediaTime(3, 10), MediaTime(5, 1), MediaTime(3, 10));  // an empty head
        batch.scaleTimeRange(MediaTime(1, 1), MediaTime(2, 1), MediaTime(1, 1));
        ZoomCompositionTrack single = batch;
        std::vector<std::pair<MediaTime, MediaTime>> ranges;
        int at = 0;
        while (true) {
            at += tick(random) / 10 + 1;
            const int length = tick(random) / 20 + 1;
            if (at + length > 3000) break;
            ranges.emplace_back(MediaTime(at, 600), MediaTime(at + length, 600));
            at += length;
        }
        batch.removeTimeRanges(ranges);
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            single.removeTimeRange(it->first, it->second - it->first);
        ASSERT_EQ(batch.segments().size(), single.segments().size());
        for (size_t i = 0; i < batch.segments().size(); ++i) {
            const auto& a = batch.segments()[i];
            const auto& b = single.segments()[i];
            ASSERT_EQ(a.targetStart, b.targetStart);
            ASSERT_EQ(a.targetDuration, b.targetDuration);
            ASSERT_EQ(a.sourceStart, b.sourceStart);
            ASSERT_EQ(a.sourceDuration, b.sourceDuration);
        }
    }
}

TEST(CompositionTimeEdits, SplicesScalesAndHoldsWithTheWorkedNumbers) {
    const MediaTime ten(10, 1);
    ZoomComposition composition;
    composition.addTrack(Kind::video).insert("m.mkv", 0, MediaTime::zero(), ten, MediaTime::zero());
    composition.addTrack(Kind::audio).insert("m.mkv", 1, MediaTime::zero(), ten, MediaTime::zero());
    EXPECT_EQ(ZoomCompositionTimeEdits::splicedDuration(ten, {{2, 3}}), MediaTime(9, 1));
    ZoomCompositionTimeEdits::applyCutSplice(composition, {{1, 2}, {5, 6}}, ten);
    EXPECT_EQ(composition.duration(), MediaTime(8, 1));
    for (const auto& track : composition.tracks()) EXPECT_EQ(*track.sourceSecondsAt(4), 6);

    // A cut reaching the end removes exactly up to the master's end.
    const MediaTime odd(10'033, 1000);
    EXPECT_EQ(ZoomCompositionTimeEdits::splicedDuration(odd, {{9, 10.033}}), MediaTime(9, 1));

    ZoomComposition sped;
    sped.addTrack(Kind::video).insert("m.mkv", 0, MediaTime::zero(), MediaTime(9, 1), MediaTime::zero());
    const std::vector<ZoomSpeedRegion> regions{{2, 4, 2}};
    EXPECT_EQ(ZoomCompositionTimeEdits::spedDuration(MediaTime(9, 1), regions), MediaTime(8, 1));
    ZoomCompositionTimeEdits::applySpeedScale(sped, regions);
    EXPECT_EQ(sped.duration(), MediaTime(8, 1));
    EXPECT_EQ(*sped.tracks()[0].sourceSecondsAt(2.5), 3);
    EXPECT_EQ(*sped.tracks()[0].sourceSecondsAt(3.5), 4.5);

    struct Hold {
        double content, dub, expected;
    };
    for (const Hold& c : {Hold{10, 10.04, 0}, Hold{10, 12, 2}, Hold{10, 60, 30}, Hold{0, 5, 0}}) {
        EXPECT_EQ(ZoomTailHold::extensionSeconds(c.content, c.dub, 30, 0.05), c.expected) << c.dub;
    }
    EXPECT_EQ(ZoomTailHold::audioInsertDuration(MediaTime(50, 1), ten, true), MediaTime(40, 1));
    EXPECT_EQ(ZoomTailHold::audioInsertDuration(MediaTime(50, 1), ten, false), ten);
    EXPECT_EQ(ZoomTailHold::audioInsertDuration(MediaTime::invalid(), ten, true), MediaTime::zero());
    EXPECT_EQ(ZoomTailHold::audioInsertDuration(MediaTime(5, 1), MediaTime::zero(), true), MediaTime::zero());
}

}  // namespace
}  // namespace doziv::test
