#include "Services/Settings/SettingsReader.h"

#include <algorithm>
#include <charconv>
#include <mutex>

namespace doziv {
namespace {

std::mutex identityMutex;
std::optional<std::string> identity;

std::optional<UserDefaults::Value> stored(std::string_view key) {
    return SettingsReader::defaults().object(std::string(key));
}

std::optional<int64_t> leadingInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace

bool SettingsReader::switchValue(std::string_view key, bool fallback) {
    return optionalSwitch(key).value_or(fallback);
}

std::optional<bool> SettingsReader::optionalSwitch(std::string_view key) {
    const auto value = stored(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

bool SettingsReader::marker(std::string_view key) {
    const auto value = stored(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        auto text = value->get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (text == "yes" || text == "true" || text == "y" || text == "t") return true;
        return leadingInteger(text).value_or(0) != 0;
    }
    return false;
}

int64_t SettingsReader::counter(std::string_view key) {
    const auto value = stored(key);
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (!(number > -9.2e18 && number < 9.2e18)) return 0;
        return static_cast<int64_t>(number);
    }
    if (value->is_string()) return leadingInteger(value->get<std::string>()).value_or(0);
    return 0;
}

std::optional<double> SettingsReader::number(std::string_view key) {
    const auto value = stored(key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::string SettingsReader::text(std::string_view key) {
    const auto value = stored(key);
    if (!value || !value->is_string()) return {};
    return value->get<std::string>();
}

bool SettingsReader::isStored(std::string_view key) {
    return stored(key).has_value();
}

void SettingsReader::setBool(std::string_view key, bool value) {
    defaults().set(std::string(key), value);
}

void SettingsReader::setInteger(std::string_view key, int64_t value) {
    defaults().set(std::string(key), value);
}

void SettingsReader::setDouble(std::string_view key, double value) {
    defaults().set(std::string(key), value);
}

void SettingsReader::setText(std::string_view key, std::string_view value) {
    defaults().set(std::string(key), std::string(value));
}

void SettingsReader::remove(std::string_view key) {
    defaults().remove(std::string(key));
}

std::optional<std::string> SettingsReader::bundleIdentifier() {
    std::lock_guard lock(identityMutex);
    return identity;
}

void SettingsReader::setBundleIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(identityMutex);
    identity = std::move(identifier);
}

bool SettingsReader::isDevBundle() {
    return bundleIdentifier() == "com.doziv.ruvozodu.dev";
}

}  // namespace doziv
