#pragma once
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// Which backend the app talks to and with which sign-in settings. Everything is built in; the
// DOZIV_* environment variables point development and staging runs elsewhere. Nothing is cached:
// each read consults the environment (and the defaults store) anew.
class DozivConfig {
public:
    static constexpr std::string_view productionAPIURL = "https://app.doziv.com";
    static constexpr std::string_view googleAuthURL = "https://accounts.google.com/o/oauth2/v2/auth";
    static constexpr std::string_view microsoftAuthURL =
        "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";
    static constexpr std::string_view captionsModelManifestDefaultURL =
        "https://assets.doziv.com/desktop/captions/model-manifest.json";
    static constexpr uint16_t defaultOAuthServerPort = 65505;
    static constexpr int64_t tusChunkSize = 16'777'216;
    static constexpr std::string_view lastUsedEnvironmentKey = "doziv_last_api_environment";

    // DOZIV_API_BASE_URL when it is acceptable (see baseURLProblem), else the production URL; without
    // a trailing slash, since endpoint paths are appended to it.
    static std::string apiBaseURL();
    // Why a base URL cannot be used (nullopt: it can): it must be an absolute https URL with a host,
    // no user name or password and no port 0; plain http only for a loopback address.
    static std::optional<std::string> baseURLProblem(std::string_view url);
    // Lower-case scheme and host, no trailing slash: two spellings of one backend compare equal.
    static std::string normalizedBaseURL(std::string_view url);

    static std::string environmentName();
    static bool useRailway();

    static std::optional<std::string> lastUsedEnvironment();
    static void setLastUsedEnvironment(const std::optional<std::string>& baseURL);
    // True when a different backend than the one recorded last is in use (compared normalised).
    static bool environmentChanged();
    static void recordCurrentEnvironment();

    static uint16_t oauthServerPort();
    static uint16_t oauthServerPort(std::optional<std::string_view> environmentValue);
    static std::string googleRedirectURI();
    static std::string microsoftRedirectURI();
    static std::string googleClientId();
    static std::string microsoftClientId();

    static std::optional<QUrl> captionsModelManifestURL();
    static std::optional<QUrl> captionsModelManifestURL(std::optional<std::string_view> environmentValue);

    static void printConfiguration();
};

}  // namespace doziv
