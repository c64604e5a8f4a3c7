#pragma once
// The back ends of one kind (screen stream, microphone, system audio, camera layer, device platform),
// in order of preference. Each kind has one registry that lists its implementations; the first whose
// probe says the running session offers it is used. Adding a back end (a Wayland one beside X11, say)
// is one more entry in that list.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

template <typename Product>
class BackendRegistry {
public:
    struct Entry {
        std::string name;                // the component log lines name: "X11", "PulseAudio", "V4L2"
        std::function<bool()> isUsable;  // none: always usable
        std::function<Product()> make;
    };

    explicit BackendRegistry(std::vector<Entry> entries) : entries_(std::move(entries)) {
        if (entries_.empty()) throw std::invalid_argument("a back-end registry needs at least one entry");
    }

    // The first usable entry. When the session offers none, the first entry all the same: its own
    // failure then says what is missing (no X display, no sound server) better than a generic one.
    const Entry& chosen() const {
        for (const auto& entry : entries_)
            if (!entry.isUsable || entry.isUsable()) return entry;
        return entries_.front();
    }
    // Whether any entry's probe passes.
    bool hasUsable() const {
        for (const auto& entry : entries_)
            if (!entry.isUsable || entry.isUsable()) return true;
        return false;
    }
    Product make() const { return chosen().make(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace doziv
