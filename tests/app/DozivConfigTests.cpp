#include "Services/Config/DozivConfig.h"
#include "Utilities/DozivWebLinks.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace doziv {
namespace {

const char* const variables[] = {"DOZIV_API_BASE_URL",        "DOZIV_USE_RAILWAY",
                                 "DOZIV_OAUTH_SERVER_PORT",   "DOZIV_GOOGLE_CLIENT_ID",
                                 "DOZIV_MICROSOFT_CLIENT_ID", "DOZIV_CAPTIONS_MODEL_MANIFEST_URL"};

// Each case runs with exactly the DOZIV_* variables it names and an empty defaults store.
class DozivConfigTest : public ::testing::Test {
protected:
    DozivConfigTest() { UserDefaults::overrideStandard(UserDefaults::inMemory()); }
    ~DozivConfigTest() override {
        setEnvironment({});
        UserDefaults::overrideStandard(nullptr);
    }
    static void setEnvironment(const std::map<std::string, std::string>& values) {
        for (const auto* name : variables) ::unsetenv(name);
        for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
};

TEST_F(DozivConfigTest, EnvironmentOverridesAndTheirRefusals) {
    const std::string production(DozivConfig::productionAPIURL);
    struct Case {
        std::map<std::string, std::string> environment;
        std::string apiBaseURL;
        std::string environmentName;
        bool useRailway;
    };
    const std::vector<Case> cases = {
        {{}, production, "Production", false},
        {{{"DOZIV_API_BASE_URL", "https://doziv-staging.up.railway.app"}},
         "https://doziv-staging.up.railway.app",
         "Railway (Dev/Staging)",
         true},
        {{{"DOZIV_API_BASE_URL", "http://127.0.0.1:8787"}},
         "http://127.0.0.1:8787",
         "Custom (http://127.0.0.1:8787)",
         false},
        {{{"DOZIV_API_BASE_URL", "http://localhost:3000/"}},
         "http://localhost:3000",
         "Custom (http://localhost:3000)",
         false},
        {{{"DOZIV_API_BASE_URL", "http://[::1]:3000"}},
         "http://[::1]:3000",
         "Custom (http://[::1]:3000)",
         false},
        // Refused: production is used instead, never an unsafe or broken address.
        {{{"DOZIV_API_BASE_URL", "http://staging.example.com"}}, production, "Production", false},
        {{{"DOZIV_API_BASE_URL", "https://staging.example.com:0"}}, production, "Production", false},
        {{{"DOZIV_API_BASE_URL", "https://user:secret@staging.example.com"}},
         production,
         "Production",
         false},
        {{{"DOZIV_API_BASE_URL", "not a url"}}, production, "Production", false},
        {{{"DOZIV_API_BASE_URL", ""}}, production, "Production", false},
        {{{"DOZIV_API_BASE_URL", "ftp://files.example.com"}}, production, "Production", false},
        {{{"DOZIV_USE_RAILWAY", "true"}}, production, "Production", true},
        {{{"DOZIV_USE_RAILWAY", "TRUE"}}, production, "Production", false},
        {{{"DOZIV_USE_RAILWAY", "1"}}, production, "Production", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment.empty() ? "(none)" : c.environment.begin()->second);
        setEnvironment(c.environment);
        EXPECT_EQ(DozivConfig::apiBaseURL(), c.apiBaseURL);
        EXPECT_EQ(DozivConfig::environmentName(), c.environmentName);
        EXPECT_EQ(DozivConfig::useRailway(), c.useRailway);
    }
    EXPECT_EQ(DozivConfig::baseURLProblem("https://staging.example.com:0"),
              "DOZIV_API_BASE_URL must not use port 0: \"https://staging.example.com:0\"");
    EXPECT_EQ(DozivConfig::tusChunkSize, 16'777'216);
}

TEST_F(DozivConfigTest, OAuthPortAndRedirects) {
    const std::vector<std::pair<std::optional<std::string>, uint16_t>> cases = {
        {std::nullopt, 65505}, {"8080", 8080}, {"+8080", 8080}, {"65535", 65535},
        {"65536", 65505},      {"abc", 65505}, {"", 65505},     {" 8080", 65505},
        {"8080 ", 65505},      {"-1", 65505},  {"0", 65505},    {"80a", 65505},
    };
    for (const auto& [value, port] : cases) {
        setEnvironment(value ? std::map<std::string, std::string>{{"DOZIV_OAUTH_SERVER_PORT", *value}}
                             : std::map<std::string, std::string>{});
        EXPECT_EQ(DozivConfig::oauthServerPort(), port) << value.value_or("(absent)");
    }
    setEnvironment({{"DOZIV_OAUTH_SERVER_PORT", "8080"}});
    EXPECT_EQ(DozivConfig::googleRedirectURI(), "http://localhost:8080/auth/google/redirect");
    EXPECT_EQ(DozivConfig::microsoftRedirectURI(), "http://localhost:8080/auth/microsoft/redirect");

    setEnvironment({{"DOZIV_GOOGLE_CLIENT_ID", "google-id"}, {"DOZIV_MICROSOFT_CLIENT_ID", ""}});
    EXPECT_EQ(DozivConfig::googleClientId(), "google-id");
    EXPECT_EQ(DozivConfig::microsoftClientId(), "");
}

TEST_F(DozivConfigTest, EnvironmentSwitchComparesNormalisedAddresses) {
    EXPECT_FALSE(DozivConfig::environmentChanged());  // first launch: nothing recorded
    DozivConfig::recordCurrentEnvironment();
    EXPECT_EQ(DozivConfig::lastUsedEnvironment(), std::string(DozivConfig::productionAPIURL));
    EXPECT_FALSE(DozivConfig::environmentChanged());

    const std::vector<std::pair<std::string, bool>> stored = {
        {"https://app.doziv.com/", false},  // the same backend spelled with a trailing slash
        {"HTTPS://APP.DOZIV.COM", false},
        {"https://doziv-staging.up.railway.app", true},
        {"http://localhost:3000", true},
    };
    for (const auto& [last, changed] : stored) {
        DozivConfig::setLastUsedEnvironment(last);
        EXPECT_EQ(DozivConfig::environmentChanged(), changed) << last;
    }
    DozivConfig::setLastUsedEnvironment(std::nullopt);
    EXPECT_EQ(DozivConfig::lastUsedEnvironment(), std::nullopt);
    EXPECT_FALSE(DozivConfig::environmentChanged());
}

TEST_F(DozivConfigTest, CaptionsManifestLocation) {
    const QUrl standard(QString::fromUtf8(DozivConfig::captionsModelManifestDefaultURL.data()));
    const std::vector<std::pair<std::optional<std::string>, std::optional<QUrl>>> cases = {
        {std::nullopt, standard},
        {"   \n", standard},
        {"  https://cdn.example.com/m.json \n", QUrl("https://cdn.example.com/m.json")},
        {"http://127.0.0.1:9000/m.json", QUrl("http://127.0.0.1:9000/m.json")},
        {"not a url", std::nullopt},
        {"http://cdn.example.com/m.json", std::nullopt},
    };
    for (const auto& [value, url] : cases) {
        const auto found = value ? DozivConfig::captionsModelManifestURL(std::string_view(*value))
                                 : DozivConfig::captionsModelManifestURL(std::nullopt);
        EXPECT_EQ(found, url) << value.value_or("(absent)");
    }
}

TEST(DozivWebLinks, OpensOnlyPlainHttpsShareLinks) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"  https://doziv.com/s/abc123\n", "https://doziv.com/s/abc123"},
        {"HTTPS://doziv.com/s/abc", "https://doziv.com/s/abc"},
        {"http://doziv.com/s/abc", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"https://user@doziv.com/s/abc", std::nullopt},
        {"https://user:pass@doziv.com/s/abc", std::nullopt},
        {"https:///s/abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [link, expected] : cases) {
        const auto url = DozivWebLinks::hostedVideo(link);
        ASSERT_EQ(url.has_value(), expected.has_value()) << link;
        if (url) {
            EXPECT_EQ(url->toString().toStdString(), *expected);
        }
    }
}

}  // namespace
}  // namespace doziv
