#pragma once
#include <cstdlib>

namespace doziv::bench {

// How long a recording benchmark records: DOZIV_BENCH_SECONDS when it holds a positive number, else a
// minute.
inline double benchSeconds() {
    if (const char* text = std::getenv("DOZIV_BENCH_SECONDS")) {
        const double value = std::strtod(text, nullptr);
        if (value > 0) return value;
    }
    return 60;
}

}  // namespace doziv::bench
