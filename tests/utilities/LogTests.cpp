#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace doziv;

TEST(Log, LinesGoToTheInstalledSinkAndDefaultIsRestored) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    printLog("[Tag] plain");
    printLog("[Tag] {} of {}", 3, 4);
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Tag] plain");
    EXPECT_EQ(lines[1], "[Tag] 3 of 4");
}

TEST(Log, ASinkMayLogAndReplaceItselfWithoutDeadlock) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) {
        lines.emplace_back(line);
        if (line == "[Tag] first") {
            setLogSink([&](std::string_view next) { lines.emplace_back("second sink: " + std::string(next)); });
            printLog("[Tag] from inside");
        }
    });
    printLog("[Tag] first");
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "second sink: [Tag] from inside");
}
