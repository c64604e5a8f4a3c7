#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace doziv {

// The one typed settings store of core and app. Values are JSON; `standard()` persists to
// $XDG_CONFIG_HOME/doziv/defaults.json with atomic writes; `inMemory()` is for tests.
// Registered defaults answer when nothing is stored, and are never written to the file.
class UserDefaults {
public:
    using Value = nlohmann::json;
    using Observer = std::function<void(const std::string& key)>;

    static UserDefaults& standard();
    static std::shared_ptr<UserDefaults> inMemory();
    static std::shared_ptr<UserDefaults> atPath(const std::filesystem::path& file);
    // Replaces what standard() returns (tests); nullptr restores the real one.
    static void overrideStandard(std::shared_ptr<UserDefaults> defaults);
    ~UserDefaults();

    void registerDefaults(const nlohmann::json& defaults);      // an object of key → value
    std::optional<Value> object(const std::string& key) const;  // stored, else registered, else nullopt
    // null removes. A value that cannot be written (NaN, invalid UTF-8) throws JsonError and changes
    // nothing. Persisted at once; a failed save is logged and the value stays in memory.
    void set(const std::string& key, const Value& value);
    void remove(const std::string& key);

    // Only a stored (or registered) Boolean counts; anything else gives `defaultValue`.
    bool boolean(const std::string& key, bool defaultValue = false) const;
    // "On unless stored as Boolean false".
    bool isEnabledUnlessFalse(const std::string& key) const { return boolean(key, true); }
    std::optional<int64_t> integer(const std::string& key) const;  // an integral number only
    std::optional<double> number(const std::string& key) const;    // any number
    std::optional<std::string> string(const std::string& key) const;

    // Called after a change of `key` (set or remove), on the changing thread and outside the store's
    // lock; setting an equal value or removing a missing key is no change. Returns an id for
    // removeObserver.
    uint64_t addObserver(Observer observer);
    void removeObserver(uint64_t id);

private:
    struct Impl;
    explicit UserDefaults(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace doziv
