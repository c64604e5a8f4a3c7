#include "support/GoldenImage.h"

#include "Raster/ImageDecoder.h"
#include "Raster/ImageEncoder.h"
#include "Video/VideoFrame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace doziv::test {

GoldenResult compareWithGolden(const PixelView& actual, const std::string& name) {
    const std::filesystem::path golden =
        std::filesystem::path(DOZIV_FIXTURES_DIR) / "golden" / (name + ".png");
    const char* update = std::getenv("DOZIV_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        ImageEncoder::writePng(actual, golden.string());
        return {true, "golden written"};
    }
    auto keepActual = [&] {
        const std::string path = name + ".actual.png";
        ImageEncoder::writePng(actual, path);
        return std::filesystem::absolute(path).string();
    };
    std::shared_ptr<VideoFrame> expected;
    try {
        expected = ImageDecoder::decodeFile(golden.string());
    } catch (const std::exception& error) {
        return {false, fmt::format("golden {} unreadable ({}); drawn picture at {}", golden.string(),
                                   error.what(), keepActual())};
    }
    if (expected->width() != actual.width() || expected->height() != actual.height())
        return {false,
                fmt::format("size {}x{} differs from the golden's {}x{}; drawn picture at {}", actual.width(),
                            actual.height(), expected->width(), expected->height(), keepActual())};
    // Compare straight colour: the golden went through PNG, which stores unpremultiplied pixels.
    const std::string actualPng = ImageEncoder::png(actual);
    auto roundTrip =
        ImageDecoder::decode(reinterpret_cast<const uint8_t*>(actualPng.data()), actualPng.size());
    const PixelView a = PixelView::of(*roundTrip), e = PixelView::of(*expected);
    int largest = 0;
    long beyondTwo = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            int pixelLargest = 0;
            for (int c = 0; c < 4; ++c)
                pixelLargest = std::max(pixelLargest, std::abs(a.pixel(x, y)[c] - e.pixel(x, y)[c]));
            largest = std::max(largest, pixelLargest);
            if (pixelLargest > 2) ++beyondTwo;
        }
    const long total = static_cast<long>(a.width()) * a.height();
    if (largest <= 2 || (largest <= 8 && beyondTwo * 200 <= total)) return {true, ""};
    return {false, fmt::format("largest channel difference {}, {} of {} pixels beyond 2; drawn picture at {}",
                               largest, beyondTwo, total, keepActual())};
}

}  // namespace doziv::test
