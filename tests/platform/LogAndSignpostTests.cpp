#include "Utilities/DozivRuvozoduLog.h"
#include "Utilities/DozivSignposts.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace doziv;

namespace {

// Captures both routes: the engine sink (when set) and the process sink underneath it.
class EngineLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](std::string_view line) { processLines.emplace_back(line); });
    }
    void TearDown() override {
        DozivRuvozoduLog::setSink(nullptr);
        DozivSignposts::setClock(nullptr);
        DozivSignposts::setEnabled(true);
        setLogSink(nullptr);
    }
    void captureEngineLog() {
        DozivRuvozoduLog::setSink([this](const std::string& message) { engineLines.push_back(message); });
    }

    std::vector<std::string> processLines;
    std::vector<std::string> engineLines;
};

TEST_F(EngineLogTest, WithoutSinkMessagesTakeTheOrdinaryRouteAndClearingRestoresIt) {
    DozivRuvozoduLog::log("before");
    captureEngineLog();
    DozivRuvozoduLog::log("during");
    DozivRuvozoduLog::setSink(nullptr);
    DozivRuvozoduLog::log("after");

    EXPECT_EQ(processLines, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(engineLines, (std::vector<std::string>{"during"}));
}

TEST_F(EngineLogTest, SinkMayLogAndReplaceItselfWithoutDeadlock) {
    DozivRuvozoduLog::setSink([this](const std::string& message) {
        engineLines.push_back(message);
        DozivRuvozoduLog::setSink(nullptr);  // replaced while running: this call still completes
        DozivRuvozoduLog::log("nested " + message);
    });
    DozivRuvozoduLog::log("first");
    EXPECT_EQ(engineLines, (std::vector<std::string>{"first"}));
    EXPECT_EQ(processLines, (std::vector<std::string>{"nested first"}));
}

TEST_F(EngineLogTest, IntervalPrintsBeginAndEndWithElapsedMilliseconds) {
    captureEngineLog();
    auto clock = std::make_shared<ManualClock>();
    DozivSignposts::setClock(clock);

    int result = DozivSignposts::interval("ZoomExport", [&] {
        clock->advance(std::chrono::microseconds(12'500));
        return 42;
    });

    EXPECT_EQ(result, 42);
    ASSERT_EQ(engineLines.size(), 2u);
    auto begin = engineLines[0], end = engineLines[1];
    EXPECT_EQ(begin.rfind("[com.doziv.ruvozodu:ZoomPipeline] begin ZoomExport #", 0), 0u) << begin;
    EXPECT_EQ(end.rfind("[com.doziv.ruvozodu:ZoomPipeline] end ZoomExport #", 0), 0u) << end;
    // The same id pairs both lines.
    std::string id = begin.substr(begin.find('#'));
    EXPECT_EQ(end, "[com.doziv.ruvozodu:ZoomPipeline] end ZoomExport " + id + " (12.500 ms)");
}

TEST_F(EngineLogTest, ThrowingBodyStillEndsTheIntervalAndTheErrorPassesUnchanged) {
    captureEngineLog();
    struct BodyError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    EXPECT_THROW(DozivSignposts::interval("PreviewHotSwap", []() -> int { throw BodyError("boom"); }),
                 BodyError);
    ASSERT_EQ(engineLines.size(), 2u);
    EXPECT_NE(engineLines[1].find("end PreviewHotSwap #"), std::string::npos);
}

TEST_F(EngineLogTest, IntervalCarriedIntoACompletionEndsOnceWhenItRuns) {
    captureEngineLog();
    auto clock = std::make_shared<ManualClock>();
    DozivSignposts::setClock(clock);

    std::function<void()> completion;
    {
        auto interval = DozivSignposts::beginInterval("ZoomExport");
        completion = [scope = std::make_shared<DozivSignposts::Interval>(std::move(interval))] {
            scope->end();
        };
    }
    EXPECT_EQ(engineLines.size(), 1u);  // the moved-from interval printed nothing
    clock->advance(std::chrono::milliseconds(3));
    completion();
    completion = nullptr;  // the interval's destructor must not end it a second time
    ASSERT_EQ(engineLines.size(), 2u);
    EXPECT_NE(engineLines[1].find("(3.000 ms)"), std::string::npos) << engineLines[1];
}

TEST_F(EngineLogTest, DisabledSignpostsPrintNothingButStillRunTheBody) {
    captureEngineLog();
    DozivSignposts::setEnabled(false);
    bool ran = false;
    DozivSignposts::interval("PreviewFramingHotSwap", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(engineLines.empty());
}

}  // namespace
