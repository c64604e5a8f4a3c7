#include "Utilities/BenchmarkReport.h"
#include "Utilities/FileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace doziv {
namespace {

using Report = BenchmarkReport::Report;

Report reportOf(std::vector<std::pair<double, double>> cpuAndMemory, double duration = 60) {
    Report r;
    r.testName = "probe";
    r.testDate =
        std::chrono::system_clock::time_point(std::chrono::seconds(1'740'821'400));  // 2025-03-01 09:30
    r.durationSeconds = duration;
    r.recordingConfig = {1920, 1080, 30, true, false, false};
    double t = 0;
    for (auto [cpu, memory] : cpuAndMemory) r.samples.push_back({t++, cpu, memory, 0});
    r.summary = Report::Summary::of(r.samples);
    return r;
}

TEST(BenchmarkReport, SummaryAndMemoryVerdicts) {
    struct Case {
        std::vector<std::pair<double, double>> samples;
        double cpuAvg, memoryMax, growth;
        std::string verdict;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, "Memory Stable"},
        {{{20, 300}}, 20, 300, 0, "Memory Stable"},               // one sample: min = max = mean
        {{{10, 400}, {30, 350}}, 20, 400, -50, "Memory Stable"},  // memory that falls
        {{{10, 100}, {10, 149.9}}, 10, 149.9, 49.9, "Memory Stable"},
        {{{10, 100}, {10, 150}}, 10, 150, 50, "Memory Warning:** Memory grew by 50.0 MB."},
        {{{10, 100}, {50, 120}, {30, 200}},
         30,
         200,
         100,
         "Memory Leak:** Significant memory growth detected (100.0 MB)."},
    };
    for (const auto& c : cases) {
        const Report r = reportOf(c.samples, 90);
        EXPECT_DOUBLE_EQ(r.summary.cpuAvgPercent, c.cpuAvg);
        EXPECT_DOUBLE_EQ(r.summary.memoryMaxMB, c.memoryMax);
        EXPECT_NEAR(r.summary.memoryGrowthMB, c.growth, 1e-9);
        EXPECT_EQ(r.summary.sampleCount, int64_t(c.samples.size()));
        const std::string text = BenchmarkReport::markdown(r);
        EXPECT_NE(text.find(c.verdict), std::string::npos) << text;
        EXPECT_NE(text.find("**Duration:** 1.5 minutes"), std::string::npos);
        EXPECT_NE(text.find("**Date:** 2025-03-01T09:30:00Z"), std::string::npos);
        EXPECT_NE(text.find("| Resolution | 1920x1080 |\n| Frame Rate | 30 fps |\n| System Audio | Yes |"),
                  std::string::npos);
    }
}

TEST(BenchmarkReport, ComparisonWithFFmpegNamesWhatImproved) {
    struct Case {
        double ourCpu, ourMemory, theirCpu, theirMemory;
        std::string recommendation;
    };
    const Case cases[] = {
        {20, 300, 35, 450,
         "DozivRuvozodu shows improvement in both CPU (15.0% lower) and memory (150.0 MB less peak usage)."},
        {20, 300, 35, 300, "DozivRuvozodu uses 15.0% less CPU on average."},
        {35, 300, 35, 310, "DozivRuvozodu uses 10.0 MB less memory at peak."},  // equal CPU is no improvement
        {40, 500, 35, 450, "FFmpeg shows better resource usage. Further optimization may be needed."},
    };
    for (const auto& c : cases) {
        auto comparison = BenchmarkReport::compareWithFFmpeg(reportOf({{c.ourCpu, c.ourMemory}}),
                                                             reportOf({{c.theirCpu, c.theirMemory}}));
        EXPECT_EQ(comparison.recommendation, c.recommendation);
        EXPECT_DOUBLE_EQ(comparison.cpuImprovement, c.theirCpu - c.ourCpu);
        EXPECT_EQ(comparison.dozivRuvozoduReport.summary.cpuAvgPercent, c.ourCpu);
    }
}

TEST(BenchmarkReport, SamplesThisProcessAndWritesItsFiles) {
    auto sampler = BenchmarkReport::make(0.02);
    auto before = sampler->generateReport("never started", 1, 2, 2, 1, false, false, false);
    EXPECT_TRUE(before.samples.empty());
    EXPECT_EQ(before.summary.cpuMaxPercent, 0);
    sampler->startSampling();
    // Busy for a while so that the CPU figures have something to see.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    volatile double sink = 0;
    while (std::chrono::steady_clock::now() < until) sink = sink + 1;
    sampler->stopSampling();
    auto samples = sampler->samples();
    ASSERT_GE(samples.size(), 2u);
    EXPECT_LT(samples.front().timestampSeconds, 0.05);  // the first sample at once
    EXPECT_GT(samples.front().memoryUsageMB, 1.0);
    for (const auto& s : samples) EXPECT_EQ(s.diskWriteRateMBps, 0);
    auto report = sampler->generateReport("Doziv 1080p30", 0.2, 1920, 1080, 30, false, true, false);
    EXPECT_GT(report.summary.cpuMaxPercent, 0.0);

    auto folder = std::filesystem::temp_directory_path() / ("doziv-benchmark-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    BenchmarkReport::exportReportAsJSON(report, folder / "report.json");
    BenchmarkReport::exportReportAsMarkdown(report, folder / "report.md");
    const std::string text = fs::readFile(folder / "report.json");
    EXPECT_LT(text.find("\"durationSeconds\""), text.find("\"recordingConfig\""));  // sorted keys
    auto back = Report::fromJson(json::parse(text));
    EXPECT_EQ(back.testName, "Doziv 1080p30");
    EXPECT_EQ(back.samples.size(), report.samples.size());
    EXPECT_EQ(back.summary.sampleCount, report.summary.sampleCount);
    EXPECT_EQ(fs::readFile(folder / "report.md"), BenchmarkReport::markdown(report));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace doziv
