#pragma once
#include "Utilities/Error.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

using Json = nlohmann::json;

// Thrown by the readers below; the message names the exact path ("manifest.createdAt: expected a
// number").
class JsonError : public Error {
public:
    explicit JsonError(const std::string& description) : Error(description) {}
};

namespace json {

// Typed, range-checked readers. `path` is the dotted location used in error texts.
// required*: missing or wrong type throws JsonError. optional*: missing or null gives nullopt, wrong
// type throws. lenient*: missing, null or wrong type gives nullopt (never throws).
const Json& requireObject(const Json& object, std::string_view path);
std::string requiredString(const Json& object, std::string_view key, std::string_view path = {});
int64_t requiredInt(const Json& object, std::string_view key, std::string_view path = {});
uint64_t requiredUInt(const Json& object, std::string_view key, std::string_view path = {});
double requiredDouble(const Json& object, std::string_view key, std::string_view path = {});
bool requiredBool(const Json& object, std::string_view key, std::string_view path = {});
std::optional<std::string> optionalString(const Json& object, std::string_view key,
                                          std::string_view path = {});
std::optional<int64_t> optionalInt(const Json& object, std::string_view key, std::string_view path = {});
std::optional<double> optionalDouble(const Json& object, std::string_view key, std::string_view path = {});
std::optional<bool> optionalBool(const Json& object, std::string_view key, std::string_view path = {});
// The member `key` when it is an object; nullptr when it is missing or null; throws for any other value.
const Json* optionalObject(const Json& object, std::string_view key, std::string_view path = {});
std::optional<std::string> lenientString(const Json& object, std::string_view key);
std::optional<int64_t> lenientInt(const Json& object, std::string_view key);
std::optional<double> lenientDouble(const Json& object, std::string_view key);
std::optional<bool> lenientBool(const Json& object, std::string_view key);

// Throws JsonError when the value holds NaN or an infinity anywhere (nlohmann would write null).
void checkFinite(const Json& value, std::string_view path = {});
// Compact, keys sorted, NaN/inf refused. Plain nlohmann escaping.
std::string dump(const Json& value);
// Foundation-style compact sorted output: like dump() but "/" is written as "\/".
std::string dumpEscapingSlashes(const Json& value);
// Pretty output with sorted keys (2 spaces), NaN/inf refused.
std::string dumpPretty(const Json& value);
// Parses text; syntax errors become JsonError with the position.
Json parse(std::string_view text);

// Dates. "Reference date" numbers are seconds since 2001-01-01T00:00:00Z (the encoder default).
using SystemTime = std::chrono::system_clock::time_point;
double toReferenceSeconds(SystemTime time);
SystemTime fromReferenceSeconds(double seconds);
// ISO 8601 UTC without fractions: "2026-12-17T18:28:56Z".
std::string toIso8601(SystemTime time);
// Accepts "YYYY-MM-DDTHH:MM:SSZ" and numeric offsets (+hh:mm); a fractional second is refused unless
// allowFraction. Returns nullopt when the text is not such a date.
std::optional<SystemTime> fromIso8601(std::string_view text, bool allowFraction = false);

}  // namespace json

// UUIDs as upper-case text ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
std::string makeUuidString();
bool isUuidString(std::string_view text);  // case-insensitive check of the 8-4-4-4-12 form

}  // namespace doziv
