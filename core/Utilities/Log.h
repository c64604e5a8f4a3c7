#pragma once
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace doziv {

// Every diagnostic line of the library goes through one sink that the host sets (the app's file
// logger, a tool's standard output, a test's capture). Lines carry their own tag: "[Component] text".
using LogSink = std::function<void(std::string_view line)>;

void setLogSink(LogSink sink);  // nullptr restores the default: standard output
void printLog(std::string_view line);

template <typename... Args>
void printLog(fmt::format_string<Args...> format, Args&&... args) {
    printLog(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}

}  // namespace doziv
