#pragma once
// A recording's master writer killed with SIGKILL: a child process writes synthetic screen frames and
// audio in real time through AssetWriter, set up as a screen recording sets it up (fragmented MP4,
// 1 s fragments, the screen encoder settings, 48 kHz stereo AAC), and is killed at a chosen moment.
// The file left behind is then read with ffprobe: what plays, and how much of what the writer had
// accepted is missing from it.
//
// Used by the kill-trial tests and by bench-writer_kill (20 random kills). The child is forked from a
// process with a single thread, so it may start its own.
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/MediaTime.h"
#include "Video/AssetWriter.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoEncoderSettings.h"
#include "Video/VideoFrame.h"

#include "../support/CommandOutput.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace doziv::testing::killtrial {

struct Settings {
    int width = 1920;
    int height = 1080;
    int frameRate = 30;
    bool audio = true;
    // False: the audio track exists but receives nothing, as when its source stops delivering.
    bool audioFlows = true;
};

struct Result {
    double killedAfter = 0;    // seconds from the session start to the kill
    double videoAccepted = 0;  // seconds of video the writer had accepted when killed
    double audioAccepted = 0;
    double videoInFile = 0;  // seconds of video the file holds (end of its last packet)
    double audioInFile = 0;
    int64_t decodedFrames = 0;
    bool playable = false;  // a decodable H.264 track with at least one frame
    std::string problem;    // why the trial itself could not run

    double videoMissing() const { return videoAccepted - videoInFile; }
    double audioMissing() const { return audioAccepted - audioInFile; }
};

namespace detail {

// Written by the child, read by the parent after the kill: shared anonymous memory survives neither
// process's buffering, so it holds exactly what the writer had taken.
struct Progress {
    std::atomic<int64_t> startedNanoseconds{0};  // steady clock at the session start; 0 before
    std::atomic<int64_t> videoEndMicroseconds{0};
    std::atomic<int64_t> audioEndMicroseconds{0};
    std::atomic<int> failed{0};
};

inline int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A screen-like picture that changes every frame: a moving gradient with a sliding block, in
// limited-range NV12 as the capture delivers it after conversion.
inline std::vector<std::shared_ptr<VideoFrame>> makePictures(int width, int height, int count) {
    std::vector<std::shared_ptr<VideoFrame>> pictures;
    for (int i = 0; i < count; ++i) {
        auto frame = VideoFrame::make(PixelFormat::NV12, width, height);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame->data(0) + static_cast<size_t>(y) * frame->stride(0);
            for (int x = 0; x < width; ++x) {
                const bool block = std::abs(x - (i * 37) % width) < 120 && std::abs(y - height / 2) < 90;
                row[x] = block ? 220 : static_cast<uint8_t>(16 + ((x + y + 6 * i) % 200));
            }
        }
        for (int y = 0; y < height / 2; ++y) {
            uint8_t* row = frame->data(1) + static_cast<size_t>(y) * frame->stride(1);
            for (int x = 0; x < width; x += 2) {
                row[x] = static_cast<uint8_t>(96 + (x / 16 + i) % 64);
                row[x + 1] = static_cast<uint8_t>(160 - (y / 8) % 64);
            }
        }
        pictures.push_back(std::move(frame));
    }
    return pictures;
}

[[noreturn]] inline void runChild(const std::filesystem::path& path, const Settings& settings,
                                  Progress& progress) {
    setMinimumLogLevel(LogLevel::error);
    const int fps = settings.frameRate;
    const auto pictures = makePictures(settings.width, settings.height, fps);
    AssetWriter writer(path);
    writer.setMovieFragmentInterval(MediaTime(600, 600));
    VideoEncoderSettings encoder(settings.width, settings.height, fps,
                                 VideoEncoderSettings::ContentType::screenContent,
                                 VideoEncoderSettings::Quality::high);
    auto video = writer.makeVideoInput(encoder.h264Settings());
    video->expectsMediaDataInRealTime = true;
    writer.add(video);
    std::shared_ptr<AssetWriterInput> audio;
    if (settings.audio) {
        audio = writer.makeAudioInput(AudioOutputSettings{48000, 2, 128000});
        audio->expectsMediaDataInRealTime = true;
        writer.add(audio);
    }
    if (!writer.startWriting()) {
        progress.failed = 1;
        ::_exit(1);
    }
    writer.startSession(MediaTime::zero());
    auto pool = FramePool::make(PixelFormat::NV12, settings.width, settings.height, 16);
    const int64_t start = steadyNanoseconds();
    progress.startedNanoseconds = start;

    constexpr int audioFrames = 1024;
    const AudioFormat format{48000, 2};
    int64_t frameIndex = 0, audioIndex = 0;
    while (true) {
        const int64_t videoDue = start + frameIndex * 1'000'000'000 / fps;
        const int64_t audioDue = start + audioIndex * audioFrames * 1'000'000'000 / 48000;
        const int64_t due = audio && settings.audioFlows ? std::min(videoDue, audioDue) : videoDue;
        if (const int64_t wait = due - steadyNanoseconds(); wait > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        if (due == videoDue) {
            // A real-time source drops a frame the writer cannot take now, as the capture does.
            if (video->isReadyForMoreMediaData()) {
                auto frame = pool->acquire();
                const auto& picture = *pictures[static_cast<size_t>(frameIndex % fps)];
                for (int plane = 0; plane < 2; ++plane)
                    std::memcpy(frame->data(plane), picture.data(plane),
                                static_cast<size_t>(picture.stride(plane)) * picture.planeHeight(plane));
                frame->pts = MediaTime(frameIndex, fps);
                frame->duration = MediaTime(1, fps);
                if (video->append(std::move(frame)))
                    progress.videoEndMicroseconds = (frameIndex + 1) * 1'000'000 / fps;
            }
            ++frameIndex;
        } else {
            AudioBuffer buffer;
            buffer.format = format;
            buffer.samples.resize(static_cast<size_t>(audioFrames) * 2);
            for (int i = 0; i < audioFrames; ++i) {
                const double t = static_cast<double>(audioIndex * audioFrames + i) / 48000;
                const float v = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440 * t));
                buffer.samples[static_cast<size_t>(2 * i)] = v;
                buffer.samples[static_cast<size_t>(2 * i + 1)] = v;
            }
            buffer.pts = MediaTime(audioIndex * audioFrames, 48000);
            if (audio->isReadyForMoreMediaData() && audio->append(buffer))
                progress.audioEndMicroseconds = (audioIndex + 1) * audioFrames * 1'000'000 / 48000;
            ++audioIndex;
        }
    }
}

// The end of the last packet of each kind of stream, and the number of video frames that decode.
inline void readFile(const std::filesystem::path& path, Result& result) {
    const std::string quoted = "'" + path.string() + "'";
    const std::string streams =
        test::runCommand("ffprobe -v quiet -count_frames -show_streams -of json " + quoted);
    std::map<int, std::string> kinds;
    try {
        const Json probed = Json::parse(streams);
        for (const auto& stream : probed.at("streams")) {
            const std::string kind = stream.value("codec_type", "");
            kinds[stream.value("index", -1)] = kind;
            if (kind == "video" && stream.value("codec_name", "") == "h264") {
                result.decodedFrames = std::stoll(stream.value("nb_read_frames", "0"));
                result.playable = result.decodedFrames > 0;
            }
        }
    } catch (const std::exception&) {
        return;  // nothing readable: not playable, nothing in the file
    }
    std::istringstream packets(test::runCommand(
        "ffprobe -v quiet -show_entries packet=stream_index,pts_time,duration_time -of csv=p=0 " + quoted));
    std::string line;
    while (std::getline(packets, line)) {
        int index = -1;
        double pts = 0, duration = 0;
        if (std::sscanf(line.c_str(), "%d,%lf,%lf", &index, &pts, &duration) < 2) continue;
        double& end = kinds[index] == "video" ? result.videoInFile : result.audioInFile;
        end = std::max(end, pts + duration);
    }
}

}  // namespace detail

// Writes `path` in a child process and kills it `killAfter` seconds after its session started.
inline Result run(const std::filesystem::path& path, double killAfter, const Settings& settings = {}) {
    Result result;
    void* memory =
        ::mmap(nullptr, sizeof(detail::Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        result.problem = "no shared memory";
        return result;
    }
    auto* progress = new (memory) detail::Progress();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) detail::runChild(path, settings, *progress);
    if (child < 0) {
        result.problem = "fork failed";
        ::munmap(memory, sizeof(detail::Progress));
        return result;
    }
    // Opening the encoders takes a moment; the clock runs from the session start.
    const int64_t giveUp = detail::steadyNanoseconds() + 30'000'000'000;
    while (progress->startedNanoseconds == 0 && !progress->failed && detail::steadyNanoseconds() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t started = progress->startedNanoseconds;
    if (started != 0) {
        const int64_t killAt = started + static_cast<int64_t>(killAfter * 1e9);
        if (const int64_t wait = killAt - detail::steadyNanoseconds(); wait > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
    ::kill(child, SIGKILL);
    const int64_t killed = detail::steadyNanoseconds();
    int status = 0;
    ::waitpid(child, &status, 0);
    if (started == 0) {
        result.problem = progress->failed ? "the writer did not start" : "the child never started";
    } else {
        result.killedAfter = static_cast<double>(killed - started) / 1e9;
        result.videoAccepted = static_cast<double>(progress->videoEndMicroseconds.load()) / 1e6;
        result.audioAccepted = static_cast<double>(progress->audioEndMicroseconds.load()) / 1e6;
        detail::readFile(path, result);
    }
    ::munmap(memory, sizeof(detail::Progress));
    return result;
}

}  // namespace doziv::testing::killtrial
