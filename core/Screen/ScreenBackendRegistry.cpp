#include "Screen/ScreenBackendRegistry.h"

#include "Screen/Linux/X11ScreenStream.h"

#include <cstdlib>

namespace doziv {

namespace {
bool sessionHasXDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}
}  // namespace

const BackendRegistry<std::shared_ptr<ScreenStreamBackend>>& ScreenBackendRegistry::backends() {
    // X11 is the only one so far; a PipeWire portal stream for Wayland sessions goes before it, probed
    // by $WAYLAND_DISPLAY.
    static const BackendRegistry<std::shared_ptr<ScreenStreamBackend>> registry({
        {"X11", &sessionHasXDisplay,
         []() -> std::shared_ptr<ScreenStreamBackend> { return std::make_shared<X11ScreenStreamBackend>(); }},
    });
    return registry;
}

}  // namespace doziv
