#include "Raster/RasterContext.h"

#include "Utilities/ThreadPool.h"

namespace doziv {

RasterContext::RasterContext(ThreadPool& pool, KernelChoice choice)
    : pool_(&pool), vector_(choice == KernelChoice::best && vectorAvailable()) {}

RasterContext& RasterContext::shared() {
    static RasterContext context(ThreadPool::shared());
    return context;
}

bool RasterContext::vectorAvailable() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace doziv
