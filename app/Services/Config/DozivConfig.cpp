#include "Services/Config/DozivConfig.h"

#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <QHostAddress>

#include <charconv>
#include <cstdlib>

namespace doziv {
namespace {

// Built-in sign-in client identifiers come from the build (public identifiers of an installed app,
// not secrets); the environment overrides them.
#ifndef DOZIV_GOOGLE_CLIENT_ID
#define DOZIV_GOOGLE_CLIENT_ID ""
#endif
#ifndef DOZIV_MICROSOFT_CLIENT_ID
#define DOZIV_MICROSOFT_CLIENT_ID ""
#endif

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool isLoopbackHost(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// https anywhere; http only on this machine. Shared by the base URL and the manifest location.
std::optional<std::string> urlProblem(std::string_view text, std::string_view what) {
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (text.empty() || !url.isValid() || url.scheme().isEmpty()) {
        return fmt::format("{} is not a valid absolute URL: \"{}\"", what, text);
    }
    if (url.host().isEmpty()) return fmt::format("{} has no host: \"{}\"", what, text);
    const auto scheme = url.scheme().toLower();
    if (scheme != "https" && !(scheme == "http" && isLoopbackHost(url.host()))) {
        return fmt::format("{} must use https (plain http only for a loopback address): \"{}\"", what, text);
    }
    if (url.port() == 0) return fmt::format("{} must not use port 0: \"{}\"", what, text);
    if (!url.userName().isEmpty() || !url.password().isEmpty()) {
        return fmt::format("{} must not carry a user name or password", what);
    }
    return std::nullopt;
}

std::string withoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::optional<std::string> DozivConfig::baseURLProblem(std::string_view url) {
    return urlProblem(url, "DOZIV_API_BASE_URL");
}

std::string DozivConfig::normalizedBaseURL(std::string_view text) {
    QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!url.isValid()) return withoutTrailingSlashes(std::string(text));
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    return withoutTrailingSlashes(url.toString(QUrl::FullyEncoded).toStdString());
}

std::string DozivConfig::apiBaseURL() {
    const auto value = environmentValue("DOZIV_API_BASE_URL");
    if (!value) return std::string(productionAPIURL);
    if (const auto problem = baseURLProblem(*value)) {
        logError("DozivConfig", "{}; using {}", *problem, productionAPIURL);
        return std::string(productionAPIURL);
    }
    return withoutTrailingSlashes(*value);
}

std::string DozivConfig::environmentName() {
    const auto base = apiBaseURL();
    if (base.find("railway") != std::string::npos) return "Railway (Dev/Staging)";
    const auto productionHost = productionAPIURL.substr(productionAPIURL.find("://") + 3);
    if (base.find(productionHost) != std::string::npos) return "Production";
    return "Custom (" + base + ")";
}

bool DozivConfig::useRailway() {
    if (environmentValue("DOZIV_USE_RAILWAY") == "true") return true;
    return apiBaseURL().find("railway") != std::string::npos;
}

std::optional<std::string> DozivConfig::lastUsedEnvironment() {
    return UserDefaults::standard().string(std::string(lastUsedEnvironmentKey));
}

void DozivConfig::setLastUsedEnvironment(const std::optional<std::string>& baseURL) {
    if (baseURL) {
        UserDefaults::standard().set(std::string(lastUsedEnvironmentKey), *baseURL);
    } else {
        UserDefaults::standard().remove(std::string(lastUsedEnvironmentKey));
    }
}

bool DozivConfig::environmentChanged() {
    const auto last = lastUsedEnvironment();
    if (!last) return false;
    return normalizedBaseURL(*last) != normalizedBaseURL(apiBaseURL());
}

void DozivConfig::recordCurrentEnvironment() {
    const auto base = apiBaseURL();
    setLastUsedEnvironment(base);
    logInfo("DozivConfig", "Recorded current environment: {}", base);
}

uint16_t DozivConfig::oauthServerPort(std::optional<std::string_view> value) {
    if (!value) return defaultOAuthServerPort;
    auto digits = *value;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port > 65535 ||
        (negative && port != 0)) {
        return defaultOAuthServerPort;
    }
    // Port 0 would give the browser a redirect it cannot follow.
    if (port == 0) {
        logWarning("DozivConfig", "DOZIV_OAUTH_SERVER_PORT 0 refused; using {}", defaultOAuthServerPort);
        return defaultOAuthServerPort;
    }
    return static_cast<uint16_t>(port);
}

uint16_t DozivConfig::oauthServerPort() {
    const auto value = environmentValue("DOZIV_OAUTH_SERVER_PORT");
    return value ? oauthServerPort(std::string_view(*value)) : defaultOAuthServerPort;
}

std::string DozivConfig::googleRedirectURI() {
    return fmt::format("http://localhost:{}/auth/google/redirect", oauthServerPort());
}

std::string DozivConfig::microsoftRedirectURI() {
    return fmt::format("http://localhost:{}/auth/microsoft/redirect", oauthServerPort());
}

std::string DozivConfig::googleClientId() {
    return environmentValue("DOZIV_GOOGLE_CLIENT_ID").value_or(DOZIV_GOOGLE_CLIENT_ID);
}

std::string DozivConfig::microsoftClientId() {
    return environmentValue("DOZIV_MICROSOFT_CLIENT_ID").value_or(DOZIV_MICROSOFT_CLIENT_ID);
}

std::optional<QUrl> DozivConfig::captionsModelManifestURL(std::optional<std::string_view> value) {
    const QString text =
        value ? QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size())).trimmed() : QString();
    if (text.isEmpty()) return QUrl(QString::fromUtf8(captionsModelManifestDefaultURL.data()));
    const auto utf8 = text.toStdString();
    if (const auto problem = urlProblem(utf8, "DOZIV_CAPTIONS_MODEL_MANIFEST_URL")) {
        logWarning("DozivConfig", "{}", *problem);
        return std::nullopt;
    }
    return QUrl(text, QUrl::StrictMode);
}

std::optional<QUrl> DozivConfig::captionsModelManifestURL() {
    const auto value = environmentValue("DOZIV_CAPTIONS_MODEL_MANIFEST_URL");
    return value ? captionsModelManifestURL(std::string_view(*value))
                 : captionsModelManifestURL(std::nullopt);
}

void DozivConfig::printConfiguration() {
    logInfo("DozivConfig", "Configuration:");
    logInfo("DozivConfig", "  - Environment: {}", environmentName());
    logInfo("DozivConfig", "  - API Base URL: {}", apiBaseURL());
    logInfo("DozivConfig", "  - Build Type: Production");
    logInfo("DozivConfig", "  - OAuth Server Port: {}", oauthServerPort());
    logInfo("DozivConfig", "  - Google Client ID: {}...", googleClientId().substr(0, 20));
    logInfo("DozivConfig", "  - Microsoft Client ID: {}...", microsoftClientId().substr(0, 20));
    logInfo("DozivConfig", "  - Use Railway: {}", useRailway() ? "true" : "false");
}

}  // namespace doziv
