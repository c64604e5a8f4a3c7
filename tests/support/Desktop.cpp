#include "support/Desktop.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace doziv::test {

static std::vector<int16_t> samplesOf(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double rmsOfS16(const std::string& bytes) {
    auto samples = samplesOf(bytes);
    if (samples.empty()) return 0;
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return std::sqrt(sum / samples.size()) / 32768.0;
}

double crossingsPerSecond(const std::string& bytes, int rate) {
    auto samples = samplesOf(bytes);
    if (samples.size() < 2) return 0;
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    return crossings * double(rate) / samples.size();
}

}  // namespace doziv::test
