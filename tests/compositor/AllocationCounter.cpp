#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace doziv::compositorAllocations {
std::atomic<bool> counting{false};
std::atomic<size_t> count{0};
}  // namespace doziv::compositorAllocations

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (doziv::compositorAllocations::counting.load(std::memory_order_relaxed))
        doziv::compositorAllocations::count.fetch_add(1, std::memory_order_relaxed);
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
