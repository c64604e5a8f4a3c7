#include "Utilities/Linux/PsiMemoryPressure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>

namespace doziv {
namespace {

// The value of "avg10=" in one line, or nullopt when the field is missing or not a percentage.
std::optional<double> avg10(std::string_view line) {
    constexpr std::string_view key = " avg10=";
    auto at = line.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const char* begin = line.data() + at + key.size();
    const char* end = line.data() + line.size();
    double value = 0;
    auto [next, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (error != std::errc() || next == begin) return std::nullopt;
    if (next != end && *next != ' ') return std::nullopt;
    if (!std::isfinite(value) || value < 0 || value > 100) return std::nullopt;
    return value;
}

// The whole file, or nullopt. It is a few hundred bytes; anything larger is not a PSI file.
std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[512];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > 4096) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

std::unique_ptr<MemoryPressureMonitor> MemoryPressureMonitor::system() {
    return std::make_unique<PsiMemoryPressure>();
}

PsiMemoryPressure::PsiMemoryPressure(std::filesystem::path path, Thresholds thresholds,
                                     TimerFactory timerFactory)
    : MemoryPressureMonitor(std::move(timerFactory)), path_(std::move(path)), thresholds_(thresholds) {}

PsiMemoryPressure::~PsiMemoryPressure() {
    // Ticks call currentLevel(); stop them while this object is still whole.
    stopMonitoring();
}

std::optional<MemoryPressureMonitor::Level> PsiMemoryPressure::currentLevel() {
    auto text = readSmallFile(path_);
    if (!text) return std::nullopt;
    auto sample = parse(*text);
    if (!sample) return std::nullopt;
    return level(*sample, thresholds_);
}

std::optional<PsiMemoryPressure::Sample> PsiMemoryPressure::parse(std::string_view text) {
    std::optional<double> some, full;
    bool fullSeen = false;
    while (!text.empty()) {
        auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (line.starts_with("some ")) {
            some = avg10(line);
            if (!some) return std::nullopt;
        } else if (line.starts_with("full ")) {
            fullSeen = true;
            full = avg10(line);
            if (!full) return std::nullopt;
        }
    }
    if (!some) return std::nullopt;
    return Sample{*some, fullSeen ? *full : 0.0};
}

MemoryPressureMonitor::Level PsiMemoryPressure::level(const Sample& sample, const Thresholds& thresholds) {
    if (sample.someAvg10 >= thresholds.criticalSome || sample.fullAvg10 >= thresholds.criticalFull) {
        return Level::critical;
    }
    if (sample.someAvg10 >= thresholds.warningSome || sample.fullAvg10 >= thresholds.warningFull) {
        return Level::warning;
    }
    return Level::normal;
}

}  // namespace doziv
