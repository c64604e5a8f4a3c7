#pragma once
#include "Raster/PixelView.h"

#include <string>

namespace doziv::test {

// Compares a drawn picture with a committed golden PNG under tests/fixtures/golden/. The tolerance
// allows what fonts and rounding may move: every channel within 2, or within 8 on at most 0.5 % of the
// pixels. With DOZIV_UPDATE_GOLDENS=1 in the environment the golden is (re)written instead. On a
// mismatch the drawn picture is written beside the test's working folder as <name>.actual.png.
struct GoldenResult {
    bool matches = false;
    std::string message;
};

GoldenResult compareWithGolden(const PixelView& actual, const std::string& name);

}  // namespace doziv::test
