#pragma once
// Helpers for tests that run inside scripts/with-desktop (a private Xvfb, PulseAudio and D-Bus).
#include "support/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace doziv::test {

inline bool hasDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}
inline bool hasPulse() {
    return std::getenv("PULSE_SERVER") != nullptr;
}

#define DOZIV_REQUIRE_DISPLAY()                                                                              \
    do {                                                                                                     \
        if (!::doziv::test::hasDisplay()) GTEST_SKIP() << "needs a display: run under scripts/with-desktop"; \
    } while (0)
#define DOZIV_REQUIRE_PULSE()                                                                               \
    do {                                                                                                    \
        if (!::doziv::test::hasPulse()) GTEST_SKIP() << "needs PulseAudio: run under scripts/with-desktop"; \
    } while (0)

// Root-mean-square of signed 16-bit little-endian samples, as a fraction of full scale.
double rmsOfS16(const std::string& bytes);
// Positive-going zero crossings per second of mono s16 samples at `rate`.
double crossingsPerSecond(const std::string& bytes, int rate);

}  // namespace doziv::test
