#include "Screen/Linux/X11ScreenStream.h"

#include "Device/DeviceEnumerator.h"
#include "Device/Linux/X11Desktop.h"
#include "Screen/Linux/X11SharedFrameMemory.h"
#include "Screen/Linux/X11WindowCompositor.h"
#include "Screen/WindowCaptureGeometry.h"
#include "Utilities/Clock.h"
#include "Utilities/Log.h"
#include "Utilities/SerialQueue.h"

extern "C" {
#include <libswscale/swscale.h>
}
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace doziv {

namespace {

const char* nameOrNull(const std::string& name) {
    return name.empty() ? nullptr : name.c_str();
}

ScreenStreamBackendError streamError(int code, const std::string& text) {
    return ScreenStreamBackendError(ScreenStreamBackendError::kDomain, code, text);
}

// One run of pixels, alpha forced to opaque; SSE2 where the target has it (every x86-64).
void orAlphaRow(const uint8_t* src, uint8_t* dst, size_t pixels) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    // Large frames bypass the cache on the way out: a 4K frame outgrows it anyway, and the stores then
    // skip reading the destination first.
    const bool streaming = pixels * 4 >= (size_t(4) << 20) && reinterpret_cast<uintptr_t>(dst) % 16 == 0;
    for (; i + 16 <= pixels; i += 16) {
        const __m128i* s = reinterpret_cast<const __m128i*>(src + i * 4);
        __m128i* d = reinterpret_cast<__m128i*>(dst + i * 4);
        __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1), c = _mm_loadu_si128(s + 2),
                e = _mm_loadu_si128(s + 3);
        if (streaming) {
            _mm_stream_si128(d, _mm_or_si128(a, alpha));
            _mm_stream_si128(d + 1, _mm_or_si128(b, alpha));
            _mm_stream_si128(d + 2, _mm_or_si128(c, alpha));
            _mm_stream_si128(d + 3, _mm_or_si128(e, alpha));
        } else {
            _mm_storeu_si128(d, _mm_or_si128(a, alpha));
            _mm_storeu_si128(d + 1, _mm_or_si128(b, alpha));
            _mm_storeu_si128(d + 2, _mm_or_si128(c, alpha));
            _mm_storeu_si128(d + 3, _mm_or_si128(e, alpha));
        }
    }
    if (streaming) _mm_sfence();
#endif
    for (; i < pixels; ++i) {
        uint32_t p;
        std::memcpy(&p, src + i * 4, 4);
        p |= 0xff000000u;
        std::memcpy(dst + i * 4, &p, 4);
    }
}

// Source-over of a premultiplied ARGB cursor onto a BGRX image; the alpha byte is left as it is.
void compositeCursor(uint8_t* image, int width, int height, int stride, const uint32_t* cursor, int cw,
                     int ch, int x0, int y0) {
    for (int cy = 0; cy < ch; ++cy) {
        int y = y0 + cy;
        if (y < 0 || y >= height) continue;
        for (int cx = 0; cx < cw; ++cx) {
            int x = x0 + cx;
            if (x < 0 || x >= width) continue;
            uint32_t p = cursor[cy * cw + cx];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            uint8_t* d = image + size_t(y) * stride + size_t(x) * 4;
            d[0] = uint8_t((p & 0xff) + d[0] * (255 - a) / 255);
            d[1] = uint8_t(((p >> 8) & 0xff) + d[1] * (255 - a) / 255);
            d[2] = uint8_t(((p >> 16) & 0xff) + d[2] * (255 - a) / 255);
        }
    }
}

// Copies BGRX rows into BGRA with the alpha byte set (X leaves the pad byte undefined).
void copyOpaque(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int width, int height) {
    const size_t rowBytes = size_t(width) * 4;
    if (srcStride == rowBytes && dstStride == rowBytes) {
        orAlphaRow(src, dst, size_t(width) * size_t(height));
        return;
    }
    for (int y = 0; y < height; ++y)
        orAlphaRow(src + size_t(y) * srcStride, dst + size_t(y) * dstStride, size_t(width));
}

// The XFixes cursor image, fetched again only when the server reports another cursor.
struct CursorImage {
    std::vector<uint32_t> pixels;  // premultiplied ARGB
    int width = 0, height = 0, xhot = 0, yhot = 0;
    uint32_t serial = 0;
    bool valid = false;
    void invalidate() { valid = false; }
    void load(xcb_xfixes_get_cursor_image_reply_t* reply) {
        valid = false;
        if (!reply) return;
        const uint32_t* data = xcb_xfixes_get_cursor_image_cursor_image(reply);
        const size_t count = size_t(reply->width) * reply->height;
        if (size_t(xcb_xfixes_get_cursor_image_cursor_image_length(reply)) >= count) {
            pixels.assign(data, data + count);
            width = reply->width;
            height = reply->height;
            xhot = reply->xhot;
            yhot = reply->yhot;
            serial = reply->cursor_serial;
            valid = true;
        }
        free(reply);
    }
};

class X11ScreenStream : public ScreenStream, public std::enable_shared_from_this<X11ScreenStream> {
public:
    X11ScreenStream(std::string displayName, ContentFilter filter, StreamConfiguration configuration,
                    ScreenStreamBackend::StopHandler onStop)
        : displayName_(std::move(displayName)),
          filter_(std::move(filter)),
          configuration_(std::move(configuration)),
          onStop_(std::move(onStop)) {}
    ~X11ScreenStream() override { halt(); }

    void addStreamOutput(ScreenStreamOutputType type, SampleHandler handler, SerialQueue& queue) override {
        if (type == ScreenStreamOutputType::audio) {
            // System audio comes from the sink monitor elsewhere; this stream carries pictures only.
            logWarning("X11ScreenStream", "⚠️ System audio is not delivered by the screen stream");
            return;
        }
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
        queue_ = &queue;
    }

    void startCapture() override {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) return;
        // Connect and probe on the caller's thread so that a failure is the start's failure.
        desktop_ = std::make_unique<X11Desktop>(nameOrNull(displayName_));
        const bool composite = X11WindowCompositor::isAvailable(desktop_->connection());
        compositeAvailable_ = composite;
        if (!locateSource(filter_, configuration_))
            throw streamError(ScreenStreamBackendError::kFailedToStart, "Capture source not found");
        if (!composite && !filter_.excludedWindows.empty())
            logWarning(
                "X11ScreenStream",
                "⚠️ {} window(s) cannot be left out of an X11 grab without the Composite extension; "
                "they stay visible",
                filter_.excludedWindows.size());
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }

    void stopCapture() override { halt(); }

    void updateConfiguration(const StreamConfiguration& configuration) override {
        std::lock_guard lock(mutex_);
        configuration_.sourceRect = configuration.sourceRect;
        configuration_.showsCursor = configuration.showsCursor;
        configuration_.frameRate = configuration.frameRate;
        forceComplete_ = true;
    }

    void updateContentFilter(const ContentFilter& filter) override {
        std::lock_guard lock(mutex_);
        if (!filter.excludedWindows.empty() && thread_.joinable() && !compositeAvailable_)
            throw streamError(ScreenStreamBackendError::kUnsupported,
                              "Leaving windows out of the capture needs the X server's Composite extension");
        filter_ = filter;
        ++filterVersion_;
        forceComplete_ = true;
    }

private:
    void halt() {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        wake_.notify_all();
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        releaseShm();
    }

    // The root rectangle to grab, clipped to the screen; false when the source is gone.
    bool locateSource(const ContentFilter& filter, const StreamConfiguration& configuration) {
        if (filter.kind == ContentFilter::Kind::desktopIndependentWindow) {
            auto rect = desktop_->windowRootRect(filter.windowID);
            if (!rect) return false;
            source_ = *rect;
            windowOrigin_ = {int(rect->minX()), int(rect->minY())};
            // The window's own pixmap is whole wherever the window stands, off the screen too.
            if (compositeAvailable_) {
                source_ = source_.integral();
                return source_.width() >= 1 && source_.height() >= 1;
            }
        } else {
            auto monitors = desktop_->monitors();
            auto it = std::find_if(monitors.begin(), monitors.end(),
                                   [&](auto& m) { return m.displayID == filter.displayID; });
            if (it == monitors.end()) return false;
            source_ = Rect(it->rootX, it->rootY, it->width, it->height);
            if (configuration.sourceRect)
                source_ = Rect(it->rootX + configuration.sourceRect->origin.x,
                               it->rootY + configuration.sourceRect->origin.y,
                               configuration.sourceRect->size.width, configuration.sourceRect->size.height);
        }
        Rect screen(0, 0, desktop_->screenWidth(), desktop_->screenHeight());
        source_ = source_.integral().intersection(screen);
        return !source_.isNull() && source_.width() >= 1 && source_.height() >= 1;
    }

    bool ensureShm(size_t bytes) {
        if (shmAddress_ && bytes <= shmSize_) return true;
        releaseShm();
        shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmId_ < 0) return false;
        shmAddress_ = static_cast<uint8_t*>(shmat(shmId_, nullptr, 0));
        shmctl(shmId_, IPC_RMID, nullptr);  // freed once both sides detach
        if (shmAddress_ == reinterpret_cast<uint8_t*>(-1)) {
            shmAddress_ = nullptr;
            return false;
        }
        shmSize_ = bytes;
        segment_ = xcb_generate_id(desktop_->connection());
        xcb_shm_attach(desktop_->connection(), segment_, uint32_t(shmId_), 0);
        return true;
    }

    void releaseShm() {
        if (!shmAddress_) return;
        if (desktop_) xcb_shm_detach(desktop_->connection(), segment_);
        shmdt(shmAddress_);
        shmAddress_ = nullptr;
        shmSize_ = 0;
    }

    void fail(const std::string& text) {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        if (onStop_)
            onStop_(std::make_exception_ptr(streamError(ScreenStreamBackendError::kFailedToStart, text)));
    }

    void run() {
        xcb_connection_t* c = desktop_->connection();
        xcb_prefetch_extension_data(c, &xcb_damage_id);
        free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
        xcb_damage_damage_t damage = xcb_generate_id(c);
        xcb_damage_create(c, damage, desktop_->root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        // A display or region stream follows its monitor through mode changes and moves.
        const xcb_query_extension_reply_t* randrExt = xcb_get_extension_data(c, &xcb_randr_id);
        const bool watchRandR = randrExt && randrExt->present;
        if (watchRandR)
            xcb_randr_select_input(c, desktop_->root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        const xcb_query_extension_reply_t* fixesExt = xcb_get_extension_data(c, &xcb_xfixes_id);
        const bool watchCursor = fixesExt && fixesExt->present;
        if (watchCursor)
            xcb_xfixes_select_cursor_input(c, desktop_->root(), XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        xcb_flush(c);

        // Pooled frames live in shared memory the server writes into: a full-size grab needs no copy.
        auto frameMemory = X11SharedFrameMemory::make(c);
        auto pool = FramePool::make(PixelFormat::BGRA, int(configuration_.width), int(configuration_.height),
                                    8, frameMemory->allocator());
        SwsContext* scaler = nullptr;
        std::atomic<int> inFlight{0};
        // Frames are stamped with the time of their tick, so that they lie on one grid of frame slots
        // (a recorder fills the quiet slots between them with repeats that land on the same grid). The
        // steady clock is CLOCK_MONOTONIC, the host clock of every sample.
        const auto hostOffset = Clock::system()->now() - std::chrono::steady_clock::now().time_since_epoch();
        auto next = std::chrono::steady_clock::now();
        bool first = true;
        // A change seen while no frame could be delivered (no handler yet, queue full, failed grab) stays
        // pending: on a static screen it may be the only complete frame there will be.
        bool pendingDirty = false;
        // A static screen produces no damage, so a complete frame is also sent four times a second: the
        // first ones may arrive before the recorder is ready to write, and a recorder that never got
        // one would have nothing to repeat.
        constexpr auto kCompleteFrameRefresh = std::chrono::milliseconds(250);
        auto lastComplete = std::chrono::steady_clock::now();
        int lastCursorX = -1, lastCursorY = -1;
        uint32_t lastCursorSerial = 0;
        CursorImage cursor;

        uint64_t appliedFilterVersion = ~uint64_t(0);
        auto lastApplicationScan = std::chrono::steady_clock::time_point();
        std::set<uint32_t> excludedIDs;

        for (;;) {
            StreamConfiguration config;
            ContentFilter filter;
            uint64_t filterVersion;
            SampleHandler handler;
            SerialQueue* queue;
            bool forced;
            {
                std::unique_lock lock(mutex_);
                wake_.wait_until(lock, next, [&] { return !running_; });
                if (!running_) break;
                config = configuration_;
                filter = filter_;
                filterVersion = filterVersion_;
                handler = handler_;
                queue = queue_;
                forced = forceComplete_;
                forceComplete_ = false;
            }
            const bool windowMode = filter.kind == ContentFilter::Kind::desktopIndependentWindow;
            const auto interval = std::chrono::nanoseconds(1'000'000'000 / std::max(1, config.frameRate));
            const auto tick = next;
            next += interval;
            const auto now = std::chrono::steady_clock::now();
            // Late by a whole frame or more: skip the missed ticks (never burst) and stay on the grid.
            if (next <= now) next += interval * ((now - next) / interval + 1);

            bool dirty = first || forced || pendingDirty || now - lastComplete >= kCompleteFrameRefresh;
            pendingDirty = false;
            bool geometryChanged = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const int type = event->response_type & 0x7f;
                if (damageExt && damageExt->present && type == damageExt->first_event + XCB_DAMAGE_NOTIFY)
                    dirty = true;
                else if (watchRandR && (type == randrExt->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                        type == randrExt->first_event + XCB_RANDR_NOTIFY))
                    geometryChanged = true;
                else if (watchCursor && type == fixesExt->first_event + XCB_XFIXES_CURSOR_NOTIFY)
                    cursor.invalidate();
                free(event);
            }
            if (dirty) xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
            if (xcb_connection_has_error(c)) {
                fail("The X server connection was lost");
                break;
            }
            if (windowMode && !locateSource(filter, config)) {
                fail("The captured window is gone");
                break;
            }
            if (first && !locateSource(filter, config)) {
                fail("Capture source not found");
                break;
            }
            if (geometryChanged && !first && !windowMode) {
                if (!locateSource(filter, config)) {
                    fail("The captured display is gone");
                    break;
                }
                dirty = true;
            }
            first = false;

            // Left-out windows: the filter's, and those of left-out applications (looked for again
            // twice a second, as they open and close windows).
            if (filterVersion != appliedFilterVersion ||
                (!filter.excludedApplications.empty() &&
                 now - lastApplicationScan >= std::chrono::milliseconds(500))) {
                excludedIDs = excludedWindowIDs(filter);
                appliedFilterVersion = filterVersion;
                lastApplicationScan = now;
                const bool needsCompositor = compositeAvailable_ && (windowMode || !excludedIDs.empty());
                if (needsCompositor && !compositor_) {
                    compositor_ = X11WindowCompositor::make(c, desktop_->root());
                    if (compositor_) logInfo("X11ScreenStream", "Windows redirected through Composite");
                } else if (!needsCompositor && compositor_) {
                    compositor_.reset();
                }
                if (compositor_) compositor_->setExcludedWindows(excludedIDs);
            }
            // What lies beneath a left-out window, or a covered part of a captured window, changes
            // without damage on the screen: every tick is grabbed then.
            if (compositor_ && (windowMode || compositor_->hasExcludedWindows())) dirty = true;

            if (inFlight.load() >= std::max(1, config.queueDepth) || !handler || !queue) {
                pendingDirty = dirty;
                continue;
            }

            const int sw = int(source_.width()), sh = int(source_.height());
            if (!ensureShm(size_t(sw) * sh * 4)) {
                fail("No shared memory for the grab");
                break;
            }
            // The pointer first: a tick without damage and without a cursor change has nothing new to
            // show, and then costs no grab at all.
            std::optional<std::pair<int, int>> pointer;
            if (config.showsCursor) {
                std::optional<xcb_xfixes_get_cursor_image_cookie_t> imageCookie;
                auto pointerCookie = xcb_query_pointer(c, desktop_->root());
                if (!cursor.valid || !watchCursor) imageCookie = xcb_xfixes_get_cursor_image(c);
                if (auto* reply = xcb_query_pointer_reply(c, pointerCookie, nullptr)) {
                    if (reply->same_screen) pointer = std::make_pair(int(reply->root_x), int(reply->root_y));
                    free(reply);
                }
                if (imageCookie) cursor.load(xcb_xfixes_get_cursor_image_reply(c, *imageCookie, nullptr));
                if (pointer && cursor.valid &&
                    (pointer->first != lastCursorX || pointer->second != lastCursorY ||
                     cursor.serial != lastCursorSerial))
                    dirty = true;
            }
            if (!dirty) continue;

            // The picture: the window's own pixmap in window capture, else the root grab with the
            // left-out windows painted over by what lies beneath them.
            auto frame = pool->acquire();
            uint8_t* pixels = shmAddress_;
            int pw = sw, ph = sh, originX = int(source_.minX()), originY = int(source_.minY());
            if (windowMode && compositor_) {
                auto picture = compositor_->windowPicture(filter.windowID);
                if (!picture) {  // unmapped for now (minimised, another desktop): the last frame stays
                    pendingDirty = dirty;
                    continue;
                }
                pixels = picture->pixels;
                pw = picture->width;
                ph = picture->height;
                originX = windowOrigin_.first;
                originY = windowOrigin_.second;
            } else {
                // Straight into the frame when it is the grab's size and rows (no scaling, no padding).
                std::optional<uint32_t> frameSegment;
                if (sw == frame->width() && sh == frame->height() && frame->stride() == sw * 4)
                    frameSegment = frameMemory->segmentOf(frame->data());
                if (frameSegment) pixels = frame->data();
                xcb_generic_error_t* error = nullptr;
                free(xcb_shm_get_image_reply(
                    c,
                    xcb_shm_get_image(c, desktop_->root(), int16_t(source_.minX()), int16_t(source_.minY()),
                                      uint16_t(sw), uint16_t(sh), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                      frameSegment.value_or(segment_), 0),
                    &error));
                if (error) {
                    free(error);
                    // The screen shrank under the grab: find the source again once, else stop.
                    if (!locateSource(filter, config)) {
                        fail("The captured display is gone");
                        break;
                    }
                    pendingDirty = dirty;
                    continue;
                }
                // X leaves the pad byte of a 24-bit pixel undefined.
                if (frameSegment) copyOpaque(pixels, size_t(sw) * 4, pixels, size_t(sw) * 4, sw, sh);
                if (compositor_)
                    compositor_->repaint(pixels, size_t(sw) * 4,
                                         X11Box{int(source_.minX()), int(source_.minY()), sw, sh});
            }
            const bool drawCursor = config.showsCursor && pointer && cursor.valid;
            if (drawCursor) {
                lastCursorX = pointer->first;
                lastCursorY = pointer->second;
                lastCursorSerial = cursor.serial;
            }
            const int cursorX = drawCursor ? pointer->first - cursor.xhot - originX : 0;
            const int cursorY = drawCursor ? pointer->second - cursor.yhot - originY : 0;

            if (pw == frame->width() && ph == frame->height()) {
                if (pixels != frame->data())
                    copyOpaque(pixels, size_t(pw) * 4, frame->data(), size_t(frame->stride()), pw, ph);
                if (drawCursor)
                    compositeCursor(frame->data(), pw, ph, frame->stride(), cursor.pixels.data(),
                                    cursor.width, cursor.height, cursorX, cursorY);
            } else {
                if (drawCursor)
                    compositeCursor(pixels, pw, ph, pw * 4, cursor.pixels.data(), cursor.width, cursor.height,
                                    cursorX, cursorY);
                // A window keeps its proportions (bars around it); a display or region fills the frame.
                Rect place(0, 0, frame->width(), frame->height());
                if (windowMode) {
                    place = WindowCaptureGeometry::letterboxRect(
                        Size{double(pw), double(ph)}, Size{double(frame->width()), double(frame->height())});
                    frame->fill(0, 0, 0, 255);
                }
                scaler = sws_getCachedContext(scaler, pw, ph, AV_PIX_FMT_BGR0, int(place.width()),
                                              int(place.height()), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                              nullptr, nullptr);
                const uint8_t* srcPlanes[1] = {pixels};
                const int srcStrides[1] = {pw * 4};
                uint8_t* dstPlanes[1] = {frame->data() + size_t(place.minY()) * size_t(frame->stride()) +
                                         size_t(place.minX()) * 4};
                const int dstStrides[1] = {frame->stride()};
                if (scaler) sws_scale(scaler, srcPlanes, srcStrides, 0, ph, dstPlanes, dstStrides);
            }
            frame->pts = MediaTime((tick.time_since_epoch() + hostOffset).count(), 1'000'000'000);
            frame->duration = MediaTime(1, config.frameRate);
            ScreenSample sample;
            sample.frame = frame;
            sample.status = ScreenFrameStatus::complete;
            lastComplete = now;
            ++inFlight;
            queue->async([handler, sample, &inFlight] {
                handler(sample, ScreenStreamOutputType::screen);
                --inFlight;
            });
        }
        // Let queued deliveries finish before the counter they touch goes away.
        while (inFlight.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        compositor_.reset();
        pool.reset();
        frameMemory->disconnect();
        xcb_damage_destroy(c, damage);
        xcb_flush(c);
        if (scaler) sws_freeContext(scaler);
    }

    // The filter's windows, and every window of its applications (by process id, else by class).
    std::set<uint32_t> excludedWindowIDs(const ContentFilter& filter) {
        std::set<uint32_t> ids(filter.excludedWindows.begin(), filter.excludedWindows.end());
        if (filter.excludedApplications.empty()) return ids;
        for (const auto& window : desktop_->windows(false)) {
            if (!window.windowNumber) continue;
            for (const auto& app : filter.excludedApplications) {
                const bool samePid = app.processID != 0 && window.pid == app.processID;
                const bool sameClass = app.processID == 0 && !app.bundleIdentifier.empty() &&
                                       window.ownerBundleIdentifier == app.bundleIdentifier;
                if (samePid || sameClass) ids.insert(*window.windowNumber);
            }
        }
        return ids;
    }

    std::string displayName_;
    ContentFilter filter_;
    StreamConfiguration configuration_;
    ScreenStreamBackend::StopHandler onStop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool forceComplete_ = false;
    SampleHandler handler_;
    SerialQueue* queue_ = nullptr;
    std::thread thread_;
    std::unique_ptr<X11Desktop> desktop_;
    Rect source_;
    std::pair<int, int> windowOrigin_;  // window capture: the window's top-left corner in root pixels
    bool compositeAvailable_ = false;   // probed at start
    uint64_t filterVersion_ = 0;        // counts filter changes
    std::unique_ptr<X11WindowCompositor> compositor_;  // capture thread only
    int shmId_ = -1;
    uint8_t* shmAddress_ = nullptr;
    size_t shmSize_ = 0;
    uint32_t segment_ = 0;
};

// Watches RandR changes on a connection of its own and reports per-display flags.
class DisplayWatcher {
public:
    DisplayWatcher(std::string displayName, ScreenStreamBackend::DisplayReconfigurationHandler handler)
        : handler_(std::move(handler)) {
        desktop_ = std::make_unique<X11Desktop>(nameOrNull(displayName));
        snapshot_ = snapshot();
        xcb_randr_select_input(desktop_->connection(), desktop_->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        xcb_flush(desktop_->connection());
        if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~DisplayWatcher() {
        if (stop_[1] >= 0) (void)!write(stop_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
        for (int fd : stop_)
            if (fd >= 0) close(fd);
    }

private:
    std::vector<MonitorSnapshot> snapshot() {
        std::vector<MonitorSnapshot> list;
        for (auto& m : desktop_->monitors())
            list.push_back({m.displayID, Rect(m.rootX, m.rootY, m.width, m.height)});
        return list;
    }
    void run() {
        xcb_connection_t* c = desktop_->connection();
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (!xcb_connection_has_error(c)) {
            bool changed = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                changed = true;  // only RandR events were selected
                free(event);
            }
            if (changed) {
                auto fresh = snapshot();
                for (auto& [id, flags] : displayReconfigurations(snapshot_, fresh)) handler_(id, flags);
                snapshot_ = std::move(fresh);
            }
            if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) break;
        }
    }
    ScreenStreamBackend::DisplayReconfigurationHandler handler_;
    std::unique_ptr<X11Desktop> desktop_;
    std::vector<MonitorSnapshot> snapshot_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace

X11ScreenStreamBackend::X11ScreenStreamBackend(std::string displayName)
    : displayName_(std::move(displayName)) {}

ShareableContent X11ScreenStreamBackend::shareableContent(bool, bool onScreenWindowsOnly) {
    std::unique_ptr<X11Desktop> connection;
    try {
        connection = std::make_unique<X11Desktop>(nameOrNull(displayName_));
    } catch (const X11Error& error) {
        throw streamError(ScreenStreamBackendError::kDisplayUnavailable, error.description());
    }
    X11Desktop& desktop = *connection;
    ShareableContent content;
    for (auto& m : desktop.monitors())
        content.displays.push_back({m.displayID, m.width, m.height, m.description.bounds});
    for (auto& w : desktop.windows(onScreenWindowsOnly)) {
        if (!w.windowNumber || !w.bounds) continue;
        ShareableWindow window;
        window.windowID = *w.windowNumber;
        window.windowLayer = w.layer.value_or(0);
        window.frame =
            Rect(w.bounds->at("X"), w.bounds->at("Y"), w.bounds->at("Width"), w.bounds->at("Height"));
        window.title = w.name.value_or("");
        window.isOnScreen = w.isOnscreen.value_or(false);
        window.role = w.role;
        if (w.ownerBundleIdentifier || w.pid) {
            ShareableApplication app{w.ownerBundleIdentifier.value_or(""), w.ownerName.value_or(""),
                                     w.pid.value_or(0)};
            window.owningApplication = app;
            if (std::none_of(content.applications.begin(), content.applications.end(), [&](auto& a) {
                    return a.bundleIdentifier == app.bundleIdentifier && a.processID == app.processID;
                }))
                content.applications.push_back(app);
        }
        content.windows.push_back(std::move(window));
    }
    return content;
}

std::shared_ptr<ScreenStream> X11ScreenStreamBackend::makeStream(const ContentFilter& filter,
                                                                 const StreamConfiguration& configuration,
                                                                 StopHandler onStop) {
    if (configuration.width < 2 || configuration.height < 2 || configuration.width > 16384 ||
        configuration.height > 16384)
        throw streamError(ScreenStreamBackendError::kFailedToStart, "Invalid output size");
    return std::make_shared<X11ScreenStream>(displayName_, filter, configuration, std::move(onStop));
}

std::shared_ptr<void> X11ScreenStreamBackend::registerDisplayReconfiguration(
    DisplayReconfigurationHandler handler) {
    try {
        return std::make_shared<DisplayWatcher>(displayName_, std::move(handler));
    } catch (const X11Error&) {
        return nullptr;  // no server: nothing to watch
    }
}

}  // namespace doziv
