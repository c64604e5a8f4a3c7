#include "Render/MovToMp4Remuxer.h"

#include "Render/CancellationError.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace doziv {
namespace {

using namespace std::chrono_literals;

class MovToMp4RemuxerTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "remux-"};

    std::filesystem::path movie(const std::string& name = "take.mov", double seconds = 2) {
        return test::makeMedia(
            folder.path() / name,
            fmt::format("-f lavfi -i testsrc2=size=320x240:rate=30:d={0} -f lavfi -i "
                        "sine=f=440:d={0} -c:v libx264 -preset ultrafast -g 15 -c:a aac -f mov",
                        seconds));
    }
    bool hasTemporaryFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind(".doziv-remux-", 0) == 0) return true;
        return false;
    }
    // Every packet's stream, timestamps and MD5 of its bytes.
    static std::string packets(const std::filesystem::path& file) {
        return test::probe(
            file, "-show_data_hash MD5 -show_entries packet=stream_index,size,data_hash,flags -of csv");
    }
};

TEST_F(MovToMp4RemuxerTest, CopiesEveryPacketUnchangedAndReleasesTheLease) {
    const auto source = movie();
    const auto before = packets(source);
    std::atomic<double> last = 0;
    const auto output = MovToMp4Remuxer::remux(source, std::nullopt, [&](double p) { last = p; });
    EXPECT_EQ(output.filename(), "take.mp4");
    EXPECT_EQ(output.parent_path(), std::filesystem::canonical(folder.path()));
    EXPECT_EQ(packets(output), before);
    EXPECT_NE(before.find("0,"), std::string::npos);
    EXPECT_NE(before.find("1,"), std::string::npos);
    EXPECT_EQ(test::probe(output, "-show_entries format_tags=major_brand -of csv=p=0"), "isom\n");
    EXPECT_FALSE(hasTemporaryFiles());
    EXPECT_TRUE(RecordingProjectOperations::busyOperations(source).empty());
    EXPECT_EQ(MovToMp4Remuxer::requestsInFlight(), 0u);
}

TEST_F(MovToMp4RemuxerTest, RefusedRequestsLeaveFilesAlone) {
    const auto source = movie();
    const auto mp4Source = test::makeClip(folder.path() / "already.mp4", 1);
    const auto mp4Size = std::filesystem::file_size(mp4Source);
    struct Case {
        std::string name;
        std::filesystem::path source;
        CancellationToken token;
        std::function<void()> expectError;
    };
    auto expectRemux = [](RemuxErrorCode code) {
        return [code] {
            try {
                throw;
            } catch (const RemuxError& e) {
                EXPECT_EQ(e.code(), code) << e.what();
            }
        };
    };
    const Case cases[] = {
        {"destination is the source", mp4Source, nullptr,
         [] {
             try {
                 throw;
             } catch (const RecordingProjectStorage::StorageError& e) {
                 EXPECT_EQ(e.code(), StorageErrorCode::occupied);
             }
         }},
        {"cancelled from the start", source, [] { return true; }, expectRemux(RemuxErrorCode::cancelled)},
        {"missing source", folder.path() / "gone.mov", nullptr,
         expectRemux(RemuxErrorCode::invalidInputFile)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MovToMp4Remuxer::remux(c.source, std::nullopt, nullptr, c.token);
            ADD_FAILURE() << "no error";
        } catch (...) {
            c.expectError();
        }
        EXPECT_FALSE(hasTemporaryFiles());
        EXPECT_TRUE(RecordingProjectOperations::busyOperations(c.source).empty());
    }
    EXPECT_EQ(std::filesystem::file_size(mp4Source), mp4Size);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "take.mp4"));
}

TEST_F(MovToMp4RemuxerTest, FullDiskFailsAsDiskFullAndKeepsTheOldDestination) {
    const auto source = movie("long.mov", 6);
    const auto destination = folder.path() / "out.mp4";
    std::ofstream(destination) << "previous";
    try {
        const test::FileSizeLimit limit(32 * 1024);
        MovToMp4Remuxer::remux(source, destination);
        ADD_FAILURE() << "no error";
    } catch (const RemuxError& e) {
        EXPECT_EQ(e.code(), RemuxErrorCode::remuxFailed);
        EXPECT_TRUE(e.isDiskFull()) << e.what();
    }
    std::ifstream in(destination);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "previous");
    EXPECT_FALSE(hasTemporaryFiles());
}

TEST_F(MovToMp4RemuxerTest, RequestsForOneFileRunInTurnAndCancelAllWaitsForRunningOnes) {
    const auto source = movie();
    // The second name reaches the same file: it shares the first request's chain.
    std::filesystem::create_symlink(source, folder.path() / "alias.mov");

    std::mutex linesLock;
    std::vector<std::string> lines;
    setLogSink([&](const LogRecord& record) {
        if (record.category() != "MovToMp4Remuxer") return;
        std::lock_guard lock(linesLock);
        lines.emplace_back(record.message());
    });
    std::atomic<bool> firstMayGo = false, firstPolled = false;
    std::exception_ptr firstError, secondError;
    std::thread first([&] {
        try {
            MovToMp4Remuxer::remux(source, folder.path() / "one.mp4", nullptr, [&] {
                firstPolled = true;
                while (!firstMayGo) std::this_thread::sleep_for(1ms);
                return false;
            });
        } catch (...) {
            firstError = std::current_exception();
        }
    });
    while (!firstPolled) std::this_thread::sleep_for(1ms);
    std::thread second([&] {
        try {
            MovToMp4Remuxer::remux(folder.path() / "alias.mov", folder.path() / "two.mp4");
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    while (MovToMp4Remuxer::requestsInFlight() < 2) std::this_thread::sleep_for(1ms);
    MovToMp4Remuxer::cancelAll();
    second.join();
    ASSERT_TRUE(secondError);
    EXPECT_THROW(std::rethrow_exception(secondError), CancellationError);

    // A request made after cancelAll still waits until the cancelled one has let go of the file.
    std::exception_ptr thirdError;
    std::thread third([&] {
        try {
            MovToMp4Remuxer::remux(source, folder.path() / "three.mp4");
        } catch (...) {
            thirdError = std::current_exception();
        }
    });
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard lock(linesLock);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Starting MOV→MP4 remux: take.mov"), 1);
    }
    firstMayGo = true;
    first.join();
    third.join();
    setLogSink(nullptr);
    ASSERT_TRUE(firstError);
    EXPECT_THROW(std::rethrow_exception(firstError), CancellationError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "one.mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "two.mp4"));
    EXPECT_FALSE(thirdError);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "three.mp4"));
    EXPECT_EQ(MovToMp4Remuxer::requestsInFlight(), 0u);
    EXPECT_TRUE(RecordingProjectOperations::busyOperations(source).empty());
    EXPECT_FALSE(hasTemporaryFiles());
}

TEST_F(MovToMp4RemuxerTest, CanRemuxOnlyReadableMedia) {
    EXPECT_FALSE(MovToMp4Remuxer::canRemux(folder.path() / "missing.mov"));
    std::ofstream(folder.path() / "junk.mov") << std::string(4096, 'j');
    EXPECT_FALSE(MovToMp4Remuxer::canRemux(folder.path() / "junk.mov"));
    EXPECT_TRUE(MovToMp4Remuxer::canRemux(movie()));
}

}  // namespace
}  // namespace doziv
