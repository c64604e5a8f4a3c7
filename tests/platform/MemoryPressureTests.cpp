#include "Utilities/FileSystem.h"
#include "Utilities/Linux/PsiMemoryPressure.h"
#include "Utilities/SerialQueue.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace doziv;
using Level = MemoryPressureMonitor::Level;
namespace stdfs = std::filesystem;

namespace {

struct PsiCase {
    const char* name;
    const char* text;
    std::optional<Level> level;  // nullopt: the reading fails
};

const PsiCase psiCases[] = {
    {"idle",
     "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
     Level::normal},
    {"justBelowWarning",
     "some avg10=9.99 avg60=20.00 avg300=30.00 total=5\nfull avg10=4.99 avg60=0 avg300=0 total=1\n",
     Level::normal},
    {"someAtWarning",
     "some avg10=10.00 avg60=1.00 avg300=0.10 total=99\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
     Level::warning},
    {"fullAtWarning",
     "some avg10=6.00 avg60=1.00 avg300=0.10 total=99\nfull avg10=5.00 avg60=0.00 avg300=0.00 total=0\n",
     Level::warning},
    {"someAtCritical",
     "some avg10=40.00 avg60=1.00 avg300=0.10 total=9\nfull avg10=3.00 avg60=0.00 avg300=0.00 total=0\n",
     Level::critical},
    {"fullAtCritical",
     "some avg10=25.00 avg60=1.00 avg300=0.10 total=9\nfull avg10=20.00 avg60=0.00 avg300=0.00 total=0\n",
     Level::critical},
    {"saturated",
     "some avg10=100.00 avg60=100.00 avg300=100.00 total=1\nfull avg10=100.00 avg60=9 avg300=9 total=1\n",
     Level::critical},
    // Kernels before "full" lines existed for every resource print only "some".
    {"noFullLine", "some avg10=12.50 avg60=0.00 avg300=0.00 total=7\n", Level::warning},
    {"noTrailingNewline", "some avg10=0.10 avg60=0.00 avg300=0.00 total=7", Level::normal},
    {"empty", "", std::nullopt},
    {"fullOnly", "full avg10=50.00 avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
    {"missingAvg10", "some avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
    {"notANumber", "some avg10=abc avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
    {"trailingJunk", "some avg10=1.5x avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
    {"negative", "some avg10=-1.00 avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
    {"aboveHundred", "some avg10=100.01 avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
    {"brokenFullSpoilsReading",
     "some avg10=1.00 avg60=0 avg300=0 total=0\nfull avg10=nan avg60=0 avg300=0 total=0\n", std::nullopt},
};

class PsiLevelTest : public ::testing::TestWithParam<PsiCase> {};

TEST_P(PsiLevelTest, ParsesAndMapsOntoTheCoordinatorLevels) {
    const auto& c = GetParam();
    auto sample = PsiMemoryPressure::parse(c.text);
    std::optional<Level> level;
    if (sample) level = PsiMemoryPressure::level(*sample);
    EXPECT_EQ(level, c.level);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PsiLevelTest, ::testing::ValuesIn(psiCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryPressureLevel, RawValuesAreTheOnesTheCoordinatorReads) {
    EXPECT_EQ(MemoryPressureMonitor::rawValue(Level::normal), 1);
    EXPECT_EQ(MemoryPressureMonitor::rawValue(Level::warning), 2);
    EXPECT_EQ(MemoryPressureMonitor::rawValue(Level::critical), 4);
    EXPECT_EQ(MemoryPressureMonitor::fromRawValue(4), Level::critical);
    EXPECT_EQ(MemoryPressureMonitor::fromRawValue(3), std::nullopt);
    EXPECT_EQ(MemoryPressureMonitor::description(Level::warning), "warning");
}

// A temporary PSI file and a timer the test ticks by hand.
class PsiFileTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{fs::privateTemporaryDirectory(), "psi-"};
    stdfs::path root = folder.path();
    stdfs::path path = root / "memory";

    void write(const char* text) { std::ofstream(path, std::ios::trunc) << text; }

    PsiMemoryPressure::TimerFactory manualTimer() {
        return [this](SerialQueue& queue, double interval, std::function<void()> tick) {
            intervals.push_back(interval);
            ticks.push_back([&queue, tick] { queue.sync(tick); });
            return std::make_shared<int>(0);
        };
    }

    std::vector<double> intervals;
    std::vector<std::function<void()>> ticks;
};

TEST_F(PsiFileTest, ReadsTheFileAndFailsWhenItIsMissing) {
    PsiMemoryPressure monitor(path);
    EXPECT_EQ(monitor.currentLevel(), std::nullopt);
    write(
        "some avg10=45.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
    EXPECT_EQ(monitor.currentLevel(), Level::critical);
}

TEST_F(PsiFileTest, ThresholdsAreAdjustable) {
    write("some avg10=3.00 avg60=0.00 avg300=0.00 total=0\n");
    PsiMemoryPressure::Thresholds strict;
    strict.warningSome = 2.0;
    EXPECT_EQ(PsiMemoryPressure(path, strict).currentLevel(), Level::warning);
    EXPECT_EQ(PsiMemoryPressure(path).currentLevel(), Level::normal);
}

TEST_F(PsiFileTest, SamplingHandsEveryReadingToTheHandlerOnItsQueueAndRestartsPerSession) {
    PsiMemoryPressure monitor(path, {}, manualTimer());
    std::vector<std::optional<Level>> readings;
    std::vector<std::string> queues;
    auto handler = [&](std::optional<Level> level) {
        readings.push_back(level);
        queues.push_back(SerialQueue::current() ? SerialQueue::current()->label() : "");
    };

    monitor.startMonitoring(5.0, handler);
    EXPECT_TRUE(monitor.isMonitoring());
    ticks.at(0)();  // no file yet: a failed reading still reaches the handler
    write("some avg10=15.00 avg60=0.00 avg300=0.00 total=0\n");
    ticks.at(0)();
    monitor.stopMonitoring();
    EXPECT_FALSE(monitor.isMonitoring());

    // The next session starts sampling again on the same monitor.
    monitor.startMonitoring(5.0, handler);
    ticks.at(1)();

    EXPECT_EQ(intervals, (std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(readings, (std::vector<std::optional<Level>>{std::nullopt, Level::warning, Level::warning}));
    for (auto& label : queues) EXPECT_EQ(label, "com.doziv.memory-pressure");
}

TEST(PsiSystem, TheRunningKernelsFileParses) {
    std::ifstream file(PsiMemoryPressure::defaultPath);
    std::string probe;
    if (!file || !std::getline(file, probe)) GTEST_SKIP() << "no pressure stall information on this kernel";
    EXPECT_TRUE(MemoryPressureMonitor::system()->currentLevel().has_value()) << probe;
}

}  // namespace
