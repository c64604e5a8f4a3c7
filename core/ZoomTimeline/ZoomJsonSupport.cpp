#include "ZoomTimeline/ZoomJsonSupport.h"

#include <fmt/format.h>

#include <cmath>

namespace doziv::zoomjson {

void fail(std::string_view path, std::string_view problem) {
    throw JsonError(fmt::format("{}: {}", path.empty() ? std::string_view("value") : path, problem));
}

std::string joinPath(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return fmt::format("{}.{}", path, key);
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

const Json& required(const Json& object, std::string_view key, std::string_view path) {
    const Json* value = member(object, key);
    if (!value) fail(joinPath(path, key), "missing");
    return *value;
}

std::string encodeDate(SystemTime time) {
    return json::toIso8601(time);
}

SystemTime decodeDate(const Json& value, std::string_view path) {
    if (!value.is_string()) fail(path, "expected a date text");
    auto date = json::fromIso8601(value.get_ref<const std::string&>(), true);
    if (!date) fail(path, "not an ISO 8601 date");
    return std::chrono::time_point_cast<std::chrono::seconds>(*date);
}

std::optional<SystemTime> optionalDate(const Json& object, std::string_view key, std::string_view path) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    return decodeDate(*value, joinPath(path, key));
}

std::optional<SystemTime> lenientDate(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    try {
        return decodeDate(*value, key);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

SystemTime strictDate(const Json& value, std::string_view path) {
    if (!value.is_string()) fail(path, "expected a date text");
    auto date = json::fromIso8601(value.get_ref<const std::string&>(), false);
    if (!date) fail(path, "not an ISO 8601 date");
    return *date;
}

std::optional<SystemTime> optionalStrictDate(const Json& object, std::string_view key,
                                             std::string_view path) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    return strictDate(*value, joinPath(path, key));
}

void putDate(Json& object, const char* key, const std::optional<SystemTime>& date) {
    if (date) object[key] = json::toIso8601(*date);
}

namespace {

// Iterative, so that hostile nesting cannot exhaust the stack.
void checkBounded(const Json& root, std::string_view path) {
    std::vector<std::pair<const Json*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaximumDepth) fail(path, "nested too deeply");
        if (value->is_number_float() && !std::isfinite(value->get<double>()))
            fail(path, "not a finite number");
        if (value->is_structured())
            for (const auto& element : *value) pending.emplace_back(&element, depth + 1);
    }
}

}  // namespace

void checkPassThrough(const Json& value, std::string_view path) {
    checkBounded(value, path);
}

std::optional<Json> optionalValue(const Json& object, std::string_view key, ValueKind kind,
                                  std::string_view path) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    const std::string location = joinPath(path, key);
    if (kind == ValueKind::object && !value->is_object()) fail(location, "expected an object");
    if (kind == ValueKind::array && !value->is_array()) fail(location, "expected an array");
    checkBounded(*value, location);
    return *value;
}

std::optional<std::vector<std::string>> optionalStringList(const Json& object, std::string_view key,
                                                           std::string_view path) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    const std::string location = joinPath(path, key);
    if (!value->is_array()) fail(location, "expected an array");
    std::vector<std::string> result;
    result.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_string()) fail(location, "expected an array of strings");
        result.push_back(element.get<std::string>());
    }
    return result;
}

std::vector<double> decodeColor(const Json& value, std::string_view path) {
    if (!value.is_array()) fail(path, "expected a colour array");
    std::vector<double> result;
    result.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_number()) fail(path, "expected colour components");
        double component = element.get<double>();
        if (!std::isfinite(component)) fail(path, "expected finite colour components");
        result.push_back(component);
    }
    return result;
}

std::optional<std::vector<double>> optionalColor(const Json& object, std::string_view key,
                                                 std::string_view path) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    return decodeColor(*value, joinPath(path, key));
}

}  // namespace doziv::zoomjson
