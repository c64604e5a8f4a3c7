#include "Screen/Linux/X11SharedFrameMemory.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace doziv {

std::shared_ptr<X11SharedFrameMemory> X11SharedFrameMemory::make(xcb_connection_t* connection) {
    return std::shared_ptr<X11SharedFrameMemory>(new X11SharedFrameMemory(connection));
}

FrameStorageAllocator X11SharedFrameMemory::allocator() {
    std::weak_ptr<X11SharedFrameMemory> weak = weak_from_this();
    return [weak](size_t bytes) -> std::shared_ptr<uint8_t> {
        auto self = weak.lock();
        return self ? self->allocate(bytes) : nullptr;
    };
}

std::shared_ptr<uint8_t> X11SharedFrameMemory::allocate(size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    shmctl(id, IPC_RMID, nullptr);  // freed once both sides detach
    if (address == reinterpret_cast<void*>(-1)) return nullptr;
    auto* data = static_cast<uint8_t*>(address);
    {
        std::lock_guard lock(mutex_);
        if (!connection_) {
            shmdt(address);
            return nullptr;
        }
        const uint32_t segment = xcb_generate_id(connection_);
        xcb_shm_attach(connection_, segment, uint32_t(id), 0);
        segments_[data] = segment;
    }
    auto self = shared_from_this();
    return std::shared_ptr<uint8_t>(data, [self](uint8_t* p) { self->release(p); });
}

void X11SharedFrameMemory::release(uint8_t* address) {
    {
        std::lock_guard lock(mutex_);
        auto it = segments_.find(address);
        if (it != segments_.end()) {
            if (connection_) {
                xcb_shm_detach(connection_, it->second);
                xcb_flush(connection_);
            }
            segments_.erase(it);
        }
    }
    shmdt(address);
}

std::optional<uint32_t> X11SharedFrameMemory::segmentOf(const uint8_t* address) const {
    std::lock_guard lock(mutex_);
    auto it = segments_.find(address);
    if (it == segments_.end()) return std::nullopt;
    return it->second;
}

void X11SharedFrameMemory::disconnect() {
    std::lock_guard lock(mutex_);
    connection_ = nullptr;
}

}  // namespace doziv
