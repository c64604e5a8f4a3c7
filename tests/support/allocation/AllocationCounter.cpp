#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace doziv::testAllocations {
std::atomic<bool> counting{false};
std::atomic<size_t> count{0};
}  // namespace doziv::testAllocations

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (doziv::testAllocations::counting.load(std::memory_order_relaxed))
        doziv::testAllocations::count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
