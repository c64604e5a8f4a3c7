#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// Inspects a finished media file, read-only: size, duration, tracks, the first video and audio
// tracks' formats and how far apart they start and end.
class MuxingValidator {
public:
    struct ValidationResult {
        class AVSyncStatus {
        public:
            enum class Kind { minorDrift, majorDrift, inSync, unknown };
            static AVSyncStatus minorDrift(double milliseconds) { return {Kind::minorDrift, milliseconds}; }
            static AVSyncStatus majorDrift(double milliseconds) { return {Kind::majorDrift, milliseconds}; }
            static AVSyncStatus inSync() { return {Kind::inSync, 0}; }
            static AVSyncStatus unknown() { return {Kind::unknown, 0}; }

            Kind kind() const { return kind_; }
            // The drift of minorDrift and majorDrift; 0 for the others.
            double milliseconds() const { return milliseconds_; }
            bool isKnown() const { return kind_ != Kind::unknown; }
            bool operator==(const AVSyncStatus&) const = default;

        private:
            AVSyncStatus(Kind kind, double milliseconds) : kind_(kind), milliseconds_(milliseconds) {}
            Kind kind_;
            double milliseconds_;
        };

        struct Size {
            double width = 0, height = 0;
            bool operator==(const Size&) const = default;
        };

        struct ValidationDetails {
            std::optional<std::string> containerFormat;
            std::optional<std::string> videoCodec;
            std::optional<std::string> audioCodec;
            std::optional<float> videoFrameRate;
            std::optional<Size> videoDimensions;
            std::optional<double> audiaSampleRate;
            std::optional<int> audioChannels;
            std::optional<float> estimatedBitrate;
            bool hasValidTimestamps = false;
            AVSyncStatus avSyncStatus = AVSyncStatus::unknown();
        };

        bool isValid = false;
        uint64_t fileSize = 0;
        double duration = 0;
        int videoTrackCount = 0;
        int audioTrackCount = 0;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        ValidationDetails details;
    };

    MuxingValidator() = default;

    // Never throws: every failure is in the result.
    ValidationResult validate(const std::filesystem::path& fileURL) const;
    // Large enough (over 1 KiB) and playable: it opens as media with a decodable audio or video track.
    bool quickValidate(const std::filesystem::path& fileURL) const;

    // The four bytes of a code, most significant first, each as the character of that value.
    static std::string fourCCToString(uint32_t code);
};

}  // namespace doziv
