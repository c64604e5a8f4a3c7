#pragma once
// Frame memory the X server writes into: each frame of a pool is a shared-memory segment attached to
// the server, so that a grab lands in the frame itself instead of being copied out of one segment.
// Frames may outlive the stream (a recorder still holds them); their segments are then only detached
// on our side, the server forgets them with the connection.
#include "Video/VideoFrame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

struct xcb_connection_t;

namespace doziv {

class X11SharedFrameMemory : public std::enable_shared_from_this<X11SharedFrameMemory> {
public:
    static std::shared_ptr<X11SharedFrameMemory> make(xcb_connection_t* connection);
    // For FramePool::make: segments attached to the server (null when the system refuses one, and the
    // pool then falls back to ordinary memory for that frame).
    FrameStorageAllocator allocator();
    // The server's name of the segment that starts at `address`.
    std::optional<uint32_t> segmentOf(const uint8_t* address) const;
    // The connection is closing: later releases do not talk to it.
    void disconnect();

private:
    explicit X11SharedFrameMemory(xcb_connection_t* connection) : connection_(connection) {}
    std::shared_ptr<uint8_t> allocate(size_t bytes);
    void release(uint8_t* address);

    mutable std::mutex mutex_;
    xcb_connection_t* connection_;
    std::map<const uint8_t*, uint32_t> segments_;
};

}  // namespace doziv
