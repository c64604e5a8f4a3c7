#include "Utilities/MediaTime.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace doziv {

namespace {

using Int128 = __int128;

constexpr Int128 kInt64Max = std::numeric_limits<int64_t>::max();
constexpr Int128 kInt64Min = std::numeric_limits<int64_t>::min();

MediaTime makeFlagged(uint32_t extraFlags) {
    MediaTime time;
    time.value = 0;
    time.timescale = 0;
    time.flags = MediaTime::Valid | extraFlags;
    return time;
}

// numerator / denominator (denominator > 0) rounded as asked; `inexact` reports a non-zero remainder.
Int128 divideRounding(Int128 numerator, Int128 denominator, MediaTime::Rounding rounding, bool& inexact) {
    Int128 quotient = numerator / denominator;  // truncates toward zero
    Int128 remainder = numerator % denominator;
    inexact = remainder != 0;
    if (!inexact) return quotient;
    const bool negative = numerator < 0;
    const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    switch (rounding) {
        case MediaTime::Rounding::TowardZero:
            return quotient;
        case MediaTime::Rounding::AwayFromZero:
            return negative ? quotient - 1 : quotient + 1;
        case MediaTime::Rounding::TowardPositiveInfinity:
            return negative ? quotient : quotient + 1;
        case MediaTime::Rounding::TowardNegativeInfinity:
            return negative ? quotient - 1 : quotient;
        case MediaTime::Rounding::HalfAwayFromZero:
        case MediaTime::Rounding::QuickTime:  // resolved by the caller
            if (twice >= denominator) return negative ? quotient - 1 : quotient + 1;
            return quotient;
    }
    return quotient;
}

// A numeric result, or +/- infinity when the value does not fit in int64.
MediaTime saturated(Int128 value, int32_t timescale, uint32_t extraFlags) {
    if (value > kInt64Max) return MediaTime::positiveInfinity();
    if (value < kInt64Min) return MediaTime::negativeInfinity();
    MediaTime time(static_cast<int64_t>(value), timescale);
    time.flags |= extraFlags;
    return time;
}

// Rank of the non-numeric kinds in CMTimeCompare's order; numeric times rank 1.
int kindRank(const MediaTime& time) {
    if (!time.isValid()) return 4;
    if (time.flags & MediaTime::PositiveInfinity) return 3;
    if (time.flags & MediaTime::NegativeInfinity) return 0;
    if (time.flags & MediaTime::Indefinite) return 2;
    return 1;
}

// Shared by add and subtract: `sign` is +1 or -1 applied to b.
MediaTime addSigned(const MediaTime& a, const MediaTime& b, int sign) {
    if (!a.isValid() || !b.isValid()) return MediaTime::invalid();
    const bool aPos = a.flags & MediaTime::PositiveInfinity, aNeg = a.flags & MediaTime::NegativeInfinity;
    bool bPos = b.flags & MediaTime::PositiveInfinity, bNeg = b.flags & MediaTime::NegativeInfinity;
    if (sign < 0) std::swap(bPos, bNeg);
    if ((aPos && bNeg) || (aNeg && bPos)) return MediaTime::invalid();
    if (aPos || bPos) return MediaTime::positiveInfinity();
    if (aNeg || bNeg) return MediaTime::negativeInfinity();
    if (a.isIndefinite() || b.isIndefinite()) return MediaTime::indefinite();
    if (a.timescale <= 0 || b.timescale <= 0) return MediaTime::invalid();

    const uint32_t rounded = (a.flags | b.flags) & MediaTime::HasBeenRounded;
    if (a.timescale == b.timescale) {
        return saturated(Int128(a.value) + sign * Int128(b.value), a.timescale, rounded);
    }
    const int64_t lcm = std::lcm(int64_t(a.timescale), int64_t(b.timescale));
    if (lcm <= std::numeric_limits<int32_t>::max()) {
        const Int128 value =
            Int128(a.value) * (lcm / a.timescale) + sign * Int128(b.value) * (lcm / b.timescale);
        return saturated(value, static_cast<int32_t>(lcm), rounded);
    }
    // The exact sum is (a.v * b.ts ± b.v * a.ts) / (a.ts * b.ts); rescale it once onto the larger timescale.
    // Magnitudes stay below 2^127: 2^63 * 2^31 * 2 * 2^31.
    const int32_t timescale = std::max(a.timescale, b.timescale);
    const Int128 numerator = Int128(a.value) * b.timescale + sign * Int128(b.value) * a.timescale;
    const Int128 denominator = Int128(a.timescale) * b.timescale;
    bool inexact = false;
    const Int128 value =
        divideRounding(numerator * timescale, denominator, MediaTime::Rounding::HalfAwayFromZero, inexact);
    return saturated(value, timescale, rounded | (inexact ? uint32_t(MediaTime::HasBeenRounded) : 0u));
}

// Infinite and indefinite times through multiplication: infinities flip sign with a negative factor.
MediaTime scaledNonNumeric(const MediaTime& time, bool negativeFactor) {
    if (!time.isValid()) return MediaTime::invalid();
    if (time.isIndefinite()) return MediaTime::indefinite();
    const bool positive = time.flags & MediaTime::PositiveInfinity;
    return (positive != negativeFactor) ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
}

}  // namespace

MediaTime MediaTime::positiveInfinity() {
    return makeFlagged(PositiveInfinity);
}
MediaTime MediaTime::negativeInfinity() {
    return makeFlagged(NegativeInfinity);
}
MediaTime MediaTime::indefinite() {
    return makeFlagged(Indefinite);
}

MediaTime MediaTime::fromSeconds(double seconds, int32_t preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0) return invalid();
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    // A value too large for the preferred timescale is kept on a coarser one rather than lost.
    int32_t timescale = preferredTimescale;
    while (true) {
        const double scaled = seconds * static_cast<double>(timescale);
        const double rounded = std::round(scaled);  // half away from zero
        if (std::fabs(rounded) < 9.2233720368547758e18) {
            MediaTime time(static_cast<int64_t>(rounded), timescale);
            if (rounded != scaled || timescale != preferredTimescale) time.flags |= HasBeenRounded;
            return time;
        }
        if (timescale == 1) return seconds > 0 ? positiveInfinity() : negativeInfinity();
        timescale /= 2;
    }
}

double MediaTime::seconds() const {
    if (!isValid() || (flags & Indefinite)) return std::numeric_limits<double>::quiet_NaN();
    if (flags & PositiveInfinity) return std::numeric_limits<double>::infinity();
    if (flags & NegativeInfinity) return -std::numeric_limits<double>::infinity();
    if (timescale <= 0) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / static_cast<double>(timescale);
}

MediaTime MediaTime::convertScale(int32_t newTimescale, Rounding rounding) const {
    if (!isValid() || newTimescale <= 0) return invalid();
    if (!isNumeric()) return *this;
    if (timescale <= 0) return invalid();
    if (newTimescale == timescale) return *this;

    Rounding effective = rounding;
    if (rounding == Rounding::QuickTime) {
        effective = newTimescale < timescale ? Rounding::TowardZero : Rounding::HalfAwayFromZero;
    }
    bool inexact = false;
    Int128 converted = divideRounding(Int128(value) * newTimescale, timescale, effective, inexact);
    if (rounding == Rounding::QuickTime && value < 0 && converted == 0) converted = -1;
    return saturated(converted, newTimescale,
                     (flags & HasBeenRounded) | (inexact ? uint32_t(HasBeenRounded) : 0u));
}

MediaTime MediaTime::ceil(int32_t newTimescale) const {
    return convertScale(newTimescale, Rounding::TowardPositiveInfinity);
}

MediaTime operator+(const MediaTime& a, const MediaTime& b) {
    return addSigned(a, b, +1);
}
MediaTime operator-(const MediaTime& a, const MediaTime& b) {
    return addSigned(a, b, -1);
}

MediaTime MediaTime::multiply(int32_t factor) const {
    if (!isNumeric()) return scaledNonNumeric(*this, factor < 0);
    if (timescale <= 0) return invalid();
    return saturated(Int128(value) * factor, timescale, flags & HasBeenRounded);
}

MediaTime MediaTime::multiplyByRatio(int32_t multiplier, int32_t divisor) const {
    if (divisor == 0) return invalid();
    if (!isNumeric()) return scaledNonNumeric(*this, (multiplier < 0) != (divisor < 0));
    if (timescale <= 0) return invalid();
    Int128 numerator = Int128(value) * multiplier;
    Int128 denominator = divisor;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    bool inexact = false;
    const Int128 result = divideRounding(numerator, denominator, Rounding::HalfAwayFromZero, inexact);
    return saturated(result, timescale, (flags & HasBeenRounded) | (inexact ? uint32_t(HasBeenRounded) : 0u));
}

int MediaTime::compare(const MediaTime& a, const MediaTime& b) {
    const int rankA = kindRank(a), rankB = kindRank(b);
    if (rankA != rankB) return rankA < rankB ? -1 : 1;
    if (rankA != 1) return 0;
    if (a.timescale <= 0 || b.timescale <= 0) {
        // Valid-flagged but malformed; order by timescale presence so the ordering stays total.
        if (a.timescale == b.timescale) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
        return a.timescale < b.timescale ? -1 : 1;
    }
    const Int128 left = Int128(a.value) * b.timescale;
    const Int128 right = Int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

MediaTime MediaTime::minimum(const MediaTime& a, const MediaTime& b) {
    return compare(b, a) < 0 ? b : a;
}
MediaTime MediaTime::maximum(const MediaTime& a, const MediaTime& b) {
    return compare(b, a) > 0 ? b : a;
}

std::string MediaTime::debugDescription() const {
    if (!isValid()) return "{INVALID}";
    if (flags & PositiveInfinity) return "{+INFINITY}";
    if (flags & NegativeInfinity) return "{-INFINITY}";
    if (flags & Indefinite) return "{INDEFINITE}";
    return fmt::format("{{{}/{} = {:.3f}{}}}", value, timescale, seconds(),
                       (flags & HasBeenRounded) ? ", rounded" : "");
}

}  // namespace doziv
