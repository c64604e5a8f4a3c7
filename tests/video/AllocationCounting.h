#pragma once
#include <atomic>
#include <cstddef>

// Heap allocations on any thread while `countingOnAllThreads` is set, and allocations larger than
// `failAbove` bytes failing with bad_alloc (the operator new doing both lives in VideoFrameTests.cpp).
namespace doziv::allocations {
extern std::atomic<bool> countingOnAllThreads;
extern std::atomic<size_t> countOnAllThreads;
extern std::atomic<size_t> failAbove;
}  // namespace doziv::allocations
