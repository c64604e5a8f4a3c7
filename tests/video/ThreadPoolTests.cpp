#include "Utilities/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace doziv {
namespace {

TEST(ThreadPool, RunsEveryTaskExactlyOnce) {
    for (int threads : {1, 2, 16}) {
        ThreadPool pool(threads);
        EXPECT_EQ(pool.threadCount(), threads);
        for (int count : {0, 1, 2, 15, 16, 17, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            pool.forEach(count, [&](int task) { runs[static_cast<size_t>(task)]++; });
            for (int task = 0; task < count; ++task)
                EXPECT_EQ(runs[static_cast<size_t>(task)].load(), 1)
                    << threads << " threads, task " << task << " of " << count;
        }
    }
}

TEST(ThreadPool, BandsCoverTheRangeInOrderWithoutGaps) {
    struct Case {
        int threads, count, minimumBand, bands;
    };
    const Case cases[] = {
        {16, 720, 16, 45}, {16, 2000, 16, 64}, {16, 100, 16, 6}, {16, 10, 16, 1},
        {4, 720, 16, 16},  {1, 720, 16, 1},    {16, 0, 16, 0},   {8, 7, 1, 7},
    };
    for (const auto& c : cases) {
        ThreadPool pool(c.threads);
        EXPECT_EQ(pool.bandCount(c.count, c.minimumBand), c.bands) << c.threads << " " << c.count;
        std::vector<std::atomic<int>> covered(static_cast<size_t>(c.count));
        std::atomic<int> bands{0};
        pool.forEachBand(c.count, c.minimumBand, [&](int begin, int end) {
            EXPECT_LT(begin, end);
            for (int i = begin; i < end; ++i) covered[static_cast<size_t>(i)]++;
            bands++;
        });
        EXPECT_EQ(bands.load(), c.bands);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(covered[static_cast<size_t>(i)].load(), 1) << i;
    }
    // Bands split as evenly as whole items allow.
    EXPECT_EQ(ThreadPool::bandRange(10, 3, 0), std::make_pair(0, 3));
    EXPECT_EQ(ThreadPool::bandRange(10, 3, 1), std::make_pair(3, 6));
    EXPECT_EQ(ThreadPool::bandRange(10, 3, 2), std::make_pair(6, 10));
}

// Jobs issued from inside a job, and from several threads at once, all finish.
TEST(ThreadPool, NestedAndConcurrentCallersFinish) {
    ThreadPool pool(4);
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 6; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                pool.forEach(8, [&](int) { pool.forEach(8, [&](int) { total++; }); });
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(total.load(), 6 * 50 * 8 * 8);
}

}  // namespace
}  // namespace doziv
