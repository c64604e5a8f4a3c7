#include "Utilities/DozivRuvozoduLog.h"

#include "Utilities/Log.h"

#include <memory>
#include <mutex>

namespace doziv {
namespace {

// The sink is shared-owned so a message in flight keeps the sink it copied alive while another thread
// replaces it.
struct SinkSlot {
    std::mutex lock;
    std::shared_ptr<const DozivRuvozoduLog::Sink> sink;
};
SinkSlot& slot() {
    static SinkSlot instance;
    return instance;
}

// "[Category] text" keeps its category on the ordinary route; anything else is logged without one.
void logLine(LogLevel level, std::string_view line) {
    if (line.size() > 2 && line.front() == '[') {
        if (auto close = line.find("] "); close != std::string_view::npos) {
            doziv::log(level, line.substr(1, close - 1), line.substr(close + 2));
            return;
        }
    }
    doziv::log(level, {}, line);
}

}  // namespace

void DozivRuvozoduLog::setSink(Sink sink) {
    auto next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    std::lock_guard guard(slot().lock);
    slot().sink = std::move(next);
}

void DozivRuvozoduLog::log(std::string_view message, LogLevel level) {
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard guard(slot().lock);
        sink = slot().sink;
    }
    if (sink) {
        (*sink)(std::string(message));
    } else {
        logLine(level, message);
    }
}

}  // namespace doziv
