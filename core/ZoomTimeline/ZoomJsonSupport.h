#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small helpers shared by the zoom timeline records: optional members that are left out when absent,
// the sidecar's date form, and bounded pass-through values.
namespace doziv::zoomjson {

using SystemTime = json::SystemTime;

template <typename T>
void putOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// Sidecar dates: ISO 8601 in UTC without fractional seconds. Reading also takes a fraction (dropped
// on the next write) so that a date written by another tool does not make a record unreadable.
std::string encodeDate(SystemTime time);
SystemTime decodeDate(const Json& value, std::string_view path);
std::optional<SystemTime> optionalDate(const Json& object, std::string_view key, std::string_view path);
// Missing, null or unreadable gives nullopt.
std::optional<SystemTime> lenientDate(const Json& object, std::string_view key);

// Guide document dates: whole seconds only; a date with a fraction does not read.
SystemTime strictDate(const Json& value, std::string_view path);
std::optional<SystemTime> optionalStrictDate(const Json& object, std::string_view key, std::string_view path);
void putDate(Json& object, const char* key, const std::optional<SystemTime>& date);

// A member kept as it was read (records owned by other parts of the system): it must have the given
// JSON type, hold only finite numbers and nest no deeper than kMaximumDepth.
inline constexpr int kMaximumDepth = 64;
enum class ValueKind { object, array };
std::optional<Json> optionalValue(const Json& object, std::string_view key, ValueKind kind,
                                  std::string_view path);
void checkPassThrough(const Json& value, std::string_view path);

std::optional<std::vector<std::string>> optionalStringList(const Json& object, std::string_view key,
                                                           std::string_view path);
// A colour: an array of numbers (any length is kept; writers store four).
std::vector<double> decodeColor(const Json& value, std::string_view path);
std::optional<std::vector<double>> optionalColor(const Json& object, std::string_view key,
                                                 std::string_view path);

[[noreturn]] void fail(std::string_view path, std::string_view problem);
std::string joinPath(std::string_view path, std::string_view key);
// The member, or nullptr when missing or null.
const Json* member(const Json& object, std::string_view key);
// The member; missing or null fails with "path.key: missing".
const Json& required(const Json& object, std::string_view key, std::string_view path);

}  // namespace doziv::zoomjson
