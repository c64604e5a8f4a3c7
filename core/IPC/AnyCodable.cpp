#include "IPC/AnyCodable.h"

#include <cmath>

namespace doziv {

AnyCodable::AnyCodable(const std::vector<std::string>& strings) {
    List list;
    list.reserve(strings.size());
    for (const auto& text : strings) list.emplace_back(text);
    value_ = std::move(list);
}

namespace {
// Matches the command reader's bound: a value that deep never comes from a sound client, and the
// reader below recurses once per level.
constexpr int kMaximumDepth = 64;
}  // namespace

AnyCodable AnyCodable::fromJson(const Json& value) {
    return fromJson(value, 0);
}

AnyCodable AnyCodable::fromJson(const Json& value, int depth) {
    if (depth >= kMaximumDepth && (value.is_array() || value.is_object())) {
        throw JsonError("values are nested deeper than " + std::to_string(kMaximumDepth) + " levels");
    }
    switch (value.type()) {
        case Json::value_t::number_integer:
            return AnyCodable(value.get<int64_t>());
        case Json::value_t::number_unsigned: {
            uint64_t number = value.get<uint64_t>();
            if (number <= static_cast<uint64_t>(INT64_MAX)) return AnyCodable(static_cast<int64_t>(number));
            return AnyCodable(static_cast<double>(number));
        }
        case Json::value_t::number_float:
            return AnyCodable(value.get<double>());
        case Json::value_t::boolean:
            return AnyCodable(value.get<bool>());
        case Json::value_t::string:
            return AnyCodable(value.get<std::string>());
        case Json::value_t::array: {
            List list;
            list.reserve(value.size());
            for (const auto& element : value) list.push_back(fromJson(element, depth + 1));
            return AnyCodable(std::move(list));
        }
        case Json::value_t::object: {
            Map map;
            for (const auto& [key, member] : value.items()) map.emplace(key, fromJson(member, depth + 1));
            return AnyCodable(std::move(map));
        }
        default:
            return AnyCodable();
    }
}

Json AnyCodable::toJson() const {
    struct Writer {
        Json operator()(const Null&) const { return nullptr; }
        Json operator()(int64_t value) const { return value; }
        Json operator()(double value) const {
            if (!std::isfinite(value)) throw JsonError("Unable to encode a non-finite number as JSON");
            return value;
        }
        Json operator()(bool value) const { return value; }
        Json operator()(const std::string& value) const { return value; }
        Json operator()(const List& list) const {
            Json array = Json::array();
            for (const auto& element : list) array.push_back(element.toJson());
            return array;
        }
        Json operator()(const Map& map) const { return anyCodableMapToJson(map); }
    };
    return std::visit(Writer{}, value_);
}

AnyCodableMap anyCodableMapFromJson(const Json& object) {
    if (!object.is_object()) throw JsonError("expected an object");
    AnyCodableMap map;
    for (const auto& [key, member] : object.items()) map.emplace(key, AnyCodable::fromJson(member, 1));
    return map;
}

Json anyCodableMapToJson(const AnyCodableMap& map) {
    Json object = Json::object();
    for (const auto& [key, member] : map) object[key] = member.toJson();
    return object;
}

}  // namespace doziv
