#pragma once
#include "Utilities/Json.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace doziv {

// One free-form JSON value in the protocol's parameter and data maps: an integer, a double, a
// Boolean, a string, a list, a map or null. Integers of any width are held as 64-bit values so that
// a count is never silently written as null.
class AnyCodable;
using AnyCodableMap = std::map<std::string, AnyCodable>;

class AnyCodable {
public:
    struct Null {
        friend bool operator==(const Null&, const Null&) = default;
    };
    using List = std::vector<AnyCodable>;
    using Map = AnyCodableMap;
    using Value = std::variant<Null, int64_t, double, bool, std::string, List, Map>;

    AnyCodable() = default;
    AnyCodable(std::nullptr_t) {}
    AnyCodable(bool value) : value_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) AnyCodable(T value) : value_(fromIntegral(value)) {}
    AnyCodable(double value) : value_(value) {}
    AnyCodable(float value) : value_(static_cast<double>(value)) {}
    AnyCodable(const char* value) : value_(std::string(value)) {}  // not a Boolean
    AnyCodable(std::string value) : value_(std::move(value)) {}
    AnyCodable(std::string_view value) : value_(std::string(value)) {}
    AnyCodable(List value) : value_(std::move(value)) {}
    AnyCodable(Map value) : value_(std::move(value)) {}
    AnyCodable(const std::vector<std::string>& strings);

    const Value& value() const { return value_; }

    bool isNull() const { return std::holds_alternative<Null>(value_); }
    // Typed access: the held value when it is of that kind, else nullptr. No conversions between
    // kinds (a string of digits is not an integer, 1 is not a Boolean).
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    // Reads any JSON value. Integer literals within the signed 64-bit range read as integers, every
    // other number as a double. Throws JsonError only for arrays and objects nested more than 64 deep.
    static AnyCodable fromJson(const Json& value);
    // Throws JsonError for a non-finite double anywhere inside.
    Json toJson() const;

    friend bool operator==(const AnyCodable&, const AnyCodable&) = default;

private:
    friend AnyCodableMap anyCodableMapFromJson(const Json& object);
    static AnyCodable fromJson(const Json& value, int depth);

    template <std::integral T>
    static Value fromIntegral(T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (value > static_cast<T>(INT64_MAX)) return static_cast<double>(value);
        }
        return static_cast<int64_t>(value);
    }

    Value value_;
};

// Whole maps, as the protocol's records carry them.
AnyCodableMap anyCodableMapFromJson(const Json& object);  // throws JsonError when not an object
Json anyCodableMapToJson(const AnyCodableMap& map);       // throws JsonError for non-finite numbers

}  // namespace doziv
