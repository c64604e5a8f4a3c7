#include "Audio/Linux/PulseSinkInputs.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace doziv {

namespace {
std::string property(const pa_proplist* list, const char* key) {
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? value : "";
}
}  // namespace

std::vector<PulseSinkInput> PulseSinkInputs::list(PulseContext& context) {
    std::vector<PulseSinkInput> out;
    PulseContext::Lock lock(context);
    auto callback = [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        if (eol || !info) return;
        PulseSinkInput input;
        input.index = info->index;
        input.sink = info->sink;
        input.applicationName = property(info->proplist, PA_PROP_APPLICATION_NAME);
        input.applicationId = property(info->proplist, PA_PROP_APPLICATION_ID);
        input.processBinary = property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        const std::string pid = property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        int64_t value = -1;
        if (!pid.empty() && std::from_chars(pid.data(), pid.data() + pid.size(), value).ec == std::errc())
            input.processId = value;
        static_cast<std::vector<PulseSinkInput>*>(userdata)->push_back(std::move(input));
    };
    context.waitFor(pa_context_get_sink_input_info_list(context.context(), callback, &out),
                    std::chrono::milliseconds(3000), lock);
    return out;
}

bool PulseSinkInputs::isLeftOut(const PulseSinkInput& input, const std::vector<std::string>& excluded,
                                int64_t ownProcessId) {
    if (input.processId >= 0 && input.processId == ownProcessId) return true;
    return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& name) {
        return !name.empty() &&
               (name == input.applicationId || name == input.applicationName || name == input.processBinary);
    });
}

}  // namespace doziv
