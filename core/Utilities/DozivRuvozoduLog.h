#pragma once
// The log route of the render and composition code and the app's preview player. The app points it at
// its file logger at launch; until then (and after the sink is cleared) messages take the library's
// ordinary route: the levelled process log ("[Category] text" keeps its category), which writes
// standard output unless the host has set a process sink.
#include "Utilities/Log.h"

#include <functional>
#include <string>
#include <string_view>

namespace doziv {

struct DozivRuvozoduLog {
    using Sink = std::function<void(const std::string& message)>;

    // Replaces the sink; an empty one restores the ordinary route. Safe from any thread.
    static void setSink(Sink sink);
    // Called outside the sink's lock, so a sink may itself log or replace the sink. The level only
    // matters on the ordinary route; the app's sink takes every message.
    static void log(std::string_view message, LogLevel level = LogLevel::info);
};

}  // namespace doziv
