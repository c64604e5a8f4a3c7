#pragma once
#include <cstddef>
#include <functional>

namespace doziv {

// Mixes one more hash into `seed` (the Boost hash_combine formula, 64-bit constant).
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Mixes the std::hash of `value` into `seed`.
template <typename T>
void hashCombineValue(std::size_t& seed, const T& value) {
    hashCombine(seed, std::hash<T>{}(value));
}

}  // namespace doziv
