#include "Utilities/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

using namespace doziv;
using json::SystemTime;

namespace {

std::string errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const JsonError& error) {
        return error.description();
    }
    return "<no error>";
}

SystemTime unixSeconds(int64_t seconds) {
    return SystemTime(std::chrono::seconds(seconds));
}

const Json kSample = json::parse(R"({
    "name": "clip", "count": 3, "whole": 3.0, "half": 2.5, "negative": -4, "huge": 1e30,
    "big": 18446744073709551615, "flag": true, "nothing": null, "list": [1], "child": {"x": 1}
})");

}  // namespace

struct ReaderCase {
    const char* label;
    std::function<void()> read;
    const char* error;
};

TEST(JsonReaders, ErrorsNameThePathAndTheProblem) {
    const Json& o = kSample;
    const ReaderCase cases[] = {
        {"string of number", [&] { json::requiredString(o, "count", "manifest"); },
         "manifest.count: expected a string"},
        {"missing", [&] { json::requiredString(o, "absent", "manifest"); }, "manifest.absent: missing"},
        {"no path", [&] { json::requiredInt(o, "name"); }, "name: expected an integer"},
        {"fraction is not int", [&] { json::requiredInt(o, "half", "m"); }, "m.half: expected an integer"},
        {"beyond int64", [&] { json::requiredInt(o, "huge", "m"); }, "m.huge: out of range"},
        {"uint64 max is not int64", [&] { json::requiredInt(o, "big", "m"); }, "m.big: out of range"},
        {"negative is not uint", [&] { json::requiredUInt(o, "negative", "m"); },
         "m.negative: expected a non-negative integer"},
        {"uint beyond range", [&] { json::requiredUInt(o, "huge", "m"); }, "m.huge: out of range"},
        {"bool of string", [&] { json::requiredBool(o, "name", "m"); }, "m.name: expected a boolean"},
        {"number of bool", [&] { json::requiredDouble(o, "flag", "m"); }, "m.flag: expected a number"},
        {"null is not a string", [&] { json::requiredString(o, "nothing", "m"); },
         "m.nothing: expected a string"},
        {"optional wrong type", [&] { json::optionalString(o, "count", "m"); }, "m.count: expected a string"},
        {"optional fraction", [&] { json::optionalInt(o, "half", "m"); }, "m.half: expected an integer"},
        {"container not object", [&] { json::requiredInt(o.at("list"), "x", "m.list"); },
         "m.list: expected an object"},
        {"requireObject", [&] { json::requireObject(o.at("count"), "m.count"); },
         "m.count: expected an object"},
        {"nested path", [&] { json::requiredString(o.at("child"), "x", "m.child"); },
         "m.child.x: expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.read), c.error) << c.label;
}

TEST(JsonReaders, ReadValuesInRange) {
    const Json& o = kSample;
    EXPECT_EQ(json::requiredString(o, "name"), "clip");
    EXPECT_EQ(json::requiredInt(o, "count"), 3);
    EXPECT_EQ(json::requiredInt(o, "whole"), 3);  // a whole double is an integer
    EXPECT_EQ(json::requiredInt(o, "negative"), -4);
    EXPECT_EQ(json::requiredUInt(o, "big"), std::numeric_limits<uint64_t>::max());
    EXPECT_DOUBLE_EQ(json::requiredDouble(o, "half"), 2.5);
    EXPECT_DOUBLE_EQ(json::requiredDouble(o, "count"), 3.0);
    EXPECT_TRUE(json::requiredBool(o, "flag"));

    const Json limits = json::parse(R"({"min": -9223372036854775808, "max": 9223372036854775807})");
    EXPECT_EQ(json::requiredInt(limits, "min"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(json::requiredInt(limits, "max"), std::numeric_limits<int64_t>::max());
}

TEST(JsonReaders, OptionalAndLenientAnswers) {
    const Json& o = kSample;
    EXPECT_EQ(json::optionalString(o, "absent"), std::nullopt);
    EXPECT_EQ(json::optionalString(o, "nothing"), std::nullopt);
    EXPECT_EQ(json::optionalInt(o, "count"), 3);
    EXPECT_EQ(json::optionalBool(o, "flag"), true);

    EXPECT_EQ(json::lenientString(o, "count"), std::nullopt);
    EXPECT_EQ(json::lenientInt(o, "half"), std::nullopt);
    EXPECT_EQ(json::lenientInt(o, "huge"), std::nullopt);
    EXPECT_EQ(json::lenientInt(o, "whole"), 3);
    EXPECT_EQ(json::lenientDouble(o, "name"), std::nullopt);
    EXPECT_EQ(json::lenientBool(o, "count"), std::nullopt);  // 1 is not a Boolean
    EXPECT_EQ(json::lenientInt(Json::array(), "x"), std::nullopt);
}

TEST(JsonReaders, ReadingNeverInsertsIntoTheInput) {
    const Json before = kSample;
    json::optionalString(kSample, "absent");
    json::lenientInt(kSample, "absent2");
    EXPECT_THROW(json::requiredInt(kSample, "absent3"), JsonError);
    EXPECT_EQ(kSample, before);
}

TEST(JsonWriters, NonFiniteNumbersAreRefusedWherever) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Json values[] = {Json(nan), Json::object({{"a", inf}}),
                           Json::object({{"a", {{"b", Json::array({1, -inf})}}}})};
    for (const auto& value : values) {
        EXPECT_THROW(json::dump(value), JsonError);
        EXPECT_THROW(json::dumpEscapingSlashes(value), JsonError);
        EXPECT_THROW(json::dumpPretty(value), JsonError);
    }
    EXPECT_EQ(errorOf([&] { json::checkFinite(values[2], "doc"); }), "doc.a.b[1]: not a finite number");
}

TEST(JsonWriters, CompactSortedAndSlashEscaping) {
    Json value = {
        {"zeta", 1}, {"Alpha", "a/b"}, {"beta", {{"y", true}, {"x", nullptr}}}, {"path/key", "\\/"}};
    EXPECT_EQ(json::dump(value), R"({"Alpha":"a/b","beta":{"x":null,"y":true},"path/key":"\\/","zeta":1})");
    const std::string escaped = json::dumpEscapingSlashes(value);
    EXPECT_EQ(escaped, R"({"Alpha":"a\/b","beta":{"x":null,"y":true},"path\/key":"\\\/","zeta":1})");
    EXPECT_EQ(json::parse(escaped), value);  // reads back to the same value
    EXPECT_EQ(json::dumpPretty(Json{{"b", 1}, {"a", Json::array({2})}}),
              "{\n  \"a\": [\n    2\n  ],\n  \"b\": 1\n}");
}

TEST(JsonWriters, InvalidUtf8IsAJsonError) {
    const Json value = {{"name", std::string("bad\xff")}};
    EXPECT_THROW(json::dump(value), JsonError);
    EXPECT_THROW(json::dumpEscapingSlashes(value), JsonError);
    EXPECT_THROW(json::dumpPretty(value), JsonError);
}

TEST(JsonParse, SyntaxErrorsCarryThePosition) {
    const std::string message = errorOf([] { json::parse(R"({"a": 1,})"); });
    EXPECT_NE(message.find("at byte 9"), std::string::npos) << message;
    EXPECT_THROW(json::parse(""), JsonError);
    EXPECT_THROW(json::parse("\"\xff\""), JsonError);
    EXPECT_THROW(json::parse("1e400"), JsonError);
}

TEST(JsonDates, ReferenceSeconds) {
    EXPECT_DOUBLE_EQ(json::toReferenceSeconds(unixSeconds(978307200)), 0.0);
    EXPECT_DOUBLE_EQ(json::toReferenceSeconds(unixSeconds(1797532136)), 819224936.0);
    EXPECT_DOUBLE_EQ(json::toReferenceSeconds(unixSeconds(0)), -978307200.0);
    EXPECT_EQ(json::fromReferenceSeconds(819224936.0), unixSeconds(1797532136));
    EXPECT_EQ(json::fromReferenceSeconds(0.5), unixSeconds(978307200) + std::chrono::milliseconds(500));
    EXPECT_EQ(json::fromReferenceSeconds(-0.25), unixSeconds(978307200) - std::chrono::milliseconds(250));
    EXPECT_THROW(json::fromReferenceSeconds(std::numeric_limits<double>::quiet_NaN()), JsonError);
    EXPECT_THROW(json::fromReferenceSeconds(1e300), JsonError);
    EXPECT_THROW(json::fromReferenceSeconds(8.5e9), JsonError);  // past 2262: no nanosecond clock holds it
    EXPECT_EQ(json::toIso8601(json::fromReferenceSeconds(7.0e9)), "2222-10-28T12:26:40Z");
}

TEST(JsonDates, Iso8601Writing) {
    EXPECT_EQ(json::toIso8601(unixSeconds(1797532136)), "2026-12-17T18:28:56Z");
    EXPECT_EQ(json::toIso8601(unixSeconds(978307200)), "2001-01-01T00:00:00Z");
    EXPECT_EQ(json::toIso8601(unixSeconds(1709208000)), "2024-02-29T12:00:00Z");
    EXPECT_EQ(json::toIso8601(unixSeconds(-1)), "1969-12-31T23:59:59Z");
    // Fractions are dropped, not rounded up.
    EXPECT_EQ(json::toIso8601(unixSeconds(1797532136) + std::chrono::milliseconds(999)),
              "2026-12-17T18:28:56Z");
}

struct IsoCase {
    const char* text;
    bool allowFraction;
    std::optional<SystemTime> expected;
};

TEST(JsonDates, Iso8601Reading) {
    const auto base = unixSeconds(1797532136);
    const IsoCase cases[] = {
        {"2026-12-17T18:28:56Z", false, base},
        {"2026-12-17T20:28:56+02:00", false, base},
        {"2026-12-17T13:58:56-04:30", false, base},
        {"2026-12-17T18:28:56+00:00", false, base},
        {"2024-02-29T12:00:00Z", false, unixSeconds(1709208000)},
        {"2026-12-17T18:28:56.250Z", true, base + std::chrono::milliseconds(250)},
        {"2026-12-17T18:28:56.250Z", false, std::nullopt},  // fraction refused by default
        {"2026-12-17T18:28:56.Z", true, std::nullopt},
        {"2026-02-30T00:00:00Z", false, std::nullopt},  // no such day
        {"2025-02-29T00:00:00Z", false, std::nullopt},  // not a leap year
        {"2026-13-01T00:00:00Z", false, std::nullopt},
        {"2026-12-17T24:00:00Z", false, std::nullopt},
        {"2026-12-17T18:60:00Z", false, std::nullopt},
        {"2026-12-17T18:28:56", false, std::nullopt},  // no zone
        {"2026-12-17 18:28:56Z", false, std::nullopt},
        {"2026-12-17T18:28:56+0200", false, std::nullopt},
        {"2026-12-17T18:28:56Zjunk", false, std::nullopt},
        {"26-12-17T18:28:56Z", false, std::nullopt},
        {"", false, std::nullopt},
        {"4052-12-17T10:00:00Z", false, std::nullopt},  // past what the clock can count
        {"1500-01-01T00:00:00Z", false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(json::fromIso8601(c.text, c.allowFraction), c.expected) << c.text;
}

TEST(JsonDates, Iso8601RoundTrip) {
    for (int64_t seconds : {0LL, 978307200LL, 1797532136LL, 4102444799LL, -86400LL}) {
        const auto time = unixSeconds(seconds);
        EXPECT_EQ(json::fromIso8601(json::toIso8601(time)), time) << seconds;
    }
}

TEST(Uuid, UpperCaseVersionFourAndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string uuid = makeUuidString();
        ASSERT_TRUE(isUuidString(uuid)) << uuid;
        EXPECT_EQ(uuid[14], '4');
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
        for (char c : uuid) EXPECT_FALSE(c >= 'a' && c <= 'z') << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, Recognition) {
    EXPECT_TRUE(isUuidString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_TRUE(isUuidString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_FALSE(isUuidString("E621E1F8C36C495A93FC0C247A3E6E5F"));
    EXPECT_FALSE(isUuidString("E621E1F8-C36C-495A-93FC-0C247A3E6E5"));
    EXPECT_FALSE(isUuidString("G621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_FALSE(isUuidString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F "));
    EXPECT_FALSE(isUuidString("../../etc/passwd-0000-0000-000000000"));
}
