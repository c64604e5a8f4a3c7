#pragma once
#include <compare>
#include <cstdint>
#include <string>

namespace doziv {

// A rational time with CMTime semantics: value / timescale seconds, with invalid, +/- infinity and
// indefinite flags. Conversions between timescales round half away from zero (CMTime's default
// rounding); arithmetic on mixed timescales happens on the least common multiple when it fits in
// int32, else on the larger timescale (rounded once, HasBeenRounded set). Results beyond int64 saturate
// to +/- infinity.
struct MediaTime {
    enum Flags : uint32_t {
        Valid = 1u << 0,
        HasBeenRounded = 1u << 1,
        PositiveInfinity = 1u << 2,
        NegativeInfinity = 1u << 3,
        Indefinite = 1u << 4,
    };
    enum class Rounding {
        HalfAwayFromZero,
        TowardZero,
        AwayFromZero,
        QuickTime,
        TowardPositiveInfinity,
        TowardNegativeInfinity
    };

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;

    constexpr MediaTime() = default;
    constexpr MediaTime(int64_t value, int32_t timescale)
        : value(value), timescale(timescale), flags(timescale > 0 ? uint32_t(Valid) : 0u) {}

    static constexpr MediaTime invalid() { return MediaTime(); }
    static constexpr MediaTime zero() { return MediaTime(0, 1); }
    static MediaTime positiveInfinity();
    static MediaTime negativeInfinity();
    static MediaTime indefinite();
    // CMTimeMakeWithSeconds: seconds rounded to the preferred timescale.
    static MediaTime fromSeconds(double seconds, int32_t preferredTimescale);

    bool isValid() const { return (flags & Valid) != 0; }
    bool isNumeric() const {
        return (flags & (Valid | PositiveInfinity | NegativeInfinity | Indefinite)) == Valid;
    }
    bool isIndefinite() const { return isValid() && (flags & Indefinite); }
    bool isPositiveInfinity() const { return isValid() && (flags & PositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & NegativeInfinity); }

    double seconds() const;  // NaN when invalid or indefinite, +/-inf for infinities
    // CMTimeConvertScale. Sets HasBeenRounded when the value changed; a result beyond int64 saturates to
    // +/- infinity. QuickTime rounding truncates toward zero when the timescale shrinks, rounds half away
    // from zero when it grows, and never turns a negative time into zero (it keeps -1 unit).
    MediaTime convertScale(int32_t newTimescale, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // The time on `newTimescale`, rounded up to whole units (used for frame durations).
    MediaTime ceil(int32_t newTimescale) const;

    friend MediaTime operator+(const MediaTime& a, const MediaTime& b);    // CMTimeAdd
    friend MediaTime operator-(const MediaTime& a, const MediaTime& b);    // CMTimeSubtract
    MediaTime multiply(int32_t factor) const;                              // CMTimeMultiply
    MediaTime multiplyByRatio(int32_t multiplier, int32_t divisor) const;  // CMTimeMultiplyByRatio
    // CMTimeCompare ordering: -inf < numeric < indefinite < +inf < invalid; numeric times compare as exact
    // rationals (1/2 == 2/4), every invalid time equals every other.
    static int compare(const MediaTime& a, const MediaTime& b);
    friend bool operator==(const MediaTime& a, const MediaTime& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b) {
        return compare(a, b) <=> 0;
    }
    static MediaTime minimum(const MediaTime& a, const MediaTime& b);
    static MediaTime maximum(const MediaTime& a, const MediaTime& b);
    std::string debugDescription() const;
};

}  // namespace doziv
