#include "Utilities/DozivRuvozoduLog.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace doziv;

namespace {
struct CountsFormatting {
    int* count;
};
}  // namespace

template <>
struct fmt::formatter<CountsFormatting> : fmt::formatter<std::string_view> {
    auto format(const CountsFormatting& value, fmt::format_context& context) const {
        ++*value.count;
        return fmt::formatter<std::string_view>::format("x", context);
    }
};

TEST(Log, LinesGoToTheInstalledSinkAndDefaultIsRestored) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    logInfo("Tag", "plain");
    logInfo("Tag", "{} of {}", 3, 4);
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Tag] plain");
    EXPECT_EQ(lines[1], "[Tag] 3 of 4");
}

TEST(Log, ASinkMayLogAndReplaceItselfWithoutDeadlock) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) {
        lines.emplace_back(line);
        if (line == "[Tag] first") {
            setLogSink(
                [&](std::string_view next) { lines.emplace_back("second sink: " + std::string(next)); });
            logInfo("Tag", "from inside");
        }
    });
    logInfo("Tag", "first");
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "second sink: [Tag] from inside");
}

TEST(Log, RecordsCarryLevelCategoryAndMessage) {
    std::vector<std::tuple<LogLevel, std::string, std::string, std::string>> records;
    setLogSink([&](const LogRecord& record) {
        records.emplace_back(record.level(), record.category(), record.message(), record.line());
    });
    logWarning("Writer", "{} frames late", 3);
    logError("", "no category");
    logInfo("Old", "plain info");
    setLogSink(nullptr);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0],
              std::make_tuple(LogLevel::warning, std::string("Writer"), std::string("3 frames late"),
                              std::string("[Writer] 3 frames late")));
    EXPECT_EQ(records[1], std::make_tuple(LogLevel::error, std::string(), std::string("no category"),
                                          std::string("no category")));
    EXPECT_EQ(records[2], std::make_tuple(LogLevel::info, std::string("Old"), std::string("plain info"),
                                          std::string("[Old] plain info")));
}

TEST(Log, LinesBelowTheMinimumLevelAreNeitherFormattedNorDelivered) {
    int formatted = 0;
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    setMinimumLogLevel(LogLevel::info);
    logDebug("Pacer", "frame {}", CountsFormatting{&formatted});
    logInfo("Pacer", "started {}", CountsFormatting{&formatted});
    setMinimumLogLevel(LogLevel::debug);
    setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Pacer] started x"}));
    EXPECT_EQ(formatted, 1);
}

TEST(Log, LevelNamesRoundTrip) {
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}) {
        EXPECT_EQ(logLevelFromRawValue(rawValue(level)), level);
    }
    EXPECT_EQ(logLevelFromRawValue("verbose"), std::nullopt);
}

// The render log's lines keep their level and bracketed category on the ordinary route.
TEST(Log, PreformattedLinesKeepTheirLevelAndCategory) {
    std::vector<std::tuple<LogLevel, std::string, std::string>> records;
    setLogSink([&](const LogRecord& record) {
        records.emplace_back(record.level(), record.category(), record.message());
    });
    DozivRuvozoduLog::log("[Disk] almost full", LogLevel::warning);
    DozivRuvozoduLog::log("no prefix", LogLevel::error);
    DozivRuvozoduLog::log("[Render:frames] begin compose #1", LogLevel::debug);
    setMinimumLogLevel(LogLevel::info);
    DozivRuvozoduLog::log("[Render:frames] end compose #1", LogLevel::debug);
    DozivRuvozoduLog::log("[Render] finished");
    setMinimumLogLevel(LogLevel::debug);
    setLogSink(nullptr);
    using Record = std::tuple<LogLevel, std::string, std::string>;
    EXPECT_EQ(records, (std::vector<Record>{{LogLevel::warning, "Disk", "almost full"},
                                            {LogLevel::error, "", "no prefix"},
                                            {LogLevel::debug, "Render:frames", "begin compose #1"},
                                            {LogLevel::info, "Render", "finished"}}));
}
