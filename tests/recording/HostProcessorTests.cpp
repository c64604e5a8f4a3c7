#include "Coordinator/HostProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>

namespace doziv {
namespace {

TEST(HostProcessor, NamesTheModelFromCpuinfo) {
    struct Case {
        const char* name;
        std::string cpuinfo;
        std::string expected;
    };
    const Case cases[] = {
        {"x86",
         "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8650U CPU\n"
         "processor\t: 1\nmodel name\t: other\n",
         "Intel(R) Core(TM) i7-8650U CPU"},
        {"arm board", "processor\t: 0\nBogoMIPS\t: 108.00\n\nHardware\t: BCM2835\nModel\t: Pi\n", "BCM2835"},
        {"empty model falls through", "model name\t:   \nProcessor\t: ARMv7 rev 4\n", "ARMv7 rev 4"},
    };
    const auto path = std::filesystem::temp_directory_path() / ("cpuinfo-" + std::to_string(getpid()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::ofstream(path) << test.cpuinfo;
        EXPECT_EQ(HostProcessor::modelName(path), test.expected);
    }
    std::filesystem::remove(path);
}

TEST(HostProcessor, UnreadableCpuinfoStillNamesTheMachine) {
    EXPECT_FALSE(HostProcessor::modelName("/nonexistent/cpuinfo").empty());
    EXPECT_FALSE(HostProcessor::modelName().empty());
}

}  // namespace
}  // namespace doziv
