#pragma once
#include "IPC/IPCRecordingControl.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

    // Called (on a capture thread) when the recording cannot go on and must be finished now: the
    // writer failed (a full disk), the disk is critically full, or screen capture died. The text says
    // what happened, for the user.
    using StopRequested = std::function<void(const std::string& what)>;
    virtual void setOnStopRequested(StopRequested callback) = 0;
};

// With `studioMode`, every recording it starts is a studio recording (its interactions are recorded).
std::shared_ptr<EngineRecordingControl> makeEngineRecordingControl(bool studioMode = false);

}  // namespace doziv
