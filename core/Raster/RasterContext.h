#pragma once

namespace doziv {

class ThreadPool;

enum class KernelChoice { best, scalar };

// What every drawing operation runs on: the pool its row bands go to and whether the vector kernels
// may be used. The scalar kernels are the reference: both give the same bytes, with any thread count.
class RasterContext {
public:
    explicit RasterContext(ThreadPool& pool, KernelChoice choice = KernelChoice::best);
    // The shared pool with the best kernels.
    static RasterContext& shared();

    ThreadPool& pool() const { return *pool_; }
    bool vector() const { return vector_; }
    // Whether this machine has the vector kernels at all.
    static bool vectorAvailable();

private:
    ThreadPool* pool_;
    bool vector_;
};

}  // namespace doziv
