#pragma once
#include "IPC/IPCRecordingControl.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace doziv {

// The engine host's recording control: the real recording coordinator on this desktop.
class EngineRecordingControl : public IPCRecordingControl {
public:
    // The stop used when the host is told to end (signals, power-off, session end): never throws; the
    // finished master, or nullopt when there was nothing to stop or nothing playable came out.
    virtual std::optional<std::filesystem::path> stopRecordingGracefully() = 0;
    // Whether a recording runs; asks nothing of capture when nothing was ever started (setting the
    // coordinator up needs the sound server, which may be missing).
    virtual bool isRecording() const = 0;
};

std::shared_ptr<EngineRecordingControl> makeEngineRecordingControl();

}  // namespace doziv
