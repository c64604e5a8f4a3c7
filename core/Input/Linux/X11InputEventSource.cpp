#include "Input/Linux/X11InputEventSource.h"

#include "Device/Linux/X11Desktop.h"
#include "Input/Linux/AtspiFocusTracker.h"
#include "Utilities/Log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace doziv {

namespace {

template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// The server's millisecond clock is the monotonic clock on Linux; the age of an event is the distance
// to it, taken modulo 2^32 as the server's time wraps.
double ageOf(uint32_t serverMillis) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto nowMillis = uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
    const uint32_t diff = nowMillis - serverMillis;
    const double seconds = diff / 1000.0;
    // A server on another clock gives nonsense: take the event as fresh.
    return seconds <= 10 ? seconds : 0;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::optional<std::string> propertyText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 8) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

std::optional<uint32_t> propertyCardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

// The modifiers the keyboard state holds now, as InputModifier bits.
uint8_t modifierMask(xkb_state* state) {
    if (!state) return 0;
    const auto held = [state](const char* name) {
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    uint8_t mask = 0;
    if (held(XKB_MOD_NAME_SHIFT)) mask |= InputModifier::shift;
    if (held(XKB_MOD_NAME_CTRL)) mask |= InputModifier::control;
    if (held(XKB_MOD_NAME_ALT)) mask |= InputModifier::alt;
    if (held(XKB_MOD_NAME_LOGO)) mask |= InputModifier::super;
    return mask;
}

// The current cursor's image, hot spot, name and serial through XFixes.
std::optional<CursorImageDescription> readCursorImage(xcb_connection_t* c) {
    Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(
        xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), nullptr));
    if (!reply) return std::nullopt;
    CursorImageDescription cursor;
    cursor.width = reply->width;
    cursor.height = reply->height;
    cursor.hotX = reply->xhot;
    cursor.hotY = reply->yhot;
    cursor.serial = reply->cursor_serial;
    cursor.name.assign(xcb_xfixes_get_cursor_image_and_name_name(reply.get()), reply->nbytes);
    const auto* pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image(reply.get());
    const int count = xcb_xfixes_get_cursor_image_and_name_cursor_image_length(reply.get());
    cursor.pixels.assign(reinterpret_cast<const char*>(pixels), size_t(count) * sizeof(uint32_t));
    return cursor;
}

}  // namespace

struct X11InputEventSource::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    uint8_t xinputOpcode = 0;
    uint8_t xfixesEventBase = 0;
    xcb_atom_t netActiveWindow = XCB_NONE;
    xkb_context* xkbContext = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;

    explicit Connection(const char* display) {
        int screenNumber = 0;
        c = xcb_connect(display, &screenNumber);
        if (xcb_connection_has_error(c)) return;
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        if (it.rem) root = it.data->root;
    }
    ~Connection() {
        if (state) xkb_state_unref(state);
        if (keymap) xkb_keymap_unref(keymap);
        if (xkbContext) xkb_context_unref(xkbContext);
        if (c) xcb_disconnect(c);
    }
    bool ok() const { return c && !xcb_connection_has_error(c) && root != XCB_NONE; }
};

X11InputEventSource::X11InputEventSource(const char* displayName) {
    if (displayName) displayName_ = displayName;
}

X11InputEventSource::~X11InputEventSource() {
    stop();
}

bool X11InputEventSource::start(Handlers handlers) {
    if (running_.load()) return true;
    const char* display = displayName_ ? displayName_->c_str() : nullptr;
    auto events = std::make_unique<Connection>(display);
    auto queries = std::make_unique<Connection>(display);
    if (!events->ok() || !queries->ok()) {
        logWarning("Input", "X11: no display to watch global input on");
        return false;
    }
    xcb_connection_t* c = events->c;

    // XInput 2.2 raw events reach the root whatever window has the focus or a grab.
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) {
        logWarning("Input", "X11: the server has no XInput extension; no global input is recorded");
        return false;
    }
    events->xinputOpcode = xi->major_opcode;
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || (version->major_version < 2)) {
        logWarning("Input", "X11: XInput 2 is missing; no global input is recorded");
        return false;
    }
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_input_xi_select_events(c, events->root, 1, &mask.head);

    // Pointer image changes.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        Reply<xcb_xfixes_query_version_reply_t> fv(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        events->xfixesEventBase = fixes->first_event;
        xcb_xfixes_select_cursor_input(c, events->root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        Reply<xcb_xfixes_query_version_reply_t> qv(
            xcb_xfixes_query_version_reply(queries->c, xcb_xfixes_query_version(queries->c, 4, 0), nullptr));
    }

    // Active window changes.
    events->netActiveWindow = internAtom(c, "_NET_ACTIVE_WINDOW");
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, events->root, XCB_CW_EVENT_MASK, &rootMask);

    // Key names from the server's keymap.
    uint8_t xkbEvent = 0, xkbError = 0;
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent,
                                    &xkbError)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        events->xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (events->xkbContext && device >= 0) {
            events->keymap =
                xkb_x11_keymap_new_from_device(events->xkbContext, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
            if (events->keymap) events->state = xkb_x11_state_new_from_device(events->keymap, c, device);
        }
    }
    if (!events->state) logWarning("Input", "X11: no keyboard map; keys are recorded without names");
    xcb_flush(c);

    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    handlers_ = std::move(handlers);
    events_ = std::move(events);
    queries_ = std::move(queries);
    running_ = true;
    focus_ = std::make_unique<AtspiFocusTracker>();
    focus_->start([this](const FocusedElementInfo& info) {
        if (running_.load() && handlers_.onFocus) handlers_.onFocus(info);
    });
    thread_ = std::thread([this] { run(); });
    logInfo("Input", "X11: watching global input through XInput {}.{} raw events", version->major_version,
            version->minor_version);
    return true;
}

void X11InputEventSource::stop() {
    if (!running_.exchange(false)) return;
    if (focus_) focus_->stop();
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
    focus_.reset();
    events_.reset();
    std::lock_guard lock(queryMutex_);
    queries_.reset();
}

void X11InputEventSource::run() {
    xcb_connection_t* c = events_->c;
    handleCursorChange();
    handleActiveWindowChange();
    while (running_.load()) {
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            std::unique_ptr<xcb_generic_event_t, FreeDeleter<xcb_generic_event_t>> owned(event);
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_GE_GENERIC) {
                handleGenericEvent(event);
            } else if (events_->xfixesEventBase &&
                       type == events_->xfixesEventBase + XCB_XFIXES_CURSOR_NOTIFY) {
                handleCursorChange();
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (property->atom == events_->netActiveWindow) handleActiveWindowChange();
            }
        }
        if (xcb_connection_has_error(c)) {
            logWarning("Input", "X11: the connection for global input was lost");
            break;
        }
    }
}

void X11InputEventSource::handleGenericEvent(const void* raw) {
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(raw);
    if (generic->extension != events_->xinputOpcode) return;
    const auto* key = static_cast<const xcb_input_raw_key_press_event_t*>(raw);
    InputEvent event;
    event.age = ageOf(key->time);
    switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const bool press = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
            event.kind = press ? InputEvent::Kind::keyPress : InputEvent::Kind::keyRelease;
            if (events_->state) {
                const xkb_keycode_t code = key->detail;
                if (press) {
                    char text[16] = {};
                    const int n = xkb_state_key_get_utf8(events_->state, code, text, sizeof text);
                    const auto sym = xkb_state_key_get_one_sym(events_->state, code);
                    event.isModifier = (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
                                       (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Last_Group_Lock);
                    if (n > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f) {
                        event.keyLabel = std::string(text, size_t(n));
                    } else if (sym != XKB_KEY_NoSymbol) {
                        char name[64] = {};
                        if (xkb_keysym_get_name(sym, name, sizeof name) > 0) event.keyLabel = name;
                    }
                }
                xkb_state_update_key(events_->state, code, press ? XKB_KEY_DOWN : XKB_KEY_UP);
            }
            event.modifiers = modifierMask(events_->state);
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            event.kind = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS ? InputEvent::Kind::buttonPress
                                                                           : InputEvent::Kind::buttonRelease;
            event.button = int(key->detail);
            event.modifiers = modifierMask(events_->state);
            break;
        default:
            return;
    }
    xcb_connection_t* c = events_->c;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, events_->root), nullptr));
    if (pointer) event.rootPosition = Point{double(pointer->root_x), double(pointer->root_y)};
    if (handlers_.onInput) handlers_.onInput(event);
}

void X11InputEventSource::handleCursorChange() {
    if (!handlers_.onCursor || !events_->xfixesEventBase) return;
    if (auto cursor = readCursorImage(events_->c)) handlers_.onCursor(*cursor);
}

void X11InputEventSource::handleActiveWindowChange() {
    if (!handlers_.onActiveWindow) return;
    xcb_connection_t* c = events_->c;
    const auto active = propertyCardinal(c, events_->root, events_->netActiveWindow);
    if (!active || *active == XCB_NONE) return;
    ActiveWindowInfo info;
    info.window = *active;
    if (auto name = propertyText(c, *active, internAtom(c, "_NET_WM_NAME")))
        info.title = *name;
    else if (auto legacy = propertyText(c, *active, XCB_ATOM_WM_NAME))
        info.title = *legacy;
    if (auto wmClass = propertyText(c, *active, XCB_ATOM_WM_CLASS)) {
        // Instance and class, each ended by a zero byte.
        const auto split = wmClass->find('\0');
        if (split != std::string::npos) {
            std::string cls = wmClass->substr(split + 1);
            if (!cls.empty() && cls.back() == '\0') cls.pop_back();
            info.appClass = cls;
        }
    }
    if (auto pid = propertyCardinal(c, *active, internAtom(c, "_NET_WM_PID"))) info.pid = *pid;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, *active), nullptr));
    if (geometry) {
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, *active, events_->root, 0, 0), nullptr));
        if (origin) info.rootRect = Rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    handlers_.onActiveWindow(info);
}

std::optional<Point> X11InputEventSource::pointerPosition() {
    std::lock_guard lock(queryMutex_);
    if (!queries_) return std::nullopt;
    xcb_connection_t* c = queries_->c;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, queries_->root), nullptr));
    if (!pointer) return std::nullopt;
    return Point{double(pointer->root_x), double(pointer->root_y)};
}

std::optional<CursorImageDescription> X11InputEventSource::currentCursor() {
    std::lock_guard lock(queryMutex_);
    if (!queries_) return std::nullopt;
    return readCursorImage(queries_->c);
}

bool X11InputEventSource::keyboardGrabbedElsewhere() {
    std::lock_guard lock(queryMutex_);
    if (!queries_) return false;
    xcb_connection_t* c = queries_->c;
    // Grab and release in one go, so the server handles both back to back and no key is taken from the
    // user's window; "already grabbed" means a password prompt (or another client) holds the keyboard.
    auto cookie =
        xcb_grab_keyboard(c, 0, queries_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c, cookie, nullptr));
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

std::optional<Rect> X11InputEventSource::displayRootBounds(std::optional<uint32_t> displayID) {
    try {
        X11Desktop desktop(displayName_ ? displayName_->c_str() : nullptr);
        const auto monitors = desktop.monitors();
        if (monitors.empty()) return Rect(0, 0, desktop.screenWidth(), desktop.screenHeight());
        const X11Monitor* chosen = &monitors.front();  // primary first
        for (const auto& monitor : monitors)
            if (displayID && monitor.displayID == *displayID) chosen = &monitor;
        return Rect(chosen->rootX, chosen->rootY, chosen->width, chosen->height);
    } catch (const std::exception& error) {
        logWarning("Input", "X11: the display's bounds are unknown: {}", error.what());
        return std::nullopt;
    }
}

std::unique_ptr<InputEventSource> makeInputEventSource() {
    if (!std::getenv("DISPLAY")) return nullptr;
    return std::make_unique<X11InputEventSource>();
}

}  // namespace doziv
