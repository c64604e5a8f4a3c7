#pragma once
// The X11 screen stream: XShm grabs of a monitor, a rectangle of it or one window's area of the root
// window at the configured rate on a thread of its own, the XFixes cursor composited in, Damage to
// tell changed (complete) frames from idle ones, and RandR change events for display reports.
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
