#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A major.minor.patch version read leniently ("v1.2", "1.2.3-beta+45", "1") but never guessed: a text
// whose major number cannot be read is no version at all.
class SemanticVersion {
public:
    constexpr SemanticVersion(int64_t major, int64_t minor, int64_t patch)
        : major_(major), minor_(minor), patch_(patch) {}
    static std::optional<SemanticVersion> parse(std::optional<std::string_view> text);

    int64_t major() const { return major_; }
    int64_t minor() const { return minor_; }
    int64_t patch() const { return patch_; }
    std::string description() const;  // "1.4.0"

    auto operator<=>(const SemanticVersion&) const = default;

private:
    int64_t major_;
    int64_t minor_;
    int64_t patch_;
};

}  // namespace doziv
