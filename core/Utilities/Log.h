#pragma once
#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// Every diagnostic line of the library goes through one sink that the host sets (the app's file
// logger, a tool's standard error, a test's capture). A line has a level and a category; its text is
// "[Category] message", so sinks that only want the text can take a std::string_view.
enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };

std::string_view rawValue(LogLevel level);                                // "debug", "info", …
std::optional<LogLevel> logLevelFromRawValue(std::string_view rawValue);  // nullopt for unknown names

class LogRecord {
public:
    LogRecord(LogLevel level, std::string_view category, std::string_view message);

    LogLevel level() const { return level_; }
    std::string_view category() const { return std::string_view(line_).substr(1, categoryLength_); }
    std::string_view message() const;
    // "[Category] message", or just the message when there is no category.
    std::string_view line() const { return line_; }
    operator std::string_view() const { return line_; }

private:
    LogLevel level_;
    size_t categoryLength_ = 0;
    std::string line_;
};

using LogSink = std::function<void(const LogRecord& record)>;

// nullptr restores the default sink: standard output, one line per record, with "warning: ",
// "error: " or "debug: " before lines of those levels.
void setLogSink(LogSink sink);

// Records below the minimum level are dropped before they are formatted. The library's default is
// debug (everything); hosts choose what their users see.
void setMinimumLogLevel(LogLevel level);
LogLevel minimumLogLevel();
bool isLogEnabled(LogLevel level);

void log(LogLevel level, std::string_view category, std::string_view message);

template <typename... Args>
void log(LogLevel level, std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    if (!isLogEnabled(level)) return;
    log(level, category, std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}
template <typename... Args>
void logDebug(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    log(LogLevel::debug, category, format, std::forward<Args>(args)...);
}
template <typename... Args>
void logInfo(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    log(LogLevel::info, category, format, std::forward<Args>(args)...);
}
template <typename... Args>
void logWarning(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    log(LogLevel::warning, category, format, std::forward<Args>(args)...);
}
template <typename... Args>
void logError(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    log(LogLevel::error, category, format, std::forward<Args>(args)...);
}

}  // namespace doziv
