#pragma once
#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <string_view>
#include <variant>

class QNetworkAccessManager;

namespace doziv {

// Downloads the signed-in account's photo for the creator badge, guarded: https only (plain http only
// to a loopback address, for local servers), no credentials in the URL, no cookies or cache, at most
// five redirects each checked by the same rule and never carrying credentials, at most 5 MiB, at
// most 10 seconds, and a body that must start like a picture.
class CreatorAccountPhoto {
public:
    static constexpr qint64 maximumBytes = 5'242'880;
    static constexpr int timeoutMilliseconds = 10'000;
    static constexpr int maximumRedirects = 5;

    enum class Failure {
        unsupportedURL,
        badServerResponse,
        dataLengthExceedsMaximum,
        timedOut,
        notAnImage,
        tooManyRedirects,
        network,
        writeFailed,
    };
    static std::string_view rawValue(Failure failure);
    using Result = std::variant<QByteArray, Failure>;

    CreatorAccountPhoto() = delete;

    static bool isAllowed(const QUrl& url);
    // PNG, JPEG, GIF, WebP or HEIF/AVIF by their first bytes.
    static bool looksLikeImage(const QByteArray& head);

    // Asynchronous on the caller's (main) thread; `done` runs exactly once.
    static void download(const QUrl& url, std::function<void(Result)> done,
                         QNetworkAccessManager* network = nullptr,
                         int timeoutMilliseconds = CreatorAccountPhoto::timeoutMilliseconds);
    // The same, then the bytes written atomically to `destination`.
    static void downloadToFile(const QUrl& url, const std::filesystem::path& destination,
                               std::function<void(std::variant<std::monostate, Failure>)> done,
                               QNetworkAccessManager* network = nullptr);
};

}  // namespace doziv
