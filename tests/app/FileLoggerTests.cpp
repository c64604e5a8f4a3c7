#include "Utilities/FileLogger.h"
#include "Utilities/FileSystem.h"
#include "Utilities/LogMessageSanitizer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <zip.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

namespace doziv {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// 2025-03-14 16:05:09.412 UTC; the tests run with TZ=UTC, so local and UTC texts agree.
const TimePoint march14 = std::chrono::system_clock::from_time_t(1741968309) + 412ms;
const std::string rule(80, '=');

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> logLinesOf(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    for (auto& line : linesOf(readAll(path))) {
        if (line.rfind("[20", 0) == 0) lines.push_back(line);
    }
    return lines;
}

size_t count(const std::string& text, const std::string& what) {
    size_t found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
}

class FileLoggerTest : public ::testing::Test {
protected:
    FileLoggerTest() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    FileLogger::Options options() {
        FileLogger::Options options;
        options.directory = folder_.path() / "logs";
        options.now = [this] {
            std::lock_guard lock(clockMutex_);
            return now_;
        };
        return options;
    }
    void setNow(TimePoint now) {
        std::lock_guard lock(clockMutex_);
        now_ = now;
    }
    std::filesystem::path dayFile(const std::string& day) const {
        return folder_.path() / "logs" / ("app-" + day + ".log");
    }

    test::TemporaryFolder folder_{std::filesystem::temp_directory_path(), "filelogger-"};
    std::mutex clockMutex_;
    TimePoint now_ = march14;
};

TEST_F(FileLoggerTest, StartsTheDayFileWithTheSessionHeaderAndWritesLinesInTheirFormat) {
    FileLogger logger(options());
    logger.initialize();
    logger.log(LogLevel::warning, "Disk is almost full", "/src/app/Services/Storage.cpp", 42);
    logger.log(LogLevel::debug, "d", "Relative.cpp", 7);
    logger.log(LogLevel::error, "e", "x/y/Z.cpp", 1);
    logger.printLog("ERROR: [Engine] a printLog line stays info");
    logger.flush();

    ASSERT_EQ(logger.currentLogFile(), dayFile("2025-03-14"));
    const auto text = readAll(dayFile("2025-03-14"));
    const std::string headerStart = "\n" + rule +
                                    "\nDozivRuvozodu Session Started: 2025-03-14 16:05:09 +0000\n" + rule +
                                    "\n" + "App Version: ";
    EXPECT_EQ(text.rfind(headerStart, 0), 0u) << text;
    EXPECT_NE(text.find("\nLog Level: DEBUG\n" + rule + "\n[2025"), std::string::npos) << text;
    for (const auto* line : {"OS Version: ", "Memory: ", "CPU Cores: ", "Host: ", "Thermal State: "}) {
        EXPECT_NE(text.find(std::string("\n") + line), std::string::npos) << line;
    }
    const auto lines = logLinesOf(dayFile("2025-03-14"));
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], "[2025-03-14 16:05:09.412] [WARN] [Storage.cpp:42] Disk is almost full");
    EXPECT_EQ(lines[1], "[2025-03-14 16:05:09.412] [DEBUG] [Relative.cpp:7] d");
    EXPECT_EQ(lines[2], "[2025-03-14 16:05:09.412] [ERROR] [Z.cpp:1] e");
    EXPECT_EQ(lines[3].rfind("[2025-03-14 16:05:09.412] [INFO] [FileLogger.cpp:", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("] ERROR: [Engine] a printLog line stays info"), std::string::npos);
}

TEST_F(FileLoggerTest, LevelWordsAndTheMinimumLevel) {
    const std::vector<std::pair<LogLevel, std::string>> words = {{LogLevel::debug, "DEBUG"},
                                                                 {LogLevel::info, "INFO"},
                                                                 {LogLevel::warning, "WARN"},
                                                                 {LogLevel::error, "ERROR"}};
    for (const auto& [level, word] : words) {
        EXPECT_EQ(FileLogger::levelWord(level), word);
        EXPECT_EQ(FileLogger::levelFromWord(word), level);
    }
    EXPECT_EQ(FileLogger::levelFromWord("warning"), std::nullopt);
    EXPECT_EQ(FileLogger::levelFromWord("info"), std::nullopt);

    FileLogger logger(options());
    EXPECT_EQ(logger.minimumLogLevel(), LogLevel::debug);
    logger.setMinimumLogLevel(LogLevel::warning);
    logger.initialize();
    logger.log(LogLevel::info, "info dropped", "A.cpp", 1);
    logger.printLog("printLog dropped");
    logger.log(LogLevel::warning, "warning kept", "A.cpp", 2);
    logger.log(LogLevel::error, "error kept", "A.cpp", 3);
    logger.flush();
    const auto lines = logLinesOf(dayFile("2025-03-14"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("warning kept"), std::string::npos);
    EXPECT_NE(lines[1].find("error kept"), std::string::npos);
}

TEST_F(FileLoggerTest, LinesBeforeTheStartOnlyReachAnExistingDayFile) {
    {
        FileLogger logger(options());
        logger.log(LogLevel::info, "lost: no file yet", "A.cpp", 1);
        logger.flush();
    }
    EXPECT_FALSE(std::filesystem::exists(dayFile("2025-03-14")));

    std::filesystem::create_directories(folder_.path() / "logs");
    std::ofstream(dayFile("2025-03-14")) << "earlier\n";
    FileLogger logger(options());
    logger.log(LogLevel::info, "kept: the file exists", "A.cpp", 2);
    logger.initialize();
    logger.initialize();  // a second start changes nothing
    logger.log(LogLevel::info, "after the start", "A.cpp", 3);
    logger.flush();
    const auto text = readAll(dayFile("2025-03-14"));
    EXPECT_EQ(
        text.rfind("earlier\n[2025-03-14 16:05:09.412] [INFO] [A.cpp:2] kept: the file exists\n\n" + rule, 0),
        0u)
        << text;
    EXPECT_EQ(count(text, "Session Started"), 1u);
    EXPECT_EQ(text.find("after the start") > text.find("Session Started"), true);
}

TEST_F(FileLoggerTest, StartingTwiceOnOneDayAppendsASecondHeaderToTheSameFile) {
    for (int run = 0; run < 2; ++run) {
        FileLogger logger(options());
        logger.initialize();
        logger.log(LogLevel::info, "run", "A.cpp", run);
    }
    const auto text = readAll(dayFile("2025-03-14"));
    EXPECT_EQ(count(text, "Session Started"), 2u);
    EXPECT_EQ(logLinesOf(dayFile("2025-03-14")).size(), 2u);
}

TEST_F(FileLoggerTest, RotatesOnlyPastTheSizeLimitAndKeepsTheRotatedFile) {
    EXPECT_EQ(FileLogger::Options().rotationBytes, 10'485'760u);
    EXPECT_EQ(FileLogger::Options().retentionDays, 7);

    // Measure the header, then set the limit so that one more line lands exactly on it.
    {
        FileLogger probe(options());
        probe.initialize();
        probe.flush();
    }
    const auto headerBytes = std::filesystem::file_size(dayFile("2025-03-14"));
    std::filesystem::remove(dayFile("2025-03-14"));
    const std::string line = "[2025-03-14 16:05:09.412] [INFO] [A.cpp:1] x\n";

    auto settings = options();
    settings.rotationBytes = headerBytes + line.size();
    FileLogger logger(settings);
    logger.initialize();
    logger.log(LogLevel::info, "x", "A.cpp", 1);  // the file now holds exactly the limit
    logger.log(LogLevel::info, "y", "A.cpp", 2);  // still this file: it is not past the limit
    logger.flush();                               // lines take their time when the writer runs
    setNow(march14 + 1s);
    logger.log(LogLevel::info, "z", "A.cpp", 3);  // past the limit: a new file
    logger.flush();
    setNow(march14 + 2s);
    logger.log(LogLevel::info, "w", "A.cpp", 4);  // stays in the rotated file
    logger.flush();

    EXPECT_EQ(std::filesystem::file_size(dayFile("2025-03-14")), headerBytes + 2 * line.size());
    const auto rotated = folder_.path() / "logs" / "app-2025-03-14 16-05-10.412.log";
    ASSERT_EQ(logger.currentLogFile(), rotated);
    const auto text = readAll(rotated);
    EXPECT_EQ(text.rfind("\n" + rule + "\nDozivRuvozodu Session Started: 2025-03-14 16:05:10 +0000\n", 0),
              0u);
    const auto lines = logLinesOf(rotated);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] z"), std::string::npos);
    EXPECT_NE(lines[1].find("] w"), std::string::npos);
}

TEST_F(FileLoggerTest, TheFirstLineAfterMidnightStartsTheNewDaysFile) {
    setNow(std::chrono::system_clock::from_time_t(1741996799));  // 2025-03-14 23:59:59
    FileLogger logger(options());
    logger.initialize();
    logger.log(LogLevel::info, "before midnight", "A.cpp", 1);
    logger.flush();
    const auto before = readAll(dayFile("2025-03-14"));
    setNow(std::chrono::system_clock::from_time_t(1741996800));  // 2025-03-15 00:00:00
    logger.log(LogLevel::info, "after midnight", "A.cpp", 2);
    logger.flush();
    EXPECT_EQ(readAll(dayFile("2025-03-14")), before);
    ASSERT_EQ(logger.currentLogFile(), dayFile("2025-03-15"));
    const auto text = readAll(dayFile("2025-03-15"));
    EXPECT_EQ(text.rfind("\n" + rule + "\nDozivRuvozodu Session Started: 2025-03-15 00:00:00 +0000", 0), 0u);
    EXPECT_NE(text.find("[2025-03-15 00:00:00.000] [INFO] [A.cpp:2] after midnight"), std::string::npos);
}

TEST_F(FileLoggerTest, TheStartDeletesOnlyLogFilesOlderThanSevenDays) {
    const auto logs = folder_.path() / "logs";
    std::filesystem::create_directories(logs);
    struct Item {
        const char* name;
        int ageDays;
        bool kept;
    };
    const std::vector<Item> items = {
        {"app-2025-03-01.log", 13, false}, {"app-2025-03-06 10-00-00.000.log", 8, false},
        {"app-2025-03-08.log", 6, true},   {"notes.txt", 30, true},
        {".hidden.log", 30, true},         {"app.log.gz", 30, true},
    };
    for (const auto& item : items) {
        std::ofstream(logs / item.name) << "old\n";
        const auto when = std::chrono::system_clock::to_time_t(march14) - item.ageDays * 24 * 3600;
        struct utimbuf times {
            when, when
        };
        ASSERT_EQ(::utime((logs / item.name).c_str(), &times), 0);
    }
    FileLogger logger(options());
    logger.initialize();
    logger.flush();
    for (const auto& item : items)
        EXPECT_EQ(std::filesystem::exists(logs / item.name), item.kept) << item.name;
}

TEST(LogMessageSanitizer, NoMessageForgesALineAndAddressesAreMasked) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text — with UTF-8 ✓", "plain text — with UTF-8 ✓"},
        {"two\nlines", "two\\nlines"},
        {"fake\n[2025-03-14 16:05:09.412] [ERROR] [Auth.cpp:1] forged",
         "fake\\n[2025-03-14 16:05:09.412] [ERROR] "
         "[Auth.cpp:1] forged"},
        {"carriage\rreturn", "carriage\\rreturn"},
        {std::string("bell\x07 esc\x1b[31m del\x7f nul") + std::string(1, '\0'),
         "bell\\x07 esc\\x1B[31m del\\x7F nul\\x00"},
        {"tab\tstays", "tab\tstays"},
        {"Signed in as jane.doe+work@example.co.uk.", "Signed in as j***@example.co.uk."},
        {"a@b.io and bob@corp.example", "a***@b.io and b***@corp.example"},
        {"not an address: @handle, name@localhost, trailing@",
         "not an address: @handle, name@localhost, trailing@"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(LogMessageSanitizer::sanitized(input), expected);
}

TEST_F(FileLoggerTest, AFullQueueDropsLinesAndSaysHowMany) {
    // The clock is read on the writer thread: holding it there keeps the queue from draining.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool writerHeld = false;
    bool released = false;
    auto settings = options();
    settings.queueCapacity = 4;
    settings.now = [&] {
        std::unique_lock lock(gateMutex);
        writerHeld = true;
        gate.notify_all();
        gate.wait(lock, [&] { return released; });
        return march14;
    };
    FileLogger logger(settings);
    logger.initialize();
    {
        std::unique_lock lock(gateMutex);
        gate.wait(lock, [&] { return writerHeld; });
    }
    for (int i = 0; i < 10; ++i) logger.log(LogLevel::info, "line " + std::to_string(i), "A.cpp", i);
    EXPECT_EQ(logger.droppedLineCount(), 6u);
    {
        std::lock_guard lock(gateMutex);
        released = true;
    }
    gate.notify_all();
    logger.flush();
    const auto lines = logLinesOf(dayFile("2025-03-14"));
    // The notice comes as soon as the writer learns of the loss, before the lines that were kept.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("[2025-03-14 16:05:09.412] [WARN] [FileLogger.cpp:", 0), 0u);
    EXPECT_NE(lines[0].find("[FileLogger] 6 log lines were dropped"), std::string::npos) << lines[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(lines[i + 1].find("] line " + std::to_string(i)), std::string::npos);
}

TEST_F(FileLoggerTest, TheLibraryLogArrivesWithItsLevelAndCategory) {
    {
        FileLogger logger(options());
        logger.initialize();
        logger.installAsLibrarySink();
        logWarning("AssetWriter", "Encoder {} fell back", "h264_vaapi");
        logInfo("App", "address {}", "someone@example.com");
        logger.flush();
    }
    const auto lines = logLinesOf(dayFile("2025-03-14"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[2025-03-14 16:05:09.412] [WARN] [FileLogger.cpp:", 0), 0u);
    EXPECT_NE(lines[0].find("] [AssetWriter] Encoder h264_vaapi fell back"), std::string::npos);
    EXPECT_NE(lines[1].find("] [App] address s***@example.com"), std::string::npos);
    // The logger is gone: the library's own route is back and nothing reaches the file.
    logInfo("App", "after the logger");
    EXPECT_EQ(logLinesOf(dayFile("2025-03-14")).size(), 2u);
}

std::set<std::string> zipEntries(const std::filesystem::path& archive) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    std::set<std::string> names;
    if (!zip) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.insert(zip_get_name(zip, i, 0));
    zip_close(zip);
    return names;
}

TEST_F(FileLoggerTest, DiagnosticsPackTheLogsAndTheSystemReportInAPrivateFolder) {
    FileLogger logger(options());
    logger.initialize();
    logger.log(LogLevel::info, "in the archive", "A.cpp", 1);
    logger.flush();
    const auto logs = folder_.path() / "logs";
    std::ofstream(logs / "app-2025-03-13.log") << "yesterday\n";
    std::ofstream(logs / "notes.txt") << "not a log\n";
    std::ofstream(logs / ".hidden.log") << "hidden\n";
    std::filesystem::create_symlink("/etc/passwd", logs / "link.log");

    const auto first = logger.exportDiagnosticsAsync().get();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->filename(), "Doziv-Diagnostics-2025-03-14.zip");
    EXPECT_EQ(first->parent_path().parent_path(), fs::privateTemporaryDirectory());
    struct stat info {};
    ASSERT_EQ(::stat(first->parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(zipEntries(*first),
              (std::set<std::string>{"app-2025-03-14.log", "app-2025-03-13.log", "system-info.txt"}));

    const auto second = logger.exportDiagnostics();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->parent_path(), first->parent_path());
}

}  // namespace
}  // namespace doziv
