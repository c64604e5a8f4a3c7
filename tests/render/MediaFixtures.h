#pragma once
// Media made at test time with FFmpeg's lavfi sources.
#include "support/CommandOutput.h"
#include "support/TemporaryFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>

namespace doziv::test {

// Runs `ffmpeg -v error -y <arguments> <output>`; fails the test when it does not succeed.
inline std::filesystem::path makeMedia(const std::filesystem::path& output, const std::string& arguments) {
    int status = 0;
    runCommand(fmt::format("ffmpeg -nostdin -v error -y {} '{}' 2>&1", arguments, output.string()), &status);
    EXPECT_EQ(status, 0) << "ffmpeg " << arguments;
    return output;
}

// A clip of `seconds` of moving test pattern with a tone, H.264 + AAC.
inline std::filesystem::path makeClip(const std::filesystem::path& output, double seconds, int fps = 30,
                                      const std::string& size = "320x240") {
    return makeMedia(output, fmt::format("-f lavfi -i testsrc2=size={}:rate={}:d={} -f lavfi -i "
                                         "sine=f=440:sample_rate=48000:d={} -c:v libx264 -preset ultrafast "
                                         "-pix_fmt yuv420p -g {} -c:a aac -b:a 96k -shortest",
                                         size, fps, seconds, seconds, fps));
}

// While it lives, files of this process cannot grow past `bytes`: writes fail with EFBIG, the way a
// full disk or a spent quota refuses them.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*handler_)(int) = nullptr;
};

inline std::string probe(const std::filesystem::path& file, const std::string& arguments) {
    return runCommand(fmt::format("ffprobe -v error {} '{}'", arguments, file.string()));
}

}  // namespace doziv::test
