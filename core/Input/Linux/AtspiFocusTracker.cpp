#include "Input/Linux/AtspiFocusTracker.h"

#include "Input/AccessibilityRoleTable.h"
#include "Utilities/Log.h"

#include <atspi/atspi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace doziv {

namespace {

struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() {
        if (error) g_error_free(error);
    }
};

std::optional<std::string> takeString(gchar* text) {
    if (!text) return std::nullopt;
    std::string value(text);
    g_free(text);
    return value;
}

FocusedElementInfo describe(AtspiAccessible* element) {
    FocusedElementInfo info;
    GErrorHolder e1, e2, e3;
    const auto roleName = takeString(atspi_accessible_get_role_name(element, &e1.error)).value_or("");
    bool multiLine = false;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
        multiLine = atspi_state_set_contains(states, ATSPI_STATE_MULTI_LINE);
        g_object_unref(states);
    }
    info.role = AccessibilityRoleTable::storedRole(roleName, multiLine);
    info.secure = AccessibilityRoleTable::isSecureRole(roleName);
    if (auto name = takeString(atspi_accessible_get_name(element, &e2.error)); name && !name->empty())
        info.name = std::move(name);
    if (AtspiComponent* component = atspi_accessible_get_component_iface(element)) {
        if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &e3.error)) {
            if (r->width > 0 && r->height > 0) info.rootRect = Rect(r->x, r->y, r->width, r->height);
            g_free(r);
        }
        g_object_unref(component);
    }
    // The element's identity on the bus: its application's name and its object path.
    const auto* object = reinterpret_cast<const AtspiObject*>(element);
    if (object->path) {
        const char* bus = object->app && object->app->bus_name ? object->app->bus_name : "";
        info.targetID = std::string(bus) + object->path;
    }
    return info;
}

}  // namespace

AtspiFocusTracker::~AtspiFocusTracker() {
    stop();
}

void AtspiFocusTracker::start(std::function<void(const FocusedElementInfo&)> onFocus) {
    if (running_.exchange(true)) return;
    onFocus_ = std::move(onFocus);
    thread_ = std::thread([this] { run(); });
}

void AtspiFocusTracker::stop() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
}

void AtspiFocusTracker::run() {
    // The library dispatches bus messages on the default main context; nothing else in the engine runs
    // one, so this thread owns it while the tracker runs.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || atspi_init() < 0) {
        logInfo("Input", "AT-SPI: no accessibility bus; focused elements are not recorded");
        return;
    }
    auto callback = +[](AtspiEvent* event, void* self) {
        auto* tracker = static_cast<AtspiFocusTracker*>(self);
        if (event && event->source && event->detail1 == 1 && tracker->running_.load() && tracker->onFocus_)
            tracker->onFocus_(describe(event->source));
        if (event) g_boxed_free(ATSPI_TYPE_EVENT, event);
    };
    AtspiEventListener* listener =
        atspi_event_listener_new(reinterpret_cast<AtspiEventListenerCB>(callback), this, nullptr);
    GErrorHolder error;
    if (!atspi_event_listener_register(listener, "object:state-changed:focused", &error.error)) {
        logInfo("Input", "AT-SPI: focus changes are not offered ({}); focused elements are not recorded",
                error.error ? error.error->message : "no reason given");
    } else {
        logInfo("Input", "AT-SPI: watching focus changes on the accessibility bus");
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        // The loop looks at the stop switch itself, so a stop can never come too early to be seen.
        struct Check {
            AtspiFocusTracker* tracker;
            GMainLoop* loop;
        } check{this, loop};
        g_timeout_add(
            50,
            +[](gpointer data) -> gboolean {
                auto* c = static_cast<Check*>(data);
                if (c->tracker->running_.load()) return G_SOURCE_CONTINUE;
                g_main_loop_quit(c->loop);
                return G_SOURCE_REMOVE;
            },
            &check);
        if (running_.load()) g_main_loop_run(loop);
        g_source_remove_by_user_data(&check);
        g_main_loop_unref(loop);
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
    }
    g_object_unref(listener);
}

}  // namespace doziv
