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
}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
}

void printLog(std::string_view line) {
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    // The sink runs outside the lock: a sink may log itself or replace the sink.
    if (sink) {
        (*sink)(line);
        return;
    }
    // stdio locks the stream per call; one write keeps a line whole between threads.
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace doziv
