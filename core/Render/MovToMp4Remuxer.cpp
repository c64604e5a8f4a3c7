#include "Render/MovToMp4Remuxer.h"

#include "Render/CancellationError.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/Storage/RecordingOutputGuard.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Utilities/Storage/StoragePaths.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace doziv {

RemuxError RemuxError::remuxFailed(const std::string& underlying, bool diskFull) {
    return {RemuxErrorCode::remuxFailed, "Remux failed: " + underlying, diskFull};
}
RemuxError RemuxError::invalidInputFile() {
    return {RemuxErrorCode::invalidInputFile, "The input file does not exist"};
}
RemuxError RemuxError::exportSessionCreationFailed(const std::string& underlying) {
    return {RemuxErrorCode::exportSessionCreationFailed, "Failed to create export session: " + underlying};
}
RemuxError RemuxError::outputFileInvalid() {
    return {RemuxErrorCode::outputFileInvalid, "Output file does not exist after remux"};
}
RemuxError RemuxError::cancelled() {
    return {RemuxErrorCode::cancelled, "The remux was cancelled"};
}

namespace {

constexpr std::string_view category = "MovToMp4Remuxer";
using Path = std::filesystem::path;
namespace storage = RecordingProjectStorage;

struct Request {
    uint64_t id = 0;
    std::string source;  // the registry key
    std::atomic<bool> cancelled = false;
};

// Every request in flight, and per source its requests in the order they came. A request runs once
// every request for its source registered before it has ended, whether it succeeded, failed or was
// cancelled. One lock, held only for the map operations and the waits on `changed`.
struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, std::deque<std::shared_ptr<Request>>> bySource;
    std::map<uint64_t, std::shared_ptr<Request>> all;
    uint64_t nextID = 1;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

// The file's identity: its device and inode, so two names of one file share a chain; the resolved
// path for a file that does not exist.
std::string sourceKey(const Path& url) {
    struct stat info {};
    if (::stat(url.c_str(), &info) == 0) return fmt::format("inode:{}:{}", info.st_dev, info.st_ino);
    return "path:" + storagepaths::resolvingSymlinks(std::filesystem::absolute(url)).string();
}

uint64_t fileSize(const Path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

void checkSourceProject(const Path& movURL, const std::optional<storage::Reference>& expected) {
    if (!expected && storage::projectContaining(movURL))
        throw storage::StorageError(StorageErrorCode::identityChanged);
    storage::validateAccess(movURL, expected);
}

class Remux {
public:
    Remux(const Path& movURL, const RecordingOutputGuard& guard, std::optional<storage::Reference> expected,
          MovToMp4Remuxer::ProgressCallback progress, CancellationToken token, const Request& request)
        : movURL_(movURL),
          guard_(guard),
          expected_(std::move(expected)),
          progress_(std::move(progress)),
          token_(std::move(token)),
          request_(request) {}

    Path run() {
        logInfo(category, "Starting MOV→MP4 remux: {}", movURL_.filename().string());
        if (!std::filesystem::exists(movURL_)) {
            logError(category, "Input file does not exist: {}", movURL_.string());
            throw RemuxError::invalidInputFile();
        }
        if (token_ && token_()) throw RemuxError::cancelled();
        guard_.validate();
        if (media::sameFile(guard_.destination(), movURL_))
            throw storage::StorageError(StorageErrorCode::occupied);
        checkSourceProject(movURL_, expected_);
        temporary_ = media::temporaryName(guard_.parent(), ".doziv-remux-", ".mp4");
        storage::validateNewOutput(temporary_);
        try {
            copyPackets();
            if (request_.cancelled) throw CancellationError();
            if (!std::filesystem::exists(temporary_)) {
                logError(category, "Output file does not exist after remux");
                throw RemuxError::outputFileInvalid();
            }
            const uint64_t inputSize = fileSize(movURL_), outputSize = fileSize(temporary_);
            if (outputSize < (inputSize >> 1))
                logWarning(category, "Output file suspiciously small, but continuing");
            logInfo(category, "Remux complete: {}", guard_.destination().filename().string());
            logInfo(category, "Size: {} bytes → {} bytes", inputSize, outputSize);
            checkSourceProject(movURL_, expected_);
            guard_.promote(temporary_);
        } catch (...) {
            guard_.removeTemporaryFile(temporary_);
            throw;
        }
        guard_.removeTemporaryFile(temporary_);
        return guard_.destination();
    }

private:
    bool stopRequested() const { return request_.cancelled || (token_ && token_()); }

    void copyPackets() {
        media::InputContext input;
        try {
            input = media::openInput(movURL_);
        } catch (const MediaFileError& error) {
            logError(category, "Failed to create export session");
            throw RemuxError::exportSessionCreationFailed(error.description());
        }
        AVFormatContext* rawOutput = nullptr;
        if (avformat_alloc_output_context2(&rawOutput, nullptr, "mp4", temporary_.c_str()) < 0 ||
            !rawOutput) {
            logError(category, "Failed to create export session");
            throw RemuxError::exportSessionCreationFailed("the MP4 writer is unavailable");
        }
        media::OutputContext output(rawOutput);
        std::vector<AVStream*> mapping(input->nb_streams, nullptr);
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* in = input->streams[i];
            const auto type = in->codecpar->codec_type;
            if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
            if (in->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
            AVStream* out = avformat_new_stream(output.get(), nullptr);
            if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
                throw RemuxError::exportSessionCreationFailed("cannot add a track");
            out->codecpar->codec_tag = 0;
            out->time_base = in->time_base;
            out->disposition = in->disposition;
            av_dict_copy(&out->metadata, in->metadata, 0);
            // The rotation of a portrait recording travels as the track's display matrix.
            size_t matrixSize = 0;
            if (const uint8_t* matrix = av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize)) {
                if (uint8_t* copy = av_stream_new_side_data(out, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
                    std::memcpy(copy, matrix, matrixSize);
            }
            mapping[i] = out;
        }
        logInfo(category, "Using Passthrough preset (container-only, minimal memory)");
        logInfo(category, "Starting remux (streaming mode)...");
        auto fail = [](int rc) -> RemuxError {
            const auto error = media::fileError("cannot write the MP4", rc);
            logError(category, "Remux failed: {}", error.description());
            return RemuxError::remuxFailed(error.description(), error.isDiskFull());
        };
        if (int rc = avio_open(&output->pb, temporary_.c_str(), AVIO_FLAG_WRITE); rc < 0) throw fail(rc);
        if (int rc = avformat_write_header(output.get(), nullptr); rc < 0) throw fail(rc);

        const double duration = input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
        double reported = 0;
        media::Packet packet(av_packet_alloc());
        while (true) {
            const int rc = av_read_frame(input.get(), packet.get());
            if (rc == AVERROR_EOF) break;
            if (rc < 0) {
                logError(category, "Remux failed: {}", media::averrorText(rc));
                throw RemuxError::remuxFailed(media::averrorText(rc));
            }
            AVStream* out = mapping[packet->stream_index];
            if (!out) {
                av_packet_unref(packet.get());
                continue;
            }
            const AVStream* in = input->streams[packet->stream_index];
            if (duration > 0 && packet->dts != AV_NOPTS_VALUE) {
                const double fraction = std::clamp(packet->dts * av_q2d(in->time_base) / duration, 0.0, 1.0);
                if (fraction >= reported + 0.01) {
                    reported = fraction;
                    if (progress_) MainThread::post([progress = progress_, fraction] { progress(fraction); });
                    if (stopRequested()) break;
                }
            }
            av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
            packet->stream_index = out->index;
            packet->pos = -1;
            if (int written = av_interleaved_write_frame(output.get(), packet.get()); written < 0)
                throw fail(written);
        }
        if (request_.cancelled) throw CancellationError();
        if (token_ && token_()) throw RemuxError::cancelled();
        if (int rc = av_write_trailer(output.get()); rc < 0) throw fail(rc);
        if (int rc = avio_closep(&output->pb); rc < 0) throw fail(rc);
        if (progress_) MainThread::post([progress = progress_] { progress(1.0); });
    }

    Path movURL_;
    const RecordingOutputGuard& guard_;
    std::optional<storage::Reference> expected_;
    MovToMp4Remuxer::ProgressCallback progress_;
    CancellationToken token_;
    const Request& request_;
    Path temporary_;
};

}  // namespace

Path MovToMp4Remuxer::remux(const Path& movURL, const std::optional<Path>& mp4URL,
                            ProgressCallback progressCallback, CancellationToken cancellationToken) {
    auto lease = RecordingProjectOperations::acquire(movURL, "Remux video");
    struct LeaseEnd {
        RecordingProjectOperations::LeaseHandle lease;
        ~LeaseEnd() { lease->release(); }
    } leaseEnd{lease};

    const auto expected = storage::referenceFor(movURL);
    Path destination = mp4URL.value_or(Path(movURL).replace_extension("mp4"));
    const RecordingOutputGuard guard(destination);

    auto request = std::make_shared<Request>();
    auto& shared = registry();
    {
        std::lock_guard lock(shared.lock);
        request->id = shared.nextID++;
        request->source = sourceKey(movURL);
        shared.bySource[request->source].push_back(request);
        shared.all[request->id] = request;
    }
    struct Deregister {
        Registry& shared;
        std::shared_ptr<Request> request;
        ~Deregister() {
            {
                std::lock_guard lock(shared.lock);
                shared.all.erase(request->id);
                auto& queue = shared.bySource[request->source];
                queue.erase(std::remove(queue.begin(), queue.end(), request), queue.end());
                if (queue.empty()) shared.bySource.erase(request->source);
            }
            shared.changed.notify_all();
        }
    } deregister{shared, request};

    {
        std::unique_lock lock(shared.lock);
        shared.changed.wait(
            lock, [&] { return shared.bySource[request->source].front() == request || request->cancelled; });
    }
    if (request->cancelled) throw CancellationError();
    checkSourceProject(movURL, expected);
    return Remux(movURL, guard, expected, std::move(progressCallback), std::move(cancellationToken), *request)
        .run();
}

bool MovToMp4Remuxer::canRemux(const Path& movURL) {
    if (!std::filesystem::exists(movURL)) return false;
    try {
        auto input = media::openInput(movURL);
        bool any = false;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const auto* p = input->streams[i]->codecpar;
            if (p->codec_type != AVMEDIA_TYPE_VIDEO && p->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            if (avformat_query_codec(av_guess_format("mp4", nullptr, nullptr), p->codec_id,
                                     FF_COMPLIANCE_NORMAL) != 1)
                return false;
            any = true;
        }
        return any;
    } catch (const MediaFileError&) {
        return false;
    }
}

void MovToMp4Remuxer::cancelAll() {
    auto& shared = registry();
    {
        std::lock_guard lock(shared.lock);
        // Running requests keep their place until they end, so a new request for the same source still
        // waits for the file to be free.
        for (auto& [id, request] : shared.all) request->cancelled = true;
    }
    shared.changed.notify_all();
}

size_t MovToMp4Remuxer::requestsInFlight() {
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    return shared.all.size();
}

}  // namespace doziv
