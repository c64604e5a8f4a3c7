#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomVideoCompositionBuilder.h"
#include "Render/RenderError.h"
#include "Render/ZoomBuiltCompositionTiming.h"
#include "Render/ZoomPostRenderer.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/CommandOutput.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

namespace doziv {
namespace {

using test::runCommand;

constexpr int kWidth = 640, kHeight = 360, kRate = 30;
// A white marker in the master, and the zoom that follows it from 2.5 s on: twice as large, the crop's
// corner at (320, 180).
constexpr double kMarkerX = 410, kMarkerY = 210;
const Rect kZoomCrop(320, 180, 320, 180);
constexpr double kZoomStart = 2.5;
// The camera bubble in the bottom-left corner.
const Rect kBubble(20, 220, 120, 120);

Json probe(const std::filesystem::path& path) {
    const auto out = runCommand("ffprobe -v error -show_streams -show_format -of json '" + path.string() +
                                "' 2>/dev/null");
    return out.empty() ? Json::object() : Json::parse(out);
}

const Json* stream(const Json& probed, const std::string& type) {
    if (!probed.contains("streams")) return nullptr;
    for (const auto& s : probed["streams"])
        if (s.value("codec_type", "") == type) return &s;
    return nullptr;
}

double number(const Json& object, const char* key) {
    return object.contains(key) ? std::stod(object.at(key).get<std::string>()) : NAN;
}

// One decoded picture of a file at a time, as RGB rows.
std::string pictureAt(const std::filesystem::path& file, double seconds) {
    return runCommand("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file.string() +
                      "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

// The centre of the bright pixels (all channels above 200) of a picture.
std::optional<std::pair<double, double>> brightCentre(const std::string& rgb, int width, int height) {
    if (rgb.size() < static_cast<size_t>(width * height * 3)) return std::nullopt;
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (y * width + x) * 3;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) sx += x, sy += y, ++n;
        }
    if (n == 0) return std::nullopt;
    return std::make_pair(sx / n + 0.5, sy / n + 0.5);
}

std::array<int, 3> pixel(const std::string& rgb, int width, int x, int y) {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (y * width + x) * 3;
    return {p[0], p[1], p[2]};
}

class RenderPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<test::TemporaryFolder>(fs::privateTemporaryDirectory(), "render-");
        master_ = folder_->path() / "Demo.mov";
        camera_ = folder_->path() / "Demo-camera.mp4";
        ZoomPostRenderer::setMaximumConcurrentRenders(2);
    }

    // A 5 s master: dark grey with the white marker, and a 440 Hz tone; with two audio tracks the first
    // is silent, so only a mix is heard.
    // With `moving`, the marker steps 60 px right every second from x = 100 instead.
    void makeMaster(int audioTracks = 1, bool moving = false) {
        std::string command = "ffmpeg -v error -y -f lavfi -i 'color=c=0x202020:s=" + std::to_string(kWidth) +
                              "x" + std::to_string(kHeight) + ":r=" + std::to_string(kRate) +
                              ":d=5' -f lavfi -i 'color=c=white:s=20x20:r=" + std::to_string(kRate) + ":d=5'";
        if (audioTracks == 1) command += " -f lavfi -i 'sine=f=440:r=48000:d=5'";
        if (audioTracks == 2)
            command += " -f lavfi -i 'anullsrc=r=48000:cl=mono' -f lavfi -i 'sine=f=440:r=48000:d=5'";
        command += std::string(" -filter_complex \"[0:v][1:v]overlay=x='") +
                   (moving ? "100+60*floor(t)" : "400") + "':y=200[v]\" -map '[v]'";
        for (int i = 1; i <= audioTracks; ++i) command += " -map " + std::to_string(i + 1) + ":a";
        command += " -t 5 -c:v libx264 -g 30 -pix_fmt yuv420p -c:a aac '" + master_.string() + "'";
        int status = 0;
        runCommand(command, &status);
        ASSERT_EQ(status, 0) << command;
    }
    void makeCamera() {
        int status = 0;
        runCommand(
            "ffmpeg -v error -y -f lavfi -i 'color=c=red:s=160x120:r=30:d=5' -c:v libx264 -pix_fmt yuv420p "
            "'" +
                camera_.string() + "'",
            &status);
        ASSERT_EQ(status, 0);
    }

    // The composition a render of the fixture draws: the zoom from kZoomStart, the bubble when asked.
    std::function<ZoomRenderComposition(const ZoomRenderBuildInput&)> builder(bool withCamera) {
        return [this, withCamera](const ZoomRenderBuildInput& input) {
            builds_++;
            ZoomCameraLayerInstruction::Fields f;
            f.start = 0;
            f.end = input.masterDurationSeconds;
            f.masterRect = Rect(0, 0, input.masterSize.width, input.masterSize.height);
            f.outputSize = input.masterSize;
            const Rect whole = f.masterRect;
            f.zoomCrop = [whole](double t) { return t < kZoomStart ? whole : kZoomCrop; };
            ZoomRenderComposition composition;
            if (withCamera) {
                f.cameraTrackID = 2;
                f.cameraTimeline.events = {ZoomCameraEvent::geometry(0, kBubble)};
                f.cameraTimeline.style.shape = "circle";
                f.cameraTimeline.style.cornerRadiusFraction = 0.5;
                composition.cameraURL = camera_;
            }
            auto instruction = std::make_shared<const ZoomCameraLayerInstruction>(std::move(f));
            composition.renderSize = input.masterSize;
            composition.frameDurationSeconds = 1.0 / kRate;
            composition.durationSeconds = input.masterDurationSeconds;
            composition.instructionAt = [instruction](double) { return instruction; };
            return composition;
        };
    }

    ZoomRenderRequest request(bool withCamera = false) {
        ZoomRenderRequest r;
        r.masterURL = master_;
        r.buildComposition = builder(withCamera);
        return r;
    }

    // No temporary file is left in the folder, and nobody holds the master any more.
    void expectNothingLeftBehind() {
        for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
            const auto name = entry.path().filename().string();
            EXPECT_NE(name.rfind(".doziv-render-", 0), 0u) << "left behind: " << name;
        }
        EXPECT_TRUE(RecordingProjectOperations::busyOperations(master_).empty());
    }

    std::unique_ptr<test::TemporaryFolder> folder_;
    std::filesystem::path master_, camera_;
    std::atomic<int> builds_{0};
};

TEST_F(RenderPipeline, RendersTheZoomedRegionAndTheBubbleBesideTheMaster) {
    makeMaster();
    makeCamera();
    std::vector<double> progress;
    auto r = request(true);
    r.progressCallback = [&](double value) { progress.push_back(value); };
    const auto output = ZoomPostRenderer::render(r);

    EXPECT_EQ(output, folder_->path() / "Demo-zoomed.mp4");
    ASSERT_TRUE(std::filesystem::exists(output));
    expectNothingLeftBehind();
    // Progress rises strictly, stays below 1 until the final 1.0.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    for (size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LE(progress[i], 0.999);

    const Json probed = probe(output);
    const Json* video = stream(probed, "video");
    const Json* audio = stream(probed, "audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->value("codec_name", ""), "h264");
    EXPECT_EQ(video->value("profile", ""), "High");
    EXPECT_EQ(video->value("has_b_frames", -1), 0);
    EXPECT_EQ(video->value("color_primaries", ""), "bt709");
    EXPECT_EQ(video->value("color_transfer", ""), "bt709");
    EXPECT_EQ(video->value("color_space", ""), "bt709");
    EXPECT_EQ(video->value("width", 0), kWidth);
    EXPECT_EQ(audio->value("codec_name", ""), "aac");
    EXPECT_EQ(audio->value("channels", 0), 1);
    const double frame = 1.0 / kRate;
    EXPECT_NEAR(number(*video, "duration"), 5.0, frame);
    EXPECT_NEAR(number(*audio, "duration"), 5.0, frame);
    EXPECT_NEAR(number(*audio, "start_time"), number(*video, "start_time"), frame);

    // Before the zoom the marker stands where the master has it; after, where the crop puts it.
    const auto before = brightCentre(pictureAt(output, 1.0), kWidth, kHeight);
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->first, kMarkerX, 2);
    EXPECT_NEAR(before->second, kMarkerY, 2);
    const auto after = brightCentre(pictureAt(output, 4.0), kWidth, kHeight);
    ASSERT_TRUE(after);
    const double scale = kWidth / kZoomCrop.size.width;
    EXPECT_NEAR(after->first, (kMarkerX - kZoomCrop.minX()) * scale, 2);
    EXPECT_NEAR(after->second, (kMarkerY - kZoomCrop.minY()) * scale, 2);

    // The red camera fills the bubble's middle; outside it the grey screen shows.
    const auto picture = pictureAt(output, 1.0);
    const auto inside = pixel(picture, kWidth, 80, 280);
    EXPECT_GT(inside[0], 180);
    EXPECT_LT(inside[1], 80);
    const auto outside = pixel(picture, kWidth, 300, 100);
    EXPECT_LT(outside[0], 60);
}

TEST_F(RenderPipeline, TrimmedRenderStartsAtZeroWithItsAudio) {
    makeMaster();
    auto r = request();
    r.trimRange = std::make_pair(1.0, 3.5);
    r.outputURL = folder_->path() / "trimmed.mp4";
    const auto output = ZoomPostRenderer::render(r);
    const Json probed = probe(output);
    const Json* video = stream(probed, "video");
    const Json* audio = stream(probed, "audio");
    ASSERT_TRUE(video && audio);
    const double frame = 1.0 / kRate;
    EXPECT_NEAR(number(*video, "start_time"), 0, frame);
    EXPECT_NEAR(number(*audio, "start_time"), 0, frame);
    EXPECT_NEAR(number(*video, "duration"), 2.5, frame);
    EXPECT_NEAR(number(*audio, "duration"), 2.5, frame);
    // Source 3.0 s (after the trim's start) is delivered at 2.0 s: not yet zoomed.
    const auto marker = brightCentre(pictureAt(output, 1.4), kWidth, kHeight);
    ASSERT_TRUE(marker);
    EXPECT_NEAR(marker->first, kMarkerX, 2);
    const auto zoomed = brightCentre(pictureAt(output, 2.0), kWidth, kHeight);
    ASSERT_TRUE(zoomed);
    EXPECT_NEAR(zoomed->first, (kMarkerX - kZoomCrop.minX()) * 2, 2);
}

TEST_F(RenderPipeline, TwoAudioTracksAreMixedIntoOne) {
    makeMaster(2);
    auto r = request();
    const auto output = ZoomPostRenderer::render(r);
    const Json probed = probe(output);
    int audioStreams = 0;
    for (const auto& s : probed["streams"])
        if (s.value("codec_type", "") == "audio") ++audioStreams;
    EXPECT_EQ(audioStreams, 1);
    // The first track is silent: only a mix carries the second one's tone.
    const auto pcm = runCommand("ffmpeg -v error -ss 1 -t 1 -i '" + output.string() +
                                "' -f s16le -ac 1 -ar 48000 - 2>/dev/null");
    ASSERT_GT(pcm.size(), 48000u);
    double sum = 0;
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.data());
    const size_t n = pcm.size() / 2;
    for (size_t i = 0; i < n; ++i) sum += double(samples[i]) * samples[i];
    EXPECT_GT(std::sqrt(sum / n), 1000.0);
}

TEST_F(RenderPipeline, CancellingDuringTheWorkLeavesNoFileAndNoLease) {
    makeMaster();
    std::atomic<bool> cancel{false};
    auto r = request();
    r.cancellationToken = [&] { return cancel.load(); };
    r.afterVideoAppend = [&](int64_t frame) {
        if (frame == 20) cancel = true;
    };
    try {
        ZoomPostRenderer::render(r);
        FAIL() << "the render finished";
    } catch (const RenderError& error) {
        EXPECT_EQ(error.code(), RenderErrorCode::cancelled);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_->path() / "Demo-zoomed.mp4"));
    expectNothingLeftBehind();
}

TEST_F(RenderPipeline, WriterFailuresLeaveNoFileAndNoLease) {
    struct Case {
        std::function<void()> fail;
        RenderErrorCode code;
        const char* what;
    };
    const Case cases[] = {
        {[] { throw std::system_error(ENOSPC, std::generic_category(), "write"); },
         RenderErrorCode::insufficientDiskSpace, "disk full"},
        {[] { throw std::system_error(EDQUOT, std::generic_category(), "write"); },
         RenderErrorCode::insufficientDiskSpace, "quota"},
        {[] { throw Error("encoder broke"); }, RenderErrorCode::exportFailed, "other"},
    };
    makeMaster();
    for (const auto& c : cases) {
        auto r = request();
        r.afterVideoAppend = [&](int64_t frame) {
            if (frame == 10) c.fail();
        };
        try {
            ZoomPostRenderer::render(r);
            ADD_FAILURE() << c.what << ": the render finished";
        } catch (const RenderError& error) {
            EXPECT_EQ(error.code(), c.code) << c.what;
            if (c.code == RenderErrorCode::insufficientDiskSpace) {
                EXPECT_EQ(error.requiredBytes(), 0u);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(folder_->path() / "Demo-zoomed.mp4")) << c.what;
        expectNothingLeftBehind();
    }
}

TEST_F(RenderPipeline, RefusesToWriteOverTheMaster) {
    makeMaster();
    auto r = request();
    r.outputURL = master_;
    EXPECT_THROW(ZoomPostRenderer::render(r), RecordingProjectStorage::StorageError);
    EXPECT_EQ(builds_.load(), 0);
    expectNothingLeftBehind();
}

TEST_F(RenderPipeline, StyledFailureIsRebuiltPlainOnceAndOnlyForAStyledLook) {
    makeMaster();
    std::vector<bool> plainAsked;
    auto styled = request();
    const auto build = styled.buildComposition;
    styled.buildComposition = [&](const ZoomRenderBuildInput& input) {
        plainAsked.push_back(input.plainStyle);
        if (!input.plainStyle) throw Error("blurred backdrop unavailable");
        return build(input);
    };
    styled.styleAllowsPlainFallback = true;
    EXPECT_NO_THROW(ZoomPostRenderer::render(styled));
    EXPECT_EQ(plainAsked, (std::vector<bool>{false, true}));

    std::filesystem::remove(folder_->path() / "Demo-zoomed.mp4");
    plainAsked.clear();
    styled.styleAllowsPlainFallback = false;
    EXPECT_THROW(ZoomPostRenderer::render(styled), Error);
    EXPECT_EQ(plainAsked, (std::vector<bool>{false}));
    expectNothingLeftBehind();
}

TEST_F(RenderPipeline, RendersBeyondTheLimitWaitTheirTurn) {
    makeMaster();
    ZoomPostRenderer::setMaximumConcurrentRenders(1);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> firstBuilding{false}, secondBuilt{false};

    auto first = request();
    const auto build = first.buildComposition;
    first.buildComposition = [&, released](const ZoomRenderBuildInput& input) {
        firstBuilding = true;
        released.wait();
        return build(input);
    };
    auto second = request();
    second.outputURL = folder_->path() / "second.mp4";
    second.buildComposition = [&](const ZoomRenderBuildInput& input) {
        secondBuilt = true;
        return build(input);
    };
    auto a = std::async(std::launch::async, [&] { return ZoomPostRenderer::render(first); });
    auto waitFor = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 2000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    ASSERT_TRUE(waitFor([&] { return firstBuilding.load(); }));
    auto b = std::async(std::launch::async, [&] { return ZoomPostRenderer::render(second); });
    ASSERT_TRUE(waitFor([] { return ZoomPostRenderer::queuedRenderCount() == 1; }));
    EXPECT_EQ(ZoomPostRenderer::runningRenderCount(), 1);
    EXPECT_FALSE(secondBuilt.load());
    release.set_value();
    EXPECT_NO_THROW(a.get());
    EXPECT_NO_THROW(b.get());
    EXPECT_TRUE(secondBuilt.load());
    EXPECT_EQ(ZoomPostRenderer::runningRenderCount(), 0);
}

TEST_F(RenderPipeline, CutsOfTheBuiltCompositionLeaveTheirSpanOutOfPictureAndSound) {
    makeMaster(1, true);
    auto r = request();
    r.buildComposition = [](const ZoomRenderBuildInput& input) {
        ZoomVideoCompositionBuilder::BuildInputs inputs;
        inputs.sourceURL = input.masterURL;
        inputs.cutRanges = {{1.0, 3.0}};
        auto composition = renderTiming(ZoomVideoCompositionBuilder::build(inputs));
        ZoomCameraLayerInstruction::Fields f;
        f.end = composition.durationSeconds;
        f.masterRect = Rect(0, 0, input.masterSize.width, input.masterSize.height);
        f.outputSize = composition.renderSize;
        auto instruction = std::make_shared<const ZoomCameraLayerInstruction>(std::move(f));
        composition.instructionAt = [instruction](double) { return instruction; };
        return composition;
    };
    const auto output = ZoomPostRenderer::render(r);
    const Json probed = probe(output);
    const Json* video = stream(probed, "video");
    const Json* audio = stream(probed, "audio");
    ASSERT_TRUE(video && audio);
    const double frame = 1.0 / kRate;
    EXPECT_NEAR(number(*video, "duration"), 3.0, frame);
    EXPECT_NEAR(number(*audio, "duration"), 3.0, frame);
    // Delivered 0.5 s is source 0.5 s; delivered 1.5 s is source 3.5 s, past the cut.
    struct Probe {
        double delivered, markerX;
    };
    for (const auto& p : {Probe{0.5, 110}, Probe{1.5, 290}, Probe{2.5, 350}}) {
        const auto marker = brightCentre(pictureAt(output, p.delivered), kWidth, kHeight);
        ASSERT_TRUE(marker) << p.delivered;
        EXPECT_NEAR(marker->first, p.markerX, 2) << p.delivered;
    }
}

TEST_F(RenderPipeline, EngineRenderInterruptedBySigintLeavesNothingBehind) {
    makeMaster();
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(errors[0]);
        ::execl(DOZIV_ENGINE_PATH, "doziv-engine", "render", master_.c_str(), "--json-progress", nullptr);
        ::_exit(127);
    }
    ::close(errors[1]);
    FILE* stream = ::fdopen(errors[0], "r");
    char line[4096];
    bool interrupted = false;
    while (std::fgets(line, sizeof line, stream)) {
        if (interrupted || !std::strstr(line, "renderProgress")) continue;
        const Json progress = Json::parse(line);
        EXPECT_GE(progress.at("fraction").get<double>(), 0.0);
        EXPECT_LT(progress.at("fraction").get<double>(), 1.0);
        EXPECT_EQ(progress.at("totalFrames").get<int>(), 5 * kRate);
        ::kill(pid, SIGINT);
        interrupted = true;
    }
    std::fclose(stream);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(interrupted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(std::filesystem::exists(folder_->path() / "Demo-zoomed.mp4"));
    expectNothingLeftBehind();
}

}  // namespace
}  // namespace doziv
