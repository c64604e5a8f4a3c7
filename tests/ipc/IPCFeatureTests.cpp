#include "IPC/IPCFeature.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {

using V = IPCProtocolVersion;

TEST(IPCProtocolVersion, NamedVersionsAndTexts) {
    EXPECT_EQ(V::current().versionString(), "1.2.0");
    EXPECT_EQ(shortVersionString(V::current()), "1.2");
    EXPECT_EQ(IPCProtocolVersions::v1_0().versionString(), "1.0.0");
    EXPECT_EQ(IPCProtocolVersions::v1_1().versionString(), "1.1.0");
    EXPECT_EQ(IPCProtocolVersions::v1_2(), V::current());
    EXPECT_EQ((V{-1, 2, 3}).versionString(), "-1.2.3");
}

TEST(IPCProtocolVersion, ParsingTable) {
    struct Case {
        const char* text;
        std::optional<V> version;
    };
    const std::vector<Case> cases = {
        {"1.2.3", V{1, 2, 3}},
        {"1.2", V{1, 2, 0}},
        {"-1.2", V{-1, 2, 0}},
        {"1.2.3-beta", V{1, 2, 0}},
        {"1..2", V{1, 2, 0}},
        {"1.x.2", V{1, 2, 0}},
        {"2.0.1.9", V{2, 0, 1}},
        {".1.2.", V{1, 2, 0}},
        {"+1.2", V{1, 2, 0}},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"1", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {" 1.2", std::nullopt},
        {"-.1", std::nullopt},
        {"99999999999.1.2", V{1, 2, 0}},  // a number the version cannot hold does not read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseProtocolVersion(c.text), c.version) << '"' << c.text << '"';
    }
}

TEST(IPCProtocolVersion, OrderAndCompatibility) {
    EXPECT_LT((V{1, 2, 0}), (V{1, 10, 0}));  // numbers, not text
    EXPECT_EQ((V{1, 2, 0}), V::current());
    EXPECT_GT((V{1, 2, 1}), V::current());
    EXPECT_TRUE(isCompatible(V{1, 2, 1}, V::current()));
    EXPECT_LE((V{0, 9, 9}), (V{1, 0, 0}));
    EXPECT_GE((V{2, 0, 0}), (V{1, 99, 99}));

    struct Case {
        V a, b;
        bool compatible;
    };
    for (const auto& c : std::vector<Case>{
             {{1, 0, 0}, {1, 9, 3}, true}, {{1, 2, 0}, {2, 0, 0}, false}, {{0, 1, 0}, {0, 2, 0}, true}}) {
        EXPECT_EQ(isCompatible(c.a, c.b), c.compatible);
        EXPECT_EQ(isCompatible(c.b, c.a), c.compatible);
    }
}

TEST(IPCFeature, SupportByVersion) {
    const std::vector<IPCFeature> onlyV1_0 = {IPCFeature::deviceHealthTracking, IPCFeature::hotPlugEvents};
    for (IPCFeature feature : allIPCFeatures()) {
        SCOPED_TRACE(std::string(name(feature)));
        const bool inV1_0 = std::find(onlyV1_0.begin(), onlyV1_0.end(), feature) != onlyV1_0.end();
        EXPECT_EQ(supportsFeature(IPCProtocolVersions::v1_0(), feature), inV1_0);
        EXPECT_TRUE(supportsFeature(V::current(), feature));
        EXPECT_TRUE(supportsFeature(V{2, 0, 0}, feature));  // an order test, not a compatibility test
    }
    EXPECT_FALSE(supportsFeature(IPCProtocolVersions::v1_0(), IPCFeature::structuredErrors));
    EXPECT_TRUE(supportsFeature(IPCProtocolVersions::v1_1(), IPCFeature::cancelOperation));
    EXPECT_FALSE(supportsFeature(IPCProtocolVersions::v1_1(), IPCFeature::schemaValidation));
    EXPECT_EQ(minimumVersion(IPCFeature::multiDisplay).versionString(), "1.1.0");
    EXPECT_EQ(minimumVersion(IPCFeature::driftMetrics).versionString(), "1.2.0");
}

TEST(IPCProtocolVersion, JsonObject) {
    EXPECT_EQ(protocolVersionToJson(V{1, 2, 0}), Json::parse(R"({"major":1,"minor":2,"patch":0})"));
    EXPECT_EQ(protocolVersionFromJson(Json::parse(R"({"major":1,"minor":2,"patch":3,"extra":true})")),
              (V{1, 2, 3}));
    for (const char* text :
         {R"({"major":1,"minor":2})", R"({"major":1,"minor":2,"patch":null})",
          R"({"major":1,"minor":2,"patch":"0"})", R"({"major":1,"minor":2,"patch":0.5})"}) {
        EXPECT_THROW(protocolVersionFromJson(Json::parse(text)), JsonError) << text;
    }
}

}  // namespace
