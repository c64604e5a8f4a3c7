#pragma once
// The screen stream back ends of this build, in order of preference.
#include "Device/BackendRegistry.h"
#include "Screen/ScreenStreamBackend.h"

#include <memory>

namespace doziv {

class ScreenBackendRegistry {
public:
    static const BackendRegistry<std::shared_ptr<ScreenStreamBackend>>& backends();
    static std::shared_ptr<ScreenStreamBackend> make() { return backends().make(); }
};

}  // namespace doziv
