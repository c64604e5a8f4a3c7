#include "Device/Linux/PulseDeviceList.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace doziv::PulseDeviceList {

namespace {
struct State {
    pa_threaded_mainloop* loop = nullptr;
    Result result;
    int pending = 0;
};

const char* prop(pa_proplist* list, const char* key) {
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? value : "";
}
}  // namespace

Result list() {
    State state;
    state.loop = pa_threaded_mainloop_new();
    if (!state.loop) return {};
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(state.loop), "Doziv device list");
    if (!context) {
        pa_threaded_mainloop_free(state.loop);
        return {};
    }
    pa_context_set_state_callback(
        context,
        [](pa_context*, void* user) { pa_threaded_mainloop_signal(static_cast<State*>(user)->loop, 0); },
        &state);
    pa_threaded_mainloop_lock(state.loop);
    bool ready = false;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(state.loop) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            pa_context_state_t s = pa_context_get_state(context);
            if (s == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(s) || std::chrono::steady_clock::now() > deadline) break;
            pa_threaded_mainloop_wait(state.loop);  // the state callback signals every change
        }
    }
    if (ready) {
        state.pending = 2;
        pa_operation* server = pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* user) {
                auto* st = static_cast<State*>(user);
                if (info && info->default_source_name)
                    st->result.defaultSourceName = info->default_source_name;
                st->pending--;
                pa_threaded_mainloop_signal(st->loop, 0);
            },
            &state);
        pa_operation* sources = pa_context_get_source_info_list(
            context,
            [](pa_context*, const pa_source_info* info, int eol, void* user) {
                auto* st = static_cast<State*>(user);
                if (eol) {
                    st->pending--;
                    pa_threaded_mainloop_signal(st->loop, 0);
                    return;
                }
                if (!info || info->monitor_of_sink != PA_INVALID_INDEX) return;
                CaptureDeviceDescription d;
                d.uniqueID = info->name ? info->name : "";
                d.localizedName = info->description ? info->description : d.uniqueID;
                // Bus and form factor stand in for the model ("usb", "bluetooth", "internal").
                d.modelID = std::string(prop(info->proplist, PA_PROP_DEVICE_BUS)) + " " +
                            prop(info->proplist, PA_PROP_DEVICE_FORM_FACTOR) + " " +
                            prop(info->proplist, PA_PROP_DEVICE_API);
                if (std::string(prop(info->proplist, PA_PROP_DEVICE_FORM_FACTOR)) == "internal")
                    d.modelID += " builtin";
                d.manufacturer = prop(info->proplist, PA_PROP_DEVICE_VENDOR_NAME);
                d.isConnected = true;
                st->result.sources.push_back(std::move(d));
            },
            &state);
        while (state.pending > 0 && pa_context_get_state(context) == PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(state.loop);
        if (server) pa_operation_unref(server);
        if (sources) pa_operation_unref(sources);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_unlock(state.loop);
    pa_threaded_mainloop_stop(state.loop);
    pa_threaded_mainloop_free(state.loop);
    return ready ? state.result : Result{};
}

}  // namespace doziv::PulseDeviceList
