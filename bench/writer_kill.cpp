// Twenty kill -9 at random moments of a screen recording's master writer (1080p30 + AAC, fragmented
// MP4 with 1 s fragments): for each, whether the file plays and how much of what the writer had
// accepted is missing from it. `bench-writer_kill [TRIALS] [MAX_SECONDS]`; run it under
// scripts/with-desktop or anywhere ffprobe is installed.
#include "../tests/video/WriterKillTrial.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    using namespace doziv::testing;
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const double latest = argc > 2 ? std::max(1.5, std::atof(argv[2])) : 12.0;
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("doziv-kill-{}", ::getpid());
    std::filesystem::create_directories(folder);

    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> moment(1.0, latest);
    std::vector<double> videoMissing, audioMissing;
    int playable = 0;
    fmt::print(
        "trial  killed(s)  video in file/accepted (s)  missing  audio in file/accepted (s)  missing  "
        "plays\n");
    for (int trial = 1; trial <= trials; ++trial) {
        const auto path = folder / fmt::format("trial-{}.mp4", trial);
        const auto result = killtrial::run(path, moment(random));
        if (!result.problem.empty()) {
            fmt::print("{:5}  {}\n", trial, result.problem);
            continue;
        }
        fmt::print("{:5}  {:9.2f}  {:12.2f} / {:<12.2f} {:7.2f}  {:12.2f} / {:<12.2f} {:7.2f}  {}\n", trial,
                   result.killedAfter, result.videoInFile, result.videoAccepted, result.videoMissing(),
                   result.audioInFile, result.audioAccepted, result.audioMissing(),
                   result.playable ? "yes" : "NO");
        playable += result.playable ? 1 : 0;
        videoMissing.push_back(result.videoMissing());
        audioMissing.push_back(result.audioMissing());
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
    auto summary = [](std::vector<double> values) {
        if (values.empty()) return std::string("none");
        std::sort(values.begin(), values.end());
        return fmt::format("min {:.2f} s, median {:.2f} s, max {:.2f} s", values.front(),
                           values[values.size() / 2], values.back());
    };
    fmt::print("playable: {} of {}\nvideo missing: {}\naudio missing: {}\n", playable, trials,
               summary(videoMissing), summary(audioMissing));
    const bool good =
        playable == trials &&
        std::all_of(videoMissing.begin(), videoMissing.end(), [](double v) { return v <= 1.2; }) &&
        std::all_of(audioMissing.begin(), audioMissing.end(), [](double v) { return v <= 1.2; });
    return good ? 0 : 1;
}
