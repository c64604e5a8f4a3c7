#include "Utilities/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace doziv {
namespace {
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<const LogSink>& currentSink() {
    static std::shared_ptr<const LogSink> sink;
    return sink;
}
std::atomic<int>& minimumLevel() {
    static std::atomic<int> level{static_cast<int>(LogLevel::debug)};
    return level;
}

void writeToStandardOutput(const LogRecord& record) {
    std::string text;
    switch (record.level()) {
        case LogLevel::debug:
            text = "debug: ";
            break;
        case LogLevel::info:
            break;
        case LogLevel::warning:
            text = "warning: ";
            break;
        case LogLevel::error:
            text = "error: ";
            break;
    }
    text.append(record.line());
    text.push_back('\n');
    // stdio locks the stream per call; one write keeps a line whole between threads.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
}  // namespace

std::string_view rawValue(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
        case LogLevel::error:
            return "error";
    }
    return "info";
}

std::optional<LogLevel> logLevelFromRawValue(std::string_view rawValue) {
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}) {
        if (doziv::rawValue(level) == rawValue) return level;
    }
    return std::nullopt;
}

LogRecord::LogRecord(LogLevel level, std::string_view category, std::string_view message) : level_(level) {
    if (category.empty()) {
        line_ = std::string(message);
        return;
    }
    categoryLength_ = category.size();
    line_.reserve(category.size() + message.size() + 3);
    line_.push_back('[');
    line_.append(category);
    line_.append("] ");
    line_.append(message);
}

std::string_view LogRecord::message() const {
    return categoryLength_ == 0 ? std::string_view(line_)
                                : std::string_view(line_).substr(categoryLength_ + 3);
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
}

void setMinimumLogLevel(LogLevel level) {
    minimumLevel().store(static_cast<int>(level));
}
LogLevel minimumLogLevel() {
    return static_cast<LogLevel>(minimumLevel().load());
}
bool isLogEnabled(LogLevel level) {
    return static_cast<int>(level) >= minimumLevel().load(std::memory_order_relaxed);
}

void log(LogLevel level, std::string_view category, std::string_view message) {
    if (!isLogEnabled(level)) return;
    LogRecord record(level, category, message);
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    // The sink runs outside the lock: a sink may log itself or replace the sink.
    if (sink) {
        (*sink)(record);
    } else {
        writeToStandardOutput(record);
    }
}

}  // namespace doziv
