#pragma once
// Named performance intervals of the render and preview code. Linux has no signpost facility the app's
// users could read, so an interval becomes two lines on the DozivRuvozoduLog route:
//   "[com.doziv.ruvozodu:ZoomPipeline] begin ZoomExport #3"
//   "[com.doziv.ruvozodu:ZoomPipeline] end ZoomExport #3 (1234.567 ms)"
// The id pairs begin and end when intervals of one name overlap.
#include "Utilities/Clock.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace doziv {

struct DozivSignposts {
    static constexpr std::string_view subsystem = "com.doziv.ruvozodu";
    static constexpr std::string_view category = "ZoomPipeline";

    // One open interval. Ends on end() or destruction, whichever comes first; movable, so an
    // asynchronous operation can carry it into its completion handler.
    class Interval {
    public:
        Interval() = default;
        Interval(Interval&& other) noexcept { *this = std::move(other); }
        Interval& operator=(Interval&& other) noexcept;
        ~Interval() { end(); }
        void end();
        bool isOpen() const { return name_ != nullptr; }

    private:
        friend struct DozivSignposts;
        const char* name_ = nullptr;
        uint64_t id_ = 0;
        std::chrono::nanoseconds start_{0};
    };

    // Names are static texts ("ZoomExport", "PreviewHotSwap"); they are kept by pointer.
    static Interval beginInterval(const char* name);

    // Runs `body` inside an interval of that name and returns its result; the interval ends whether the
    // body returns or throws, and an exception reaches the caller unchanged.
    template <typename Body>
    static decltype(auto) interval(const char* name, Body&& body) {
        Interval scope = beginInterval(name);
        return std::forward<Body>(body)();
    }

    // Off: intervals begun afterwards print nothing. On by default.
    static void setEnabled(bool enabled);
    static bool isEnabled();
    // The clock intervals are measured on; tests pass a ManualClock, nullptr restores the system clock.
    static void setClock(std::shared_ptr<Clock> clock);
};

}  // namespace doziv
