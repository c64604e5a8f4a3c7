#pragma once
#include <atomic>
#include <cstddef>

// Heap allocations on any thread while `counting` is set (the operator new doing it lives in
// AllocationCounter.cpp).
namespace doziv::testAllocations {
extern std::atomic<bool> counting;
extern std::atomic<size_t> count;
}  // namespace doziv::testAllocations
