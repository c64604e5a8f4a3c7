#pragma once
#include "IPC/IPCRecordingControl.h"

#include <memory>

namespace doziv {

// The engine host's recording control: the real recording coordinator on this desktop.
std::shared_ptr<IPCRecordingControl> makeEngineRecordingControl();

}  // namespace doziv
