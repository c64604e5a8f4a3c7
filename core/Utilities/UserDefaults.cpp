#include "Utilities/UserDefaults.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

namespace doziv {

struct UserDefaults::Impl {
    std::optional<std::filesystem::path> file;

    mutable std::mutex mutex;
    mutable bool loaded = false;
    // Set when the file exists but could not be read: writing then would replace the user's settings
    // with whatever this run happened to change.
    mutable bool persistenceDisabled = false;
    mutable nlohmann::json stored = nlohmann::json::object();
    nlohmann::json registered = nlohmann::json::object();

    std::mutex observersMutex;
    std::map<uint64_t, Observer> observers;
    uint64_t nextObserverId = 1;

    void moveAside(const std::string& reason) const {
        const auto now = std::chrono::system_clock::now();
        std::string stamp = json::toIso8601(now);  // "2026-12-17T18:28:56Z" → "20261217T182856Z"
        std::string compact;
        for (char c : stamp)
            if (c != '-' && c != ':') compact += c;
        std::filesystem::path target = file->string() + ".corrupt-" + compact;
        for (int n = 2; fs::exists(target) && n < 1000; ++n)
            target = file->string() + ".corrupt-" + compact + "-" + std::to_string(n);
        if (std::rename(file->c_str(), target.c_str()) == 0) {
            logWarning("UserDefaults", "Moved unreadable settings {} aside to {}: {}", file->string(),
                       target.string(), reason);
        } else {
            persistenceDisabled = true;
            logError("UserDefaults",
                     "Unreadable settings {} could not be moved aside ({}); changes stay in memory",
                     file->string(), reason);
        }
    }

    // Caller holds `mutex`.
    void ensureLoaded() const {
        if (loaded) return;
        loaded = true;
        if (!file) return;
        std::string text;
        try {
            text = fs::readFile(*file);
        } catch (const FileSystemError& error) {
            if (error.errorNumber() == ENOENT) return;
            persistenceDisabled = true;
            logError("UserDefaults", "Could not read settings: {}; changes stay in memory",
                     error.description());
            return;
        }
        try {
            auto value = json::parse(text);
            if (!value.is_object()) throw JsonError("not a JSON object");
            stored = std::move(value);
        } catch (const JsonError& error) {
            moveAside(error.description());
        }
    }

    // Caller holds `mutex`. Written at once: settings are small, and nothing may be lost at exit.
    void save() const {
        if (!file || persistenceDisabled) return;
        try {
            fs::createDirectories(file->parent_path(), 0700);
            fs::writeFileAtomically(*file, json::dumpPretty(stored), 0600);
        } catch (const Error& error) {
            logError("UserDefaults", "Could not save settings: {}", error.description());
        }
    }
};

namespace {
std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<UserDefaults>& standardOverride() {
    static std::shared_ptr<UserDefaults> instance;
    return instance;
}
}  // namespace

UserDefaults::UserDefaults(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(standardMutex());
    if (auto& instance = standardOverride()) return *instance;
    static std::shared_ptr<UserDefaults> real = atPath(fs::configHome() / "doziv" / "defaults.json");
    return *real;
}

std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
    return std::shared_ptr<UserDefaults>(new UserDefaults(std::make_unique<Impl>()));
}

std::shared_ptr<UserDefaults> UserDefaults::atPath(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    return std::shared_ptr<UserDefaults>(new UserDefaults(std::move(impl)));
}

void UserDefaults::overrideStandard(std::shared_ptr<UserDefaults> defaults) {
    std::lock_guard lock(standardMutex());
    standardOverride() = std::move(defaults);
}

void UserDefaults::registerDefaults(const nlohmann::json& defaults) {
    if (!defaults.is_object()) throw JsonError("registered defaults: expected an object");
    json::dump(defaults);  // refuses NaN and invalid UTF-8 up front
    std::lock_guard lock(impl_->mutex);
    for (const auto& [key, value] : defaults.items()) impl_->registered[key] = value;
}

std::optional<UserDefaults::Value> UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    impl_->ensureLoaded();
    if (auto it = impl_->stored.find(key); it != impl_->stored.end()) return *it;
    if (auto it = impl_->registered.find(key); it != impl_->registered.end()) return *it;
    return std::nullopt;
}

void UserDefaults::set(const std::string& key, const Value& value) {
    if (value.is_null()) {
        remove(key);
        return;
    }
    // A value that cannot be written would make every later save fail: refuse it here.
    json::dump(nlohmann::json::object({{key, value}}));
    {
        std::lock_guard lock(impl_->mutex);
        impl_->ensureLoaded();
        if (auto it = impl_->stored.find(key); it != impl_->stored.end() && *it == value) return;
        impl_->stored[key] = value;
        impl_->save();
    }
    std::vector<Observer> observers;
    {
        std::lock_guard lock(impl_->observersMutex);
        for (const auto& [id, observer] : impl_->observers) observers.push_back(observer);
    }
    for (const auto& observer : observers) observer(key);
}

void UserDefaults::remove(const std::string& key) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->ensureLoaded();
        if (impl_->stored.erase(key) == 0) return;
        impl_->save();
    }
    std::vector<Observer> observers;
    {
        std::lock_guard lock(impl_->observersMutex);
        for (const auto& [id, observer] : impl_->observers) observers.push_back(observer);
    }
    for (const auto& observer : observers) observer(key);
}

bool UserDefaults::boolean(const std::string& key, bool defaultValue) const {
    auto value = object(key);
    if (!value || !value->is_boolean()) return defaultValue;
    return value->get<bool>();
}

std::optional<int64_t> UserDefaults::integer(const std::string& key) const {
    auto value = object(key);
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<int64_t>();
    if (value->is_number_unsigned()) {
        const auto u = value->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    // A whole double (a file written as 3.0) still counts; 2.5 does not.
    const double d = value->get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<int64_t>(d);
}

std::optional<double> UserDefaults::number(const std::string& key) const {
    auto value = object(key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto value = object(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

uint64_t UserDefaults::addObserver(Observer observer) {
    std::lock_guard lock(impl_->observersMutex);
    const uint64_t id = impl_->nextObserverId++;
    impl_->observers.emplace(id, std::move(observer));
    return id;
}

void UserDefaults::removeObserver(uint64_t id) {
    std::lock_guard lock(impl_->observersMutex);
    impl_->observers.erase(id);
}

}  // namespace doziv
