#pragma once
// Memory pressure from the kernel's pressure stall information ("/proc/pressure/memory", or a cgroup's
// "memory.pressure", same format):
//   some avg10=1.23 avg60=0.50 avg300=0.10 total=123456
//   full avg10=0.00 avg60=0.00 avg300=0.00 total=0
// "some" is the share of the last 10 s in which at least one task waited for memory, "full" the share
// in which every runnable task did. Sampled by polling: the coordinator wants a reading every few seconds
// anyway, and PSI triggers need write access to the file that unprivileged processes often lack.
#include "Utilities/MemoryPressureMonitor.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace doziv {

// Percent of the last 10 s. Warning: a task stalls often enough that dropping buffered frames is
// cheaper than pushing the system towards swap; critical: the machine as a whole is stalling.
struct PsiMemoryThresholds {
    double warningSome = 10.0;
    double warningFull = 5.0;
    double criticalSome = 40.0;
    double criticalFull = 20.0;
};

class PsiMemoryPressure : public MemoryPressureMonitor {
public:
    struct Sample {
        double someAvg10 = 0;  // percent
        double fullAvg10 = 0;  // percent; 0 on kernels that print no "full" line
    };

    using Thresholds = PsiMemoryThresholds;

    static constexpr const char* defaultPath = "/proc/pressure/memory";

    explicit PsiMemoryPressure(std::filesystem::path path = defaultPath, Thresholds thresholds = {},
                               TimerFactory timerFactory = nullptr);
    ~PsiMemoryPressure() override;

    // nullopt when the file is missing, unreadable (PSI disabled reads as EOPNOTSUPP) or malformed.
    std::optional<Level> currentLevel() override;

    // Parses the file's text; nullopt without a well-formed "some" line, or with a value that is not a
    // percentage. A malformed "full" line spoils the reading too; a missing one counts as 0.
    static std::optional<Sample> parse(std::string_view text);
    static Level level(const Sample& sample, const Thresholds& thresholds = {});

private:
    std::filesystem::path path_;
    Thresholds thresholds_;
};

}  // namespace doziv
