#pragma once
// Every fuzz target defines this one entry. Under libFuzzer it is called with generated inputs; in the
// ordinary test build the corpus driver calls it with each file of the target's corpus, so that every
// seed and every crash once found stays a regression test.
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace doziv::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace doziv::fuzz
