#include "Screen/Linux/X11SharedImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace doziv {

bool X11SharedImage::reserve(size_t bytes) {
    if (address_ && bytes <= size_) return true;
    release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    shmctl(id, IPC_RMID, nullptr);  // freed once both sides detach
    if (address == reinterpret_cast<void*>(-1)) return false;
    address_ = static_cast<uint8_t*>(address);
    size_ = bytes;
    segment_ = xcb_generate_id(connection_);
    xcb_shm_attach(connection_, segment_, uint32_t(id), 0);
    return true;
}

void X11SharedImage::release() {
    if (!address_) return;
    xcb_shm_detach(connection_, segment_);
    shmdt(address_);
    address_ = nullptr;
    size_ = 0;
}

bool X11SharedImage::get(uint32_t drawable, int x, int y, int width, int height) {
    if (width < 1 || height < 1 || !reserve(size_t(width) * size_t(height) * 4)) return false;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, drawable, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error);
    const bool answered = reply != nullptr;
    free(reply);
    if (error) {
        free(error);
        return false;
    }
    return answered;
}

}  // namespace doziv
