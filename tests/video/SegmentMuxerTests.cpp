// Joining a segmented recording's files: generated segments are joined losslessly into one playable
// file whose duration is their sum and whose timestamps run on without a jump.
#include "MediaTestSupport.h"
#include "Video/AssetSegmentMuxer.h"
#include "Video/RecoveryController.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace doziv;
using namespace doziv::testing;
namespace fsys = std::filesystem;

namespace {

// A segment file like the writer's: H.264 at 30 fps and AAC at 48 kHz, fragmented MP4.
fsys::path makeSegmentFile(const fsys::path& path, double seconds, bool withAudio = true) {
    const std::string audio =
        withAudio ? fmt::format("-f lavfi -i sine=f=440:sample_rate=48000:d={} -c:a aac -b:a 96k ", seconds)
                  : "";
    runCommand(
        fmt::format("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30:d={} {}"
                    "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p "
                    "-movflags +frag_keyframe+empty_moov+default_base_moof '{}'",
                    seconds, audio, path.string()));
    return path;
}

RecordingSegment completedSegment(int64_t number, const fsys::path& file, double start, double end,
                                  int64_t frames, int64_t samples) {
    RecordingSegment s(number, file, MediaTime::fromSeconds(start, 600));
    s.setEndTime(MediaTime::fromSeconds(end, 600));
    s.setVideoFramesWritten(frames);
    s.setAudioSamplesWritten(samples);
    s.setStatus(RecordingSegment::SegmentStatus::completed);
    return s;
}

std::vector<double> packetTimes(const fsys::path& file, const std::string& stream) {
    const std::string out = runCommand("ffprobe -v error -select_streams " + stream +
                                       " -show_entries packet=pts_time -of csv=p=0 '" + file.string() + "'");
    std::vector<double> times;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (!line.empty()) times.push_back(std::stod(line));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

TEST(AssetSegmentMuxer, JoinsCompletedSegmentsInNumberOrderWithoutATimestampJump) {
    const fsys::path folder = fs::privateTemporaryDirectory() / ("mux-" + makeUuidString());
    fsys::create_directories(folder);
    RecoveryController controller(folder / "take.mp4", "mp4");
    const auto s0 = makeSegmentFile(controller.segmentURL(0), 1.0);
    const auto s1 = makeSegmentFile(controller.segmentURL(1), 1.5, /*withAudio=*/false);
    const auto s2 = makeSegmentFile(controller.segmentURL(2), 2.0);
    const auto broken = makeSegmentFile(folder / "take_segment3.mp4", 0.5);
    RecordingSegment failed(3, broken, MediaTime::zero());
    failed.setStatus(RecordingSegment::SegmentStatus::failed);
    // Handed over out of order; the records' counters differ from the files' on purpose.
    const std::vector<RecordingSegment> segments = {completedSegment(2, s2, 9, 11, 7, 700), failed,
                                                    completedSegment(0, s0, 0, 1, 5, 500),
                                                    completedSegment(1, s1, 4, 5.5, 6, 600)};

    const auto result = AssetSegmentMuxer::muxSegments(segments, controller.segmentURL(0), "mp4");
    EXPECT_EQ(result.outputURL, controller.segmentURL(0));
    EXPECT_EQ(result.segmentsProcessed, 3);
    EXPECT_EQ(result.totalVideoFrames, 18);
    EXPECT_EQ(result.totalAudioSamples, 1800);
    EXPECT_NEAR(result.totalDuration, 4.5, 0.07);  // each segment may end with a part of an audio frame

    // The joined segments' files are gone, the output and the failed segment stay.
    EXPECT_TRUE(fsys::exists(controller.segmentURL(0)));
    EXPECT_FALSE(fsys::exists(s1));
    EXPECT_FALSE(fsys::exists(s2));
    EXPECT_TRUE(fsys::exists(broken));

    const Json probed = probe(controller.segmentURL(0), true);
    ASSERT_TRUE(probed.contains("format"));
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 4.5, 0.1);
    EXPECT_EQ(probed["format"]["tags"]["major_brand"], "isom");
    EXPECT_EQ(std::stoi((*streamOfType(probed, "video"))["nb_read_frames"].get<std::string>()), 135);
    // It plays: every packet decodes without an error.
    EXPECT_EQ(runCommand("ffmpeg -v error -i '" + controller.segmentURL(0).string() + "' -f null - 2>&1"),
              "");
    // Video frames every 1/30 s from 0 to the end: no jump at either joint. A segment is as long as
    // its longest track, so a joint may add up to one audio frame (21 ms), as may a file's first frame
    // (the encoder's audio priming).
    const auto video = packetTimes(controller.segmentURL(0), "v:0");
    ASSERT_EQ(video.size(), 135u);
    EXPECT_NEAR(video.front(), 0, 0.001);
    for (size_t i = 1; i < video.size(); ++i) {
        EXPECT_GT(video[i] - video[i - 1], 1.0 / 30 - 0.002) << "frame " << i;
        EXPECT_LT(video[i] - video[i - 1], 1.0 / 30 + 0.022) << "frame " << i;
    }
    EXPECT_NEAR(video.back(), 4.5 - 1.0 / 30, 0.07);
    // Audio covers the first segment, then resumes with the third where the silent stretch ends.
    const auto audio = packetTimes(controller.segmentURL(0), "a:0");
    ASSERT_FALSE(audio.empty());
    const auto joint = std::find_if(audio.begin(), audio.end(), [](double t) { return t > 1.2; });
    ASSERT_NE(joint, audio.end());
    EXPECT_NEAR(*joint, 2.5, 0.03);
    fsys::remove_all(folder);
}

TEST(AssetSegmentMuxer, EdgeCasesOfTheSegmentList) {
    const fsys::path folder = fs::privateTemporaryDirectory() / ("mux-" + makeUuidString());
    fsys::create_directories(folder);
    const fsys::path a = makeSegmentFile(folder / "a.mp4", 0.5), output = folder / "out.mp4";
    RecordingSegment recording(0, a, MediaTime::zero());

    struct Failing {
        const char* name;
        std::vector<RecordingSegment> segments;
        MuxErrorCode code;
        std::string text;
    };
    const std::vector<Failing> failing = {
        {"empty", {}, MuxErrorCode::noSegments, "No segments to mux"},
        {"none completed", {recording}, MuxErrorCode::noSegments, "No segments to mux"},
        {"second missing",
         {completedSegment(0, a, 0, 0.5, 1, 1), completedSegment(1, folder / "gone.mp4", 1, 2, 1, 1)},
         MuxErrorCode::segmentNotFound,
         "Segment not found: " + (folder / "gone.mp4").string()},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        try {
            AssetSegmentMuxer::muxSegments(c.segments, output, "mp4");
            ADD_FAILURE() << "joined";
        } catch (const MuxError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.description(), c.text);
        }
        EXPECT_TRUE(fsys::exists(a));  // nothing was touched
        EXPECT_FALSE(fsys::exists(output));
    }

    // One segment already at the output: nothing moves; without an end its duration is 0.
    RecordingSegment inPlace(0, a, MediaTime::zero());
    inPlace.setStatus(RecordingSegment::SegmentStatus::completed);
    inPlace.setVideoFramesWritten(15);
    auto result = AssetSegmentMuxer::muxSegments({inPlace}, a, "mp4");
    EXPECT_EQ(result.totalDuration, 0);
    EXPECT_EQ(result.totalVideoFrames, 15);
    EXPECT_EQ(result.segmentsProcessed, 1);
    EXPECT_TRUE(fsys::exists(a));

    // One segment elsewhere is moved, not copied, and keeps its own container.
    result = AssetSegmentMuxer::muxSegments({completedSegment(0, a, 1, 3.5, 2, 3)}, output, "mov");
    EXPECT_DOUBLE_EQ(result.totalDuration, 2.5);
    EXPECT_FALSE(fsys::exists(a));
    EXPECT_TRUE(fsys::exists(output));

    // Several segments with a QuickTime type give a QuickTime movie.
    const fsys::path b = makeSegmentFile(folder / "b.mp4", 0.5), c = makeSegmentFile(folder / "c.mp4", 0.5);
    const fsys::path movie = folder / "joined.mov";
    AssetSegmentMuxer::muxSegments(
        {completedSegment(0, b, 0, 0.5, 1, 1), completedSegment(1, c, 1, 1.5, 1, 1)}, movie, "mov");
    EXPECT_EQ(probe(movie)["format"]["tags"]["major_brand"], "qt  ");
    fsys::remove_all(folder);
}
