#pragma once
#include "Input/CursorImageDescription.h"
#include "Utilities/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

// One press, release or key of the user's, seen globally (whatever window has the focus).
// Bits of InputEvent::modifiers.
enum InputModifier : uint8_t { shift = 1, control = 2, alt = 4, super = 8 };

struct InputEvent {
    enum class Kind { buttonPress, buttonRelease, keyPress, keyRelease };
    Kind kind = Kind::buttonPress;
    int button = 0;  // 1 left, 2 middle, 3 right, 4–7 wheel
    // The key's text (one character) or, for keys without text, its name ("Return", "BackSpace").
    // Held in memory only: it goes to the recorder, which keeps it only in an overlay channel.
    std::optional<std::string> keyLabel;
    bool isModifier = false;  // Shift, Control, Alt and the like, pressed alone
    // The modifier keys held once the event took effect (InputModifier bits): a Control press carries
    // `control`, its release no longer does, and a click carries what was held while clicking.
    uint8_t modifiers = 0;
    // The pointer in root coordinates (origin top left of the X screen) when the event was handled.
    Point rootPosition;
    // How long ago the server saw the event, in seconds (0 when unknown).
    double age = 0;
};

// The window that has the focus of the window manager.
struct ActiveWindowInfo {
    uint32_t window = 0;
    std::string title;
    std::string appClass;  // WM_CLASS class
    std::optional<int64_t> pid;
    std::optional<Rect> rootRect;
};

// The element that has the keyboard focus, from the accessibility bus.
struct FocusedElementInfo {
    std::string role;  // the stored role, e.g. "AXTextField", "AXButton" (AccessibilityRoleTable)
    std::optional<std::string> name;
    std::optional<Rect> rootRect;
    std::optional<std::string> targetID;
    std::optional<std::string> pageURL;
    bool secure = false;  // a password field
};

// Global input, pointer image, active window and focus of the desktop. Handlers run on the source's own
// thread; they must not call back into the source's start or stop.
class InputEventSource {
public:
    struct Handlers {
        std::function<void(const InputEvent&)> onInput;
        std::function<void(const CursorImageDescription&)> onCursor;
        std::function<void(const ActiveWindowInfo&)> onActiveWindow;
        std::function<void(const FocusedElementInfo&)> onFocus;
    };

    virtual ~InputEventSource() = default;
    // Starts delivering; false (with the reason logged) when the desktop offers no global input.
    virtual bool start(Handlers handlers) = 0;
    // Stops delivering; no handler runs once it returns.
    virtual void stop() = 0;
    // The pointer in root coordinates, nothing when it cannot be read.
    virtual std::optional<Point> pointerPosition() = 0;
    // The pointer image now.
    virtual std::optional<CursorImageDescription> currentCursor() = 0;
    // True while another client holds the keyboard grabbed (password prompts do).
    virtual bool keyboardGrabbedElsewhere() = 0;
    // A display's bounds in the root coordinates events are reported in (the main display when no id is
    // given or the id names none); nothing when the desktop cannot say.
    virtual std::optional<Rect> displayRootBounds(std::optional<uint32_t> displayID) = 0;
};

// The desktop's input source (X11 today); nothing when this session has no supported desktop.
std::unique_ptr<InputEventSource> makeInputEventSource();

}  // namespace doziv
