#include "Camera/CameraSidecarWriter.h"
#include "Models/RecordingError.h"
#include "Utilities/Clock.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingLocationPolicy.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/UserDefaults.h"
#include "Video/AssetReader.h"
#include "Video/TimestampSynchronizer.h"
#include "support/Desktop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;
namespace storage = RecordingProjectStorage;

namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

std::string fixture(const std::string& name) {
    return readText(std::filesystem::path(DOZIV_FIXTURES_DIR) / "camera" / name);
}

// ffprobe's "key=value" lines of the first video stream.
std::map<std::string, std::string> probeVideo(const std::filesystem::path& file) {
    const auto output = test::runCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,width,height,color_primaries,color_transfer,color_space,nb_read_frames "
        "-of default=noprint_wrappers=1 '" +
        file.string() + "'");
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const auto line = output.substr(start, end - start);
        if (auto equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return values;
}

class CameraSidecarWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::overrideStandard(UserDefaults::inMemory());
        RecordingLocationPolicy::setAcceptsTemporaryFileSystems(true);
        setLogSink([this](std::string_view line) {
            std::lock_guard guard(mutex);
            lines.emplace_back(line);
        });
        synchronizer->initializeEpoch();
    }
    void TearDown() override {
        setLogSink(nullptr);
        UserDefaults::overrideStandard(nullptr);
    }

    bool logged(std::string_view text) {
        std::lock_guard guard(mutex);
        for (auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<CameraSidecarWriter> makeWriter(
        const std::filesystem::path& output, int width = 320, int height = 240, int rate = 15,
        std::optional<storage::Reference> expected = std::nullopt,
        CameraSidecarWriter::Environment environment = offline()) {
        return CameraSidecarWriter::make(output, width, height, rate, synchronizer, std::move(expected),
                                         std::move(environment));
    }
    static CameraSidecarWriter::Environment offline() {
        CameraSidecarWriter::Environment environment;
        environment.waitsForInputReadiness = true;
        return environment;
    }

    // `count` camera frames, one frame interval apart on the recording clock.
    void feed(CameraSidecarWriter& writer, int count, int width = 320, int height = 240,
              std::chrono::nanoseconds interval = 66'666'667ns) {
        auto pool = FramePool::make(PixelFormat::BGRA, width, height);
        for (int i = 0; i < count; ++i) {
            clock->advance(interval);
            auto frame = pool->acquire();
            frame->fill(uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3), 255);
            frame->duration = MediaTime(interval.count(), 1'000'000'000);
            writer.append(frame);
        }
    }

    static bool leaseHeld(const std::filesystem::path& output) {
        for (auto& name : RecordingProjectOperations::busyOperations(output))
            if (name == CameraSidecarWriter::leaseOperation) return true;
        return false;
    }

    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "doziv-sidecar-"};
    std::filesystem::path base = std::filesystem::canonical(folder.path());
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(500s);
    std::shared_ptr<TimestampSynchronizer> synchronizer = std::make_shared<TimestampSynchronizer>(clock);
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(CameraSidecarWriterTest, RecordsThreeHundredFramesWithGoldenSyncFiles) {
    const auto master = base / "Take.mp4";
    const auto output = CameraSidecarWriter::sidecarURL(master);
    const auto sync = CameraSidecarWriter::syncMetadataURL(master);
    auto writer = makeWriter(output, 1920, 1080, 30);
    writer->start();
    EXPECT_TRUE(logged("[CameraSidecarWriter] ✅ Started: Take-camera.mp4 1920x1080@30 @ 8Mbps"));
    EXPECT_TRUE(leaseHeld(output));
    EXPECT_EQ(readText(sync), fixture("Take-provisional-camera-sync.json"));

    // A 720p camera fitted into the 1080p sidecar.
    feed(*writer, 300, 1280, 720, 33'333'333ns);
    writer->updateMasterSessionStart(MediaTime(3, 2));
    writer->waitForQueuedWork();
    EXPECT_EQ(readText(sync), fixture("Take-camera-sync.json"));

    ASSERT_TRUE(writer->finish(MediaTime(3, 2), 10).get());
    EXPECT_EQ(readText(sync), fixture("Take-camera-sync.json"));
    EXPECT_FALSE(leaseHeld(output));
    const auto diagnostics = writer->diagnostics();
    EXPECT_FALSE(diagnostics.isWriting);
    EXPECT_EQ(diagnostics.appended, 300);
    EXPECT_TRUE(
        logged("[CameraSidecarWriter] ✅ Finalized Take-camera.mp4: 300 frames (dropped: 0 not-ready, "
               "0 non-monotonic, 0 paused)"));

    const auto probe = probeVideo(output);
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_EQ(probe.at("width"), "1920");
    EXPECT_EQ(probe.at("height"), "1080");
    EXPECT_EQ(probe.at("color_primaries"), "bt709");
    EXPECT_EQ(probe.at("color_transfer"), "bt709");
    EXPECT_EQ(probe.at("color_space"), "bt709");
    EXPECT_EQ(probe.at("nb_read_frames"), "300");
    EXPECT_EQ(writer->state(), CameraSidecarWriter::State::finished);
}

TEST_F(CameraSidecarWriterTest, OtherAspectsAreFittedWithBlackBars) {
    const auto output = base / "Square-camera.mp4";
    auto writer = makeWriter(output, 320, 240, 15);
    writer->start();
    auto frame = VideoFrame::make(PixelFormat::BGRA, 200, 200);
    frame->fill(255, 255, 255);  // white square into a 4:3 file
    for (int i = 0; i < 3; ++i) {
        clock->advance(66'666'667ns);
        writer->append(frame);
    }
    ASSERT_TRUE(writer->finish(std::nullopt, 10).get());
    AssetReader reader(output, true, false);
    auto decoded = reader.nextVideoFrame();
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->format(), PixelFormat::BGRA);
    auto pixel = [&](int x, int y) {
        return decoded->data()[size_t(y) * decoded->stride() + size_t(x) * 4 + 1];
    };
    EXPECT_LT(pixel(10, 120), 30);   // left bar
    EXPECT_LT(pixel(310, 120), 30);  // right bar
    EXPECT_GT(pixel(160, 120), 225);
    EXPECT_GT(pixel(160, 5), 225);  // full height
}

TEST_F(CameraSidecarWriterTest, FinishWithoutMasterStartWritesZeroInFinalForm) {
    const auto output = base / "Unstarted-master-camera.mp4";
    auto writer = makeWriter(output);
    writer->start();
    feed(*writer, 3);
    ASSERT_TRUE(writer->finish(std::nullopt, 10).get());
    EXPECT_EQ(readText(base / "Unstarted-master-camera-sync.json"),
              fixture("Unstarted-master-camera-sync.json"));
}

TEST_F(CameraSidecarWriterTest, PausedFramesAreCountedAndLeaveNoGap) {
    const auto output = base / "Paused-camera.mp4";
    auto writer = makeWriter(output);
    writer->start();
    feed(*writer, 5);
    synchronizer->recordPauseStart();
    feed(*writer, 4);
    synchronizer->recordPauseEnd();
    feed(*writer, 5);
    ASSERT_TRUE(writer->finish(std::nullopt, 10).get());
    const auto diagnostics = writer->diagnostics();
    EXPECT_EQ(diagnostics.appended, 10);
    EXPECT_EQ(diagnostics.droppedPaused, 4);
    // Ten frames 1/15 s apart: the pause left no hole on the camera timeline (a hole would add 4/15 s).
    const auto duration = test::runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                           output.string() + "'");
    EXPECT_NEAR(std::stod(duration), 10.0 / 15.0, 1.5 / 15.0);
}

TEST_F(CameraSidecarWriterTest, SameTimeIsNonMonotonicAndOneMillisecondLaterIsWritten) {
    const auto output = base / "Mono-camera.mp4";
    auto writer = makeWriter(output);
    writer->start();
    auto frame = VideoFrame::make(PixelFormat::BGRA, 320, 240);
    frame->fill(10, 20, 30);
    clock->advance(100ms);
    writer->append(frame);
    writer->append(frame);  // same clock reading
    clock->advance(1ms);
    writer->append(frame);
    writer->waitForQueuedWork();
    const auto diagnostics = writer->diagnostics();
    EXPECT_EQ(diagnostics.appended, 2);
    EXPECT_EQ(diagnostics.droppedNonMonotonic, 1);
    EXPECT_TRUE(diagnostics.isWriting);
    writer->cancel();
    writer->waitForQueuedWork();
}

TEST_F(CameraSidecarWriterTest, FramesBeforeStartOrWithoutEpochAreIgnored) {
    const auto output = base / "Early-camera.mp4";
    auto writer = makeWriter(output);
    feed(*writer, 2);  // not accepting yet
    writer->start();
    synchronizer->resetEpoch();
    feed(*writer, 2);  // invalid clock
    writer->waitForQueuedWork();
    const auto diagnostics = writer->diagnostics();
    EXPECT_EQ(diagnostics.appended + diagnostics.droppedPaused + diagnostics.droppedNonMonotonic, 0);
    writer->cancel();
    writer->waitForQueuedWork();
}

TEST_F(CameraSidecarWriterTest, CancelRemovesBothFilesAndReleasesTheLease) {
    const auto output = base / "Cancel-camera.mp4";
    auto writer = makeWriter(output);
    writer->start();
    feed(*writer, 6);
    writer->cancel();
    writer->waitForQueuedWork();
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(base / "Cancel-camera-sync.json"));
    EXPECT_FALSE(leaseHeld(output));
    EXPECT_TRUE(logged("[CameraSidecarWriter] Cancelled and removed Cancel-camera.mp4"));
    EXPECT_EQ(writer->state(), CameraSidecarWriter::State::cancelled);
    feed(*writer, 2);
    EXPECT_EQ(writer->diagnostics().appended, 6);
}

TEST_F(CameraSidecarWriterTest, CancelAfterTheFolderWasReplacedTouchesNothing) {
    const auto folder = base / "Take";
    std::filesystem::create_directory(folder);
    const auto output = folder / "Moved-camera.mp4";
    auto writer = makeWriter(output);
    writer->start();
    feed(*writer, 3);
    writer->waitForQueuedWork();
    // The folder is moved away and another takes its place.
    std::filesystem::rename(folder, base / "Elsewhere");
    std::filesystem::create_directory(folder);
    writer->cancel();
    writer->waitForQueuedWork();
    EXPECT_TRUE(fs::exists(base / "Elsewhere" / "Moved-camera.mp4"));
    EXPECT_TRUE(fs::exists(base / "Elsewhere" / "Moved-camera-sync.json"));
    EXPECT_FALSE(logged("Cancelled and removed"));
    EXPECT_FALSE(leaseHeld(output));
}

TEST_F(CameraSidecarWriterTest, EmptySidecarIsRemovedOnFinish) {
    const auto output = base / "Empty-camera.mp4";
    auto writer = makeWriter(output);
    writer->start();
    EXPECT_FALSE(writer->finish(MediaTime(1, 1), 10).get());
    EXPECT_TRUE(logged("[CameraSidecarWriter] No frames appended — cancelling empty sidecar"));
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(base / "Empty-camera-sync.json"));
    EXPECT_FALSE(leaseHeld(output));
    EXPECT_EQ(writer->state(), CameraSidecarWriter::State::cancelled);
}

TEST_F(CameraSidecarWriterTest, TimedOutFinishKeepsFilesReportsFailureAndHoldsLeaseUntilCompletion) {
    const auto output = base / "Slow-camera.mp4";
    auto environment = offline();
    environment.scheduleAfter = [](std::chrono::nanoseconds, std::function<void()> work) { work(); };
    auto writer = makeWriter(output, 320, 240, 15, std::nullopt, environment);
    std::atomic<int> failures{0};
    writer->onFailure = [&] { ++failures; };
    writer->start();
    feed(*writer, 8);
    EXPECT_FALSE(writer->finish(MediaTime(1, 1), 10).get());
    EXPECT_TRUE(
        logged("[CameraSidecarWriter] ⚠️ finish() timed out or failed — keeping partial sidecar "
               "Slow-camera.mp4"));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(writer->state(), CameraSidecarWriter::State::failed);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_EQ(readText(base / "Slow-camera-sync.json"),
              CameraSidecarWriter::SyncMetadata(0, 320, 240, 15, true).encoded());

    // The writer's own completion still arrives and lets the lease go.
    for (int i = 0; i < 1000 && leaseHeld(output); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(leaseHeld(output));

    // A failed sidecar ignores a later cancel.
    writer->cancel();
    writer->waitForQueuedWork();
    EXPECT_TRUE(fs::exists(output));
    EXPECT_FALSE(logged("Cancelled and removed"));
}

TEST_F(CameraSidecarWriterTest, CancelDuringFinishIsIgnored) {
    const auto output = base / "Busy-camera.mp4";
    auto environment = offline();
    std::weak_ptr<CameraSidecarWriter> weak;
    // Arming the time-out happens while finishing: cancel at that moment, and never time out.
    environment.scheduleAfter = [&weak](std::chrono::nanoseconds, std::function<void()>) {
        if (auto writer = weak.lock()) writer->cancel();
    };
    auto writer = makeWriter(output, 320, 240, 15, std::nullopt, environment);
    weak = writer;
    writer->start();
    feed(*writer, 4);
    EXPECT_TRUE(writer->finish(std::nullopt, 10).get());
    EXPECT_TRUE(logged("[CameraSidecarWriter] cancel() ignored — finish in flight, sidecar kept"));
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(CameraSidecarWriterTest, WriterFailureKeepsThePartialSidecarAndReportsIt) {
    const auto output = base / "Full-camera.mp4";
    auto writer = makeWriter(output);
    std::atomic<int> failures{0};
    writer->onFailure = [&] { ++failures; };
    writer->start();
    // A full disk, as this process sees it: the first fragment cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = 2048;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    for (int second = 0; second < 60 && writer->state() == CameraSidecarWriter::State::writing; ++second) {
        feed(*writer, 15);
        writer->waitForQueuedWork();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_EQ(writer->state(), CameraSidecarWriter::State::failed);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(logged("[CameraSidecarWriter] ⚠️ Sidecar failed (main recording unaffected): "));
    EXPECT_TRUE(logged("[CameraSidecarWriter] Keeping partial sidecar with "));
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(fs::exists(base / "Full-camera-sync.json"));
    EXPECT_FALSE(leaseHeld(output));
    EXPECT_FALSE(writer->finish(std::nullopt, 10).get());
    feed(*writer, 2);
    writer->cancel();
    writer->waitForQueuedWork();
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(CameraSidecarWriterTest, OccupiedOutputsAreRefusedAndTheLeaseReleased) {
    for (const std::string occupied : {"Busy-camera.mp4", "Busy-camera-sync.json"}) {
        SCOPED_TRACE(occupied);
        std::filesystem::remove_all(base);
        std::filesystem::create_directory(base);
        const auto output = base / "Busy-camera.mp4";
        { std::ofstream(base / occupied) << "keep"; }
        auto writer = makeWriter(output);
        try {
            writer->start();
            ADD_FAILURE() << "start succeeded";
        } catch (const storage::StorageError& error) {
            EXPECT_EQ(error.code(), StorageErrorCode::occupied);
        }
        EXPECT_FALSE(leaseHeld(output));
        EXPECT_EQ(readText(base / occupied), "keep");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base), {}), 1);
        EXPECT_EQ(writer->state(), CameraSidecarWriter::State::idle);
    }
}

TEST_F(CameraSidecarWriterTest, SymbolicLinksAreRefused) {
    const auto target = base / "target.mp4";
    { std::ofstream(target) << "keep"; }
    std::filesystem::create_symlink(target, base / "Link-camera.mp4");
    auto linked = makeWriter(base / "Link-camera.mp4");
    try {
        linked->start();
        ADD_FAILURE() << "start succeeded";
    } catch (const storage::StorageError& error) {
        EXPECT_EQ(error.code(), StorageErrorCode::invalidDescriptor);
    }
    EXPECT_EQ(readText(target), "keep");

    std::filesystem::create_directory(base / "real");
    std::filesystem::create_directory_symlink(base / "real", base / "alias");
    auto throughLink = makeWriter(base / "alias" / "Take-camera.mp4");
    try {
        throughLink->start();
        ADD_FAILURE() << "start succeeded";
    } catch (const storage::StorageError& error) {
        EXPECT_EQ(error.code(), StorageErrorCode::unavailableLocation);
    }
    EXPECT_TRUE(std::filesystem::is_empty(base / "real"));
}

TEST_F(CameraSidecarWriterTest, SetupAndStartFailuresCarryTheWriterTexts) {
    // An odd width is no H.264 input.
    const auto odd = base / "Odd-camera.mp4";
    auto writer = makeWriter(odd, 319, 240);
    try {
        writer->start();
        ADD_FAILURE() << "start succeeded";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.code(), RecordingErrorCode::writerSetupFailed);
        EXPECT_EQ(error.description(), "Failed to setup video writer: Cannot add camera sidecar input");
    }
    EXPECT_FALSE(leaseHeld(odd));
    EXPECT_TRUE(std::filesystem::is_empty(base));

    // A folder nothing can be created in: the writer's own error is carried.
    const auto proc =
        std::filesystem::path("/proc") / ("doziv-" + std::to_string(::getpid()) + "-camera.mp4");
    auto unwritable = makeWriter(proc);
    try {
        unwritable->start();
        ADD_FAILURE() << "start succeeded";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.code(), RecordingErrorCode::writerStartFailed);
        EXPECT_EQ(error.description().rfind("Failed to start video writer: ", 0), 0u) << error.description();
        EXPECT_GT(error.underlyingDescription().size(), 0u);
    }
    EXPECT_FALSE(leaseHeld(proc));
}

TEST_F(CameraSidecarWriterTest, ManagedProjectsNeedTheirReference) {
    const auto root = base / "Recordings";
    std::filesystem::create_directory(root);
    auto project = storage::reserve(root, "Recording", std::chrono::system_clock::now());
    const auto output = CameraSidecarWriter::sidecarURL(project.masterURL());

    auto stray = makeWriter(output);
    try {
        stray->start();
        ADD_FAILURE() << "start succeeded";
    } catch (const storage::StorageError& error) {
        EXPECT_EQ(error.code(), StorageErrorCode::identityChanged);
    }

    auto owned = makeWriter(output, 320, 240, 15, storage::Reference::from(project));
    owned->start();
    EXPECT_TRUE(fs::isRegularFile(CameraSidecarWriter::syncMetadataURL(project.masterURL())));
    owned->cancel();
    owned->waitForQueuedWork();
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CameraSidecarWriterTest, FragmentsFollowTheDefault) {
    struct Case {
        const char* name;
        std::optional<UserDefaults::Value> stored;
        bool fragmented;
    };
    const Case cases[] = {
        {"absent", std::nullopt, true},
        {"true", true, true},
        {"false", false, false},
        {"string", "no", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            UserDefaults::standard().set(CameraSidecarWriter::fragmentedMP4Key, *c.stored);
        else
            UserDefaults::standard().remove(CameraSidecarWriter::fragmentedMP4Key);
        const auto output = base / (std::string("Frag-") + c.name + "-camera.mp4");
        auto writer = makeWriter(output);
        writer->start();
        feed(*writer, 4);
        ASSERT_TRUE(writer->finish(std::nullopt, 10).get());
        EXPECT_EQ(readText(output).find("moof") != std::string::npos, c.fragmented);
    }
}

TEST(CameraSidecarWriterRules, BitrateByWidth) {
    const std::pair<int, int64_t> cases[] = {
        {1280, 5'000'000}, {1919, 5'000'000}, {1920, 8'000'000}, {3840, 8'000'000}};
    for (auto [width, expected] : cases) EXPECT_EQ(CameraSidecarWriter::bitrate(width), expected) << width;
}

TEST(CameraSidecarWriterRules, FileNamesFromTheMaster) {
    using W = CameraSidecarWriter;
    EXPECT_EQ(W::sidecarURL("/r/Take.mp4"), "/r/Take-camera.mp4");
    EXPECT_EQ(W::syncMetadataURL("/r/Take.mov"), "/r/Take-camera-sync.json");
    const std::pair<const char*, const char*> guesses[] = {
        {"/r/Take-camera.mp4", "/r/Take.mp4"}, {"/r/Take-camera.mov", "/r/Take.mp4"},
        {"/r/Take.mov", "/r/Take.mp4"},        {"/r/Take-camera", "/r/Take.mp4"},
        {"/r/camera.mp4", "/r/camera.mp4"},
    };
    for (auto [output, master] : guesses) EXPECT_EQ(W::masterURLGuess(output), master) << output;
}

TEST(CameraSidecarWriterRules, SwitchesReadTheStandardDefaults) {
    using W = CameraSidecarWriter;
    struct Case {
        std::map<std::string, UserDefaults::Value> stored;
        bool enabled, exclusion, composite, follows;
    };
    const Case cases[] = {
        {{}, true, true, true, true},
        {{{W::featureFlagKey, false}}, false, false, false, false},
        {{{W::featureFlagKey, "off"}}, true, true, true, true},
        {{{W::bubbleExclusionFlagKey, false}}, true, false, true, true},
        {{{W::windowModeCompositeFlagKey, false}}, true, true, false, false},
        {{{W::windowCameraFollowsBubbleFlagKey, false}}, true, true, true, false},
    };
    for (const auto& c : cases) {
        auto defaults = UserDefaults::inMemory();
        for (auto& [key, value] : c.stored) defaults->set(key, value);
        UserDefaults::overrideStandard(defaults);
        EXPECT_EQ(W::isEnabled(), c.enabled);
        EXPECT_EQ(W::isBubbleExclusionEnabled(), c.exclusion);
        EXPECT_EQ(W::isWindowModeCompositeEnabled(), c.composite);
        EXPECT_EQ(W::isWindowCameraFollowingBubble(), c.follows);
    }
    UserDefaults::overrideStandard(nullptr);
}

TEST(CameraSidecarSyncMetadata, EncodesInFieldOrderAndReadsBack) {
    using M = CameraSidecarWriter::SyncMetadata;
    EXPECT_EQ(
        M(2.25, 1280, 720, 24, false).encoded(),
        R"({"version":1,"cameraSessionStartSeconds":0,"masterSessionStartSeconds":2.25,"width":1280,"height":720,"nominalFrameRate":24})");
    EXPECT_EQ(
        M(std::nan(""), 4, 2, 1, false).encoded(),
        R"({"version":1,"cameraSessionStartSeconds":0,"masterSessionStartSeconds":0,"width":4,"height":2,"nominalFrameRate":1})");
    const M provisional(0, 1920, 1080, 30, true);
    EXPECT_EQ(M::decode(provisional.encoded()), provisional);
    EXPECT_FALSE(provisional.isUsableFinal());
    EXPECT_TRUE(M::decode(fixture("Take-camera-sync.json")).isUsableFinal());
    EXPECT_DOUBLE_EQ(M::decode(fixture("Take-camera-sync.json")).masterSessionStartSeconds, 1.5);
    EXPECT_FALSE(M(0, 1920, 0, 30, false).isUsableFinal());
    EXPECT_THROW(
        M::decode(R"({"version":1,"masterSessionStartSeconds":0,"width":1,"height":1,"nominalFrameRate":1})"),
        JsonError);
}

}  // namespace
