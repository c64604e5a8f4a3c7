#pragma once
// The X11 screen stream: XShm grabs of a monitor, a rectangle of it or one window's area of the root
// window at the configured rate on a thread of its own, the XFixes cursor composited in, and RandR
// change events for display reports. Ticks lie on one grid of frame slots; a tick where neither Damage
// nor the pointer reports a change grabs nothing and delivers nothing (the recorder repeats the last
// frame in its slot).
//
// X cannot leave single windows out of a root grab: a filter that excludes windows is accepted at
// start with a warning (the windows stay visible) and refused as unsupported when changed live.
#include "Screen/ScreenStreamBackend.h"

#include <string>

namespace doziv {

class X11ScreenStreamBackend : public ScreenStreamBackend {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11ScreenStreamBackend(std::string displayName = {});
    ShareableContent shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly) override;
    std::shared_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                             const StreamConfiguration& configuration,
                                             StopHandler onStop) override;
    std::shared_ptr<void> registerDisplayReconfiguration(DisplayReconfigurationHandler handler) override;

private:
    std::string displayName_;
};

}  // namespace doziv
