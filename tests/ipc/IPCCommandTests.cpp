#include "IPC/IPCCommand.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {

IPCCommand read(const char* text) {
    return IPCCommand::fromJson(Json::parse(text));
}

TEST(IPCCommand, ReadsAnActionOnlyCommandWithEverythingElseAbsent) {
    for (const char* text : {R"({"action":"status"})", R"({"action":"status","timeout":null,"params":null})",
                             R"({"action":"status","extra":[1,2],"other":{}})"}) {
        auto command = read(text);
        EXPECT_EQ(command.action, "status") << text;
        EXPECT_FALSE(command.protocolVersion || command.requestId || command.params || command.timeout)
            << text;
    }
}

TEST(IPCCommand, RefusesTheWholeCommandOnAMissingOrMistypedKey) {
    for (const char* text : {R"({})", R"({"action":null})", R"({"action":5})", R"([])", R"("status")",
                             R"({"action":"a","requestId":7})", R"({"action":"a","timeout":"5"})",
                             R"({"action":"a","params":[]})", R"({"action":"a","protocolVersion":1.2})"}) {
        EXPECT_THROW(read(text), JsonError) << text;
    }
}

TEST(IPCCommand, ReadsEveryFieldAndWritesBackOnlyWhatIsPresent) {
    auto command = read(R"({"action":"startRecording","protocolVersion":"1.2.0","requestId":"r1",)"
                        R"("params":{"outputPath":"/v/a.mp4","width":1280},"timeout":2.5})");
    EXPECT_EQ(command.requestId, "r1");
    EXPECT_EQ(command.protocolVersion, "1.2.0");
    EXPECT_EQ(command.timeout, 2.5);
    ASSERT_TRUE(command.params);
    EXPECT_EQ(*command.params->at("width").get<int64_t>(), 1280);
    EXPECT_EQ(json::dump(command.toJson()),
              R"({"action":"startRecording","params":{"outputPath":"/v/a.mp4","width":1280},)"
              R"("protocolVersion":"1.2.0","requestId":"r1","timeout":2.5})");

    auto empty = read(R"({"action":"a","params":{}})");
    ASSERT_TRUE(empty.params);  // present, though empty
    EXPECT_TRUE(empty.params->empty());
    IPCCommand bare;
    bare.action = "a";
    EXPECT_EQ(json::dump(bare.toJson()), R"({"action":"a"})");
}

TEST(AnyCodable, ReadsEachJsonKindAndWritesItBack) {
    struct Case {
        const char* json;
        size_t kind;  // index into AnyCodable::Value
    };
    const std::vector<Case> cases = {
        {"5", 1},
        {"-9223372036854775808", 1},
        {"5.5", 2},
        {"18446744073709551615", 2},
        {"true", 3},
        {"false", 3},
        {R"("123")", 4},
        {"null", 0},
        {R"([1,"a",null])", 5},
        {R"({"k":{"n":[true]}})", 6},
        {"[]", 5},
        {"{}", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto value = AnyCodable::fromJson(Json::parse(c.json));
        EXPECT_EQ(value.value().index(), c.kind);
        EXPECT_EQ(value.toJson(), Json::parse(c.json));
    }
    auto list = AnyCodable::fromJson(Json::parse(R"([1,"a",null])"));
    const auto& elements = *list.get<AnyCodable::List>();
    EXPECT_EQ(*elements[0].get<int64_t>(), 1);
    EXPECT_EQ(*elements[1].get<std::string>(), "a");
    EXPECT_TRUE(elements[2].isNull());
}

TEST(AnyCodable, NoConversionBetweenKinds) {
    EXPECT_EQ(AnyCodable::fromJson(Json::parse(R"("42")")).get<int64_t>(), nullptr);
    EXPECT_EQ(AnyCodable::fromJson(Json::parse("1")).get<bool>(), nullptr);
    EXPECT_EQ(AnyCodable::fromJson(Json::parse("true")).get<int64_t>(), nullptr);
    EXPECT_EQ(AnyCodable::fromJson(Json::parse("1280.5")).get<int64_t>(), nullptr);
}

TEST(AnyCodable, BuiltValuesWriteAsTheirKind) {
    EXPECT_EQ(AnyCodable("text").toJson(), Json("text"));  // a C string is no Boolean
    EXPECT_EQ(AnyCodable(int32_t{7}).toJson(), Json(7));   // narrower integers keep their value
    EXPECT_EQ(AnyCodable(uint32_t{4294967295u}).toJson(), Json(4294967295));
    EXPECT_EQ(AnyCodable(std::vector<std::string>{"a", "b"}).toJson(), Json::parse(R"(["a","b"])"));
    EXPECT_EQ(AnyCodable(nullptr).toJson(), Json(nullptr));
}

TEST(AnyCodable, NonFiniteNumbersCannotBeWritten) {
    EXPECT_THROW(AnyCodable(std::nan("")).toJson(), JsonError);
    AnyCodableMap map{{"inner", AnyCodable(AnyCodable::List{AnyCodable(INFINITY)})}};
    EXPECT_THROW(anyCodableMapToJson(map), JsonError);
}

}  // namespace
