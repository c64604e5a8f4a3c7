#include "Services/StudioAssets/WaveformEnvelopeCacheFile.h"
#include "Services/StudioAssets/ZoomPreviewAssetsService.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace doziv {
namespace {

using Service = ZoomPreviewAssetsService;

class WaveformEnvelope : public ::testing::Test {
protected:
    std::filesystem::path make(const std::string& name, const std::string& lavfiInputs) {
        const auto path = folder_.path() / name;
        const std::string command = "ffmpeg -v error -y " + lavfiInputs + " '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    static void setModified(const std::filesystem::path& path, double secondsSince1970) {
        const timespec t{static_cast<time_t>(secondsSince1970),
                         static_cast<long>((secondsSince1970 - std::floor(secondsSince1970)) * 1e9)};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    test::TemporaryFolder folder_{std::filesystem::temp_directory_path(), "doziv-waveform-"};
};

TEST_F(WaveformEnvelope, LevelsOfGeneratedSound) {
    const auto full = make("full.wav", "-f lavfi -i aevalsrc=1:s=48000:d=2 -c:a pcm_f32le");
    const auto silence = make("silence.wav", "-f lavfi -i anullsrc=r=44100:cl=stereo -t 2 -c:a pcm_s16le");
    const auto tooShort = make("short.wav", "-f lavfi -i sine=f=440:d=0.05 -c:a pcm_s16le");
    const auto noSound = make("picture.mp4", "-f lavfi -i testsrc=s=64x64:d=1 -c:v libx264");
    // Loud for the first second, quiet for the second, in a compressed master.
    const auto steps =
        make("steps.mp4",
             "-f lavfi -i \"aevalsrc='if(lt(t,1),0.8,0.1)*sin(2*PI*440*t)':s=48000:d=2\" -c:a aac -b:a 128k");

    const auto levels = Service::generateWaveformEnvelope(full, 64);
    ASSERT_EQ(levels.size(), 64u);
    for (float l : levels) EXPECT_FLOAT_EQ(l, 1.0f);

    EXPECT_EQ(Service::generateWaveformEnvelope(full, 8).size(), 16u);
    EXPECT_EQ(Service::generateWaveformEnvelope(full, 10000).size(), 4096u);

    const auto quiet = Service::generateWaveformEnvelope(silence, 32);
    ASSERT_EQ(quiet.size(), 32u);
    for (float l : quiet) EXPECT_EQ(l, 0.0f);  // below the noise floor nothing is normalised

    EXPECT_TRUE(Service::generateWaveformEnvelope(tooShort, 32).empty());
    EXPECT_TRUE(Service::generateWaveformEnvelope(noSound, 32).empty());
    EXPECT_TRUE(Service::generateWaveformEnvelope(folder_.path() / "missing.mp4", 32).empty());

    const auto stepped = Service::generateWaveformEnvelope(steps, 16);
    ASSERT_EQ(stepped.size(), 16u);
    EXPECT_FLOAT_EQ(stepped[3], 1.0f);
    EXPECT_LT(stepped[12], 0.3f);
    EXPECT_GE(stepped[12], Service::floorLevel);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(Service::generateWaveformEnvelope(full, 64, stop.get_token()).empty());
}

TEST_F(WaveformEnvelope, CacheIsUsedOnlyForTheSameMasterBucketsAndMix) {
    const auto master = folder_.path() / "Demo.mp4";
    std::ofstream(master) << "pretend master";
    setModified(master, 1700000000.25);
    const std::vector<float> levels = {0.05f, 0.5f, 1.0f, 0.25f};
    ASSERT_TRUE(Service::storeWaveformEnvelope(master, 96, "flat", levels));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "Demo.doziv-waveform.json"));
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), levels);

    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 120, "flat"), std::nullopt);
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "mixdown-cuts"), std::nullopt);
    setModified(master, 1700000000.75);
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), levels);  // within a second
    setModified(master, 1700000001.25);
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), std::nullopt);
    setModified(master, 1700000000.25);
    std::ofstream(master, std::ios::app) << "grown";
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), std::nullopt);

    EXPECT_FALSE(Service::storeWaveformEnvelope(master, 96, "flat", {}));
    EXPECT_FALSE(Service::storeWaveformEnvelope(folder_.path() / "gone.mp4", 96, "flat", levels));
}

TEST_F(WaveformEnvelope, DamagedOrForeignCacheFilesAreIgnored) {
    const auto master = folder_.path() / "Take.mov";
    std::ofstream(master) << "master";
    const auto fingerprint = Service::masterFingerprint(master);
    ASSERT_TRUE(fingerprint);
    const auto cache = WaveformEnvelopeCacheFile::pathFor(master);
    EXPECT_EQ(cache.filename(), "Take.doziv-waveform.json");
    const std::string size = std::to_string(fingerprint->size);
    const std::string date = std::to_string(fingerprint->modifiedAt);
    auto body = [&](const std::string& samples, const std::string& extra = {}) {
        return "{\"masterFileSize\":" + size + ",\"masterModifiedAt\":" + date +
               ",\"bucketCount\":96,\"mixdownKey\":\"flat\",\"samples\":" + samples + extra + "}";
    };
    const std::vector<std::string> damaged = {
        body("[]"),
        body("[0.5,\"x\"]"),
        body("{}"),
        "{\"masterFileSize\":\"" + size + "\",\"masterModifiedAt\":" + date +
            ",\"bucketCount\":96,\"mixdownKey\":\"flat\",\"samples\":[0.5]}",
        "{\"masterModifiedAt\":" + date + ",\"bucketCount\":96,\"mixdownKey\":\"flat\",\"samples\":[0.5]}",
        "[1,2,3]",
        "{\"masterFileSize\":" + size,
        "",
    };
    for (const auto& text : damaged) {
        std::filesystem::remove(cache);
        std::ofstream(cache) << text;
        EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), std::nullopt) << text;
    }
    std::filesystem::remove(cache);
    std::ofstream(cache) << body("[0.5,1]");
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), (std::vector<float>{0.5f, 1.0f}));

    // A cache that is a symbolic link is not followed.
    const auto elsewhere = folder_.path() / "elsewhere.json";
    std::filesystem::rename(cache, elsewhere);
    std::filesystem::create_symlink(elsewhere, cache);
    EXPECT_EQ(Service::loadCachedWaveformEnvelope(master, 96, "flat"), std::nullopt);
}

}  // namespace
}  // namespace doziv
