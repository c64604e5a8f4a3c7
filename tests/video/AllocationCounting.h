#pragma once
#include <atomic>
#include <cstddef>

// Heap allocations on any thread while `countingOnAllThreads` is set (the operator new that counts
// them lives in VideoFrameTests.cpp).
namespace doziv::allocations {
extern std::atomic<bool> countingOnAllThreads;
extern std::atomic<size_t> countOnAllThreads;
}  // namespace doziv::allocations
