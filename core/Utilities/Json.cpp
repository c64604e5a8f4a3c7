#include "Utilities/Json.h"

#include <openssl/rand.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>

namespace doziv {
namespace json {
namespace {

std::string joinPath(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    if (key.empty()) return std::string(path);
    std::string result(path);
    result += '.';
    result += key;
    return result;
}

[[noreturn]] void fail(std::string_view location, std::string_view problem) {
    if (location.empty()) throw JsonError(std::string(problem));
    throw JsonError(fmt::format("{}: {}", location, problem));
}

// Finds `key` without inserting: non-const operator[] would add a null to the caller's value.
const Json* member(const Json& object, std::string_view key, std::string_view path) {
    if (!object.is_object()) fail(path, "expected an object");
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* memberOrNull(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

enum class IntProblem { none, notInteger, outOfRange };

// 2^63 and 2^64 are exact doubles; a double must be strictly below them to fit.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

IntProblem toInt64(const Json& value, int64_t& out) {
    switch (value.type()) {
        case Json::value_t::number_integer:
            out = value.get<int64_t>();
            return IntProblem::none;
        case Json::value_t::number_unsigned: {
            uint64_t u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return IntProblem::outOfRange;
            out = static_cast<int64_t>(u);
            return IntProblem::none;
        }
        case Json::value_t::number_float: {
            double d = value.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d) return IntProblem::notInteger;
            if (d < -kTwoPow63 || d >= kTwoPow63) return IntProblem::outOfRange;
            out = static_cast<int64_t>(d);
            return IntProblem::none;
        }
        default:
            return IntProblem::notInteger;
    }
}

enum class UIntProblem { none, notInteger, negative, outOfRange };

UIntProblem toUInt64(const Json& value, uint64_t& out) {
    switch (value.type()) {
        case Json::value_t::number_unsigned:
            out = value.get<uint64_t>();
            return UIntProblem::none;
        case Json::value_t::number_integer: {
            int64_t i = value.get<int64_t>();
            if (i < 0) return UIntProblem::negative;
            out = static_cast<uint64_t>(i);
            return UIntProblem::none;
        }
        case Json::value_t::number_float: {
            double d = value.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d) return UIntProblem::notInteger;
            if (d < 0) return d == 0 ? (out = 0, UIntProblem::none) : UIntProblem::negative;
            if (d >= kTwoPow64) return UIntProblem::outOfRange;
            out = static_cast<uint64_t>(d);
            return UIntProblem::none;
        }
        default:
            return UIntProblem::notInteger;
    }
}

int64_t readInt(const Json& value, std::string_view location) {
    int64_t result = 0;
    switch (toInt64(value, result)) {
        case IntProblem::none:
            return result;
        case IntProblem::notInteger:
            fail(location, "expected an integer");
        case IntProblem::outOfRange:
            fail(location, "out of range");
    }
    return result;
}

double readDouble(const Json& value, std::string_view location) {
    if (!value.is_number()) fail(location, "expected a number");
    double d = value.get<double>();
    if (!std::isfinite(d)) fail(location, "expected a finite number");
    return d;
}

std::string readString(const Json& value, std::string_view location) {
    if (!value.is_string()) fail(location, "expected a string");
    return value.get<std::string>();
}

bool readBool(const Json& value, std::string_view location) {
    if (!value.is_boolean()) fail(location, "expected a boolean");
    return value.get<bool>();
}

const Json& requireMember(const Json& object, std::string_view key, std::string_view path) {
    const Json* value = member(object, key, path);
    if (!value) fail(joinPath(path, key), "missing");
    return *value;
}

const Json* optionalMember(const Json& object, std::string_view key, std::string_view path) {
    const Json* value = member(object, key, path);
    if (!value || value->is_null()) return nullptr;
    return value;
}

// An optional member read by `read`, which names its problems at path.key.
template <typename Read>
auto optionalValue(const Json& object, std::string_view key, std::string_view path, Read read)
    -> std::optional<decltype(read(object, path))> {
    const Json* value = optionalMember(object, key, path);
    if (!value) return std::nullopt;
    return read(*value, joinPath(path, key));
}

// Serialises strings through nlohmann (its escaping and UTF-8 check), adding "\/" for every "/".
// Only string leaves are touched, so numbers and structure can never be altered.
void writeEscapingSlashes(const Json& value, std::string& out) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, element] : value.items()) {
                if (!first) out += ',';
                first = false;
                writeEscapingSlashes(Json(key), out);
                out += ':';
                writeEscapingSlashes(element, out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                writeEscapingSlashes(element, out);
            }
            out += ']';
            break;
        }
        case Json::value_t::string: {
            std::string text = value.dump(-1, ' ', false, Json::error_handler_t::strict);
            for (char c : text) {
                if (c == '/') out += '\\';
                out += c;
            }
            break;
        }
        default:
            out += value.dump();
            break;
    }
}

template <typename Body>
std::string guardedDump(const Json& value, Body body) {
    checkFinite(value);
    try {
        return body();
    } catch (const Json::exception& error) {
        // Invalid UTF-8 in a string is the only way a checked value can fail to serialise.
        throw JsonError(fmt::format("cannot write JSON: {}", error.what()));
    }
}

// Days since 1970-01-01 for a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeapYear(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool readDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

constexpr int64_t kReferenceDateUnixSeconds = 978307200;

}  // namespace

const Json& requireObject(const Json& object, std::string_view path) {
    if (!object.is_object()) fail(path, "expected an object");
    return object;
}

std::string requiredString(const Json& object, std::string_view key, std::string_view path) {
    return readString(requireMember(object, key, path), joinPath(path, key));
}

int64_t requiredInt(const Json& object, std::string_view key, std::string_view path) {
    return readInt(requireMember(object, key, path), joinPath(path, key));
}

uint64_t requiredUInt(const Json& object, std::string_view key, std::string_view path) {
    const Json& value = requireMember(object, key, path);
    uint64_t result = 0;
    switch (toUInt64(value, result)) {
        case UIntProblem::none:
            break;
        case UIntProblem::notInteger:
            fail(joinPath(path, key), "expected an integer");
        case UIntProblem::negative:
            fail(joinPath(path, key), "expected a non-negative integer");
        case UIntProblem::outOfRange:
            fail(joinPath(path, key), "out of range");
    }
    return result;
}

double requiredDouble(const Json& object, std::string_view key, std::string_view path) {
    return readDouble(requireMember(object, key, path), joinPath(path, key));
}

bool requiredBool(const Json& object, std::string_view key, std::string_view path) {
    return readBool(requireMember(object, key, path), joinPath(path, key));
}

std::optional<std::string> optionalString(const Json& object, std::string_view key, std::string_view path) {
    return optionalValue(object, key, path, readString);
}

std::optional<int64_t> optionalInt(const Json& object, std::string_view key, std::string_view path) {
    return optionalValue(object, key, path, readInt);
}

std::optional<double> optionalDouble(const Json& object, std::string_view key, std::string_view path) {
    return optionalValue(object, key, path, readDouble);
}

std::optional<bool> optionalBool(const Json& object, std::string_view key, std::string_view path) {
    return optionalValue(object, key, path, readBool);
}

const Json* optionalObject(const Json& object, std::string_view key, std::string_view path) {
    const Json* value = optionalMember(object, key, path);
    if (value && !value->is_object()) fail(joinPath(path, key), "expected an object");
    return value;
}

std::optional<std::string> lenientString(const Json& object, std::string_view key) {
    const Json* value = memberOrNull(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<int64_t> lenientInt(const Json& object, std::string_view key) {
    const Json* value = memberOrNull(object, key);
    int64_t result = 0;
    if (!value || toInt64(*value, result) != IntProblem::none) return std::nullopt;
    return result;
}

std::optional<double> lenientDouble(const Json& object, std::string_view key) {
    const Json* value = memberOrNull(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    double d = value->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> lenientBool(const Json& object, std::string_view key) {
    const Json* value = memberOrNull(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

void checkFinite(const Json& value, std::string_view path) {
    switch (value.type()) {
        case Json::value_t::number_float:
            if (!std::isfinite(value.get<double>()))
                fail(path.empty() ? "value" : path, "not a finite number");
            break;
        case Json::value_t::object:
            for (const auto& [key, element] : value.items()) checkFinite(element, joinPath(path, key));
            break;
        case Json::value_t::array: {
            size_t index = 0;
            for (const auto& element : value) {
                checkFinite(element, fmt::format("{}[{}]", path, index));
                ++index;
            }
            break;
        }
        default:
            break;
    }
}

std::string dump(const Json& value) {
    return guardedDump(value, [&] { return value.dump(-1, ' ', false, Json::error_handler_t::strict); });
}

std::string dumpEscapingSlashes(const Json& value) {
    return guardedDump(value, [&] {
        std::string out;
        writeEscapingSlashes(value, out);
        return out;
    });
}

std::string dumpPretty(const Json& value) {
    return guardedDump(value, [&] { return value.dump(2, ' ', false, Json::error_handler_t::strict); });
}

Json parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        throw JsonError(fmt::format("JSON syntax error at byte {}: {}", error.byte, error.what()));
    } catch (const Json::exception& error) {
        throw JsonError(fmt::format("JSON syntax error: {}", error.what()));
    }
}

double toReferenceSeconds(SystemTime time) {
    // Subtract in integers first so a present-day date keeps its sub-microsecond part.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()) -
                       std::chrono::seconds(kReferenceDateUnixSeconds);
    const int64_t ns = since.count();
    return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

SystemTime fromReferenceSeconds(double seconds) {
    // system_clock counts nanoseconds in int64: 1677 to 2262.
    constexpr double kUnixLimit = 9.2e9;
    if (!std::isfinite(seconds) ||
        std::fabs(seconds + static_cast<double>(kReferenceDateUnixSeconds)) > kUnixLimit)
        throw JsonError(fmt::format("date out of range: {}", seconds));
    const double whole = std::floor(seconds);
    const auto ns = static_cast<int64_t>(std::llround((seconds - whole) * 1e9));
    const auto duration = std::chrono::seconds(static_cast<int64_t>(whole) + kReferenceDateUnixSeconds) +
                          std::chrono::nanoseconds(ns);
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(duration));
}

std::string toIso8601(SystemTime time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t secondOfDay = seconds - days * 86400;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", y, m, d, secondOfDay / 3600,
                       secondOfDay / 60 % 60, secondOfDay % 60);
}

std::optional<SystemTime> fromIso8601(std::string_view text, bool allowFraction) {
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    int64_t nanoseconds = 0;
    if (pos < text.size() && text[pos] == '.') {
        if (!allowFraction) return std::nullopt;
        ++pos;
        size_t digits = 0;
        int64_t scale = 100'000'000;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 9) {
                nanoseconds += (text[pos] - '0') * scale;
                scale /= 10;
            }
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
    }

    int offsetSeconds = 0;
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == 'Z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '+' ? 1 : -1;
        ++pos;
        int offsetHours, offsetMinutes;
        if (!readDigits(text, pos, 2, offsetHours) || !expect(text, pos, ':') ||
            !readDigits(text, pos, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const int64_t unixSeconds =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
        minute * 60 + second - offsetSeconds;
    // system_clock counts nanoseconds in int64: 1677 to 2262. Dates outside it are not readable dates.
    constexpr int64_t kUnixLimit = 9'200'000'000;
    if (unixSeconds > kUnixLimit || unixSeconds < -kUnixLimit) return std::nullopt;
    const auto duration = std::chrono::seconds(unixSeconds) + std::chrono::nanoseconds(nanoseconds);
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(duration));
}

}  // namespace json

std::string makeUuidString() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // The kernel's generator is the fallback; a UUID is never made from a predictable source.
        std::ifstream random("/dev/urandom", std::ios::binary);
        if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes))
            throw Error("cannot read random bytes for a UUID");
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

bool isUuidString(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace doziv
