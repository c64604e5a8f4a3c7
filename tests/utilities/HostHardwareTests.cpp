#include "Utilities/HostHardware.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace doziv;

namespace {

TEST(HostHardware, ModelIsReadFromEachArchitecturesCpuInfo) {
    struct Case {
        const char* name;
        std::string cpuInfo;
        std::string model;
    };
    const std::vector<Case> cases = {
        {"x86",
         "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
         "model name\t: Intel(R) Xeon(R)  Gold   6230 CPU @ 2.10GHz\nflags\t\t: fpu\n\n"
         "processor\t: 1\nmodel name\t: second core ignored\n",
         "Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz"},
        {"model name beats a Hardware line before it",
         "Hardware\t: BCM2835\nmodel name\t: ARMv7 Processor rev 4 (v7l)\n", "ARMv7 Processor rev 4 (v7l)"},
        {"ARM board",
         "processor\t: 0\nBogoMIPS\t: 108.00\n\nHardware\t: BCM2835\nModel\t\t: Raspberry Pi 4\n", "BCM2835"},
        {"older ARM kernel", "Processor\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n",
         "ARMv7 Processor rev 4 (v7l)"},
        {"only a Model line", "processor\t: 0\nModel\t\t: Raspberry Pi 5 Model B Rev 1.0\n",
         "Raspberry Pi 5 Model B Rev 1.0"},
        {"MIPS", "system type\t\t: MT7621\ncpu model\t\t: MIPS 1004Kc V2.15\n", "MIPS 1004Kc V2.15"},
        {"empty value is skipped", "model name\t:   \nHardware\t: Generic DT\n", "Generic DT"},
        {"no trailing newline", "model name\t: AMD EPYC", "AMD EPYC"},
        {"nothing named", "processor\t: 0\nCPU implementer\t: 0x41\n", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HostHardware::cpuModelFromCpuInfo(c.cpuInfo), c.model) << c.name;
}

TEST(HostHardware, AnUnreadableCpuInfoStillNamesTheMachine) {
    EXPECT_FALSE(HostHardware::cpuModel("/nonexistent/cpuinfo").empty());
}

TEST(HostHardware, ThisMachineHasANamedProcessor) {
    const std::string& model = HostHardware::cpuModel();
    EXPECT_FALSE(model.empty());
    EXPECT_EQ(model.find("Apple"), std::string::npos);
    std::ifstream file("/proc/cpuinfo");
    std::stringstream text;
    text << file.rdbuf();
    if (auto named = HostHardware::cpuModelFromCpuInfo(text.str()); !named.empty()) {
        EXPECT_EQ(model, named);
    }
}

}  // namespace
