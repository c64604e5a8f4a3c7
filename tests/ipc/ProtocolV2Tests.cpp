// The version-2 records: structured errors, the command with its protocol version first, and the
// response whose failure is an error object. JSON both ways.
#include "IPC/IPCCommandV2.h"
#include "IPC/IPCError.h"
#include "IPC/IPCResponseV2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace doziv;

namespace {

// A fixed timestamp (seconds since 2001) so that written texts can be compared whole.
constexpr double kStamp = 700000000.5;

TEST(IPCErrorV2, TakesMessageAndFlagFromTheCodeUnlessGiven) {
    auto low = IPCError(ErrorCode::diskSpaceLow);
    EXPECT_EQ(low.code(), ErrorCode::diskSpaceLow);
    EXPECT_EQ(low.message(), "Disk space is low");
    EXPECT_TRUE(low.recoverable());
    EXPECT_FALSE(low.details());
    EXPECT_EQ(low.localizedDescription(), "Disk space is low");
    EXPECT_EQ(low.errorCode(), 5001);

    auto lost = IPCError(ErrorCode::frameDropped, "Lost", "frame 12");
    EXPECT_TRUE(lost.recoverable());
    EXPECT_EQ(lost.localizedDescription(), "Lost: frame 12");
    EXPECT_EQ(lost.description(), "Lost: frame 12");
    EXPECT_FALSE(IPCError(ErrorCode::frameDropped, "Lost", "frame 12", false).recoverable());
    EXPECT_TRUE(IPCError(ErrorCode::displayNotFound, "Gone", std::nullopt, true).recoverable());
}

TEST(IPCErrorV2, IsThrownAndCaughtAsTheLibrarysError) {
    try {
        throw IPCError(ErrorCode::cameraNotFound, "front");
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "Camera not found: front");
        EXPECT_STREQ(error.what(), "Camera not found: front");
        auto* ipc = dynamic_cast<const IPCError*>(&error);
        ASSERT_NE(ipc, nullptr);
        EXPECT_EQ(ipc->errorCode(), 4002);
    }
}

TEST(IPCErrorV2, TimestampIsWhenMade) {
    auto before = std::chrono::system_clock::now();
    auto error = IPCError(ErrorCode::unknownError);
    EXPECT_GE(error.timestamp(), before);
    EXPECT_LE(error.timestamp(), std::chrono::system_clock::now());
}

TEST(IPCErrorV2, ReadsAndWritesItsFieldsWithTheCodeAsANumber) {
    struct Case {
        const char* text;
        const char* written;  // nullptr: reading fails
    };
    const Case cases[] = {
        {R"({"code":5001,"message":"Disk space is low","recoverable":true,"timestamp":700000000.5})",
         R"({"code":5001,"message":"Disk space is low","recoverable":true,"timestamp":700000000.5})"},
        {R"({"code":6001,"message":"Lost","details":"frame 12","recoverable":false,"timestamp":700000000.5,"x":[1]})",
         R"({"code":6001,"details":"frame 12","message":"Lost","recoverable":false,"timestamp":700000000.5})"},
        {R"({"code":6001,"message":"Lost","details":null,"recoverable":false,"timestamp":7})",
         R"({"code":6001,"message":"Lost","recoverable":false,"timestamp":7.0})"},
        // A code outside the catalogue, and every way of missing or mistyping a required key.
        {R"({"code":1234,"message":"m","recoverable":true,"timestamp":1})", nullptr},
        {R"({"code":"5001","message":"m","recoverable":true,"timestamp":1})", nullptr},
        {R"({"code":5001.5,"message":"m","recoverable":true,"timestamp":1})", nullptr},
        {R"({"message":"m","recoverable":true,"timestamp":1})", nullptr},
        {R"({"code":5001,"recoverable":true,"timestamp":1})", nullptr},
        {R"({"code":5001,"message":null,"recoverable":true,"timestamp":1})", nullptr},
        {R"({"code":5001,"message":"m","recoverable":1,"timestamp":1})", nullptr},
        {R"({"code":5001,"message":"m","recoverable":true})", nullptr},
        {R"({"code":5001,"message":"m","recoverable":true,"timestamp":"2024-01-01T00:00:00Z"})", nullptr},
        {R"({"code":5001,"message":"m","details":3,"recoverable":true,"timestamp":1})", nullptr},
        {R"([5001])", nullptr},
    };
    for (const auto& c : cases) {
        if (!c.written) {
            EXPECT_THROW(IPCError::fromJson(Json::parse(c.text)), JsonError) << c.text;
            continue;
        }
        auto error = IPCError::fromJson(Json::parse(c.text));
        EXPECT_EQ(json::dump(error.toJson()), c.written) << c.text;
        // Read back what was written: the same record.
        EXPECT_EQ(json::dump(IPCError::fromJson(error.toJson()).toJson()), c.written) << c.text;
    }
    auto read = IPCError::fromJson(Json::parse(cases[1].text));
    EXPECT_EQ(read.code(), ErrorCode::frameDropped);
    EXPECT_EQ(read.message(), "Lost");
    EXPECT_EQ(read.details(), "frame 12");
    EXPECT_FALSE(read.recoverable());
    EXPECT_EQ(read.timestamp(), json::fromReferenceSeconds(kStamp));
}

TEST(IPCCommandV2, MakingFillsInTheCurrentVersionButReadingDoesNot) {
    auto made = IPCCommandV2::make("getDisplays");
    EXPECT_EQ(made.protocolVersion, "1.2.0");
    EXPECT_FALSE(made.requestId || made.params || made.timeout);
    EXPECT_EQ(json::dump(made.toJson()), R"({"action":"getDisplays","protocolVersion":"1.2.0"})");
    EXPECT_EQ(IPCCommandV2::make("a", "2.0.0").protocolVersion, "2.0.0");

    auto read = IPCCommandV2::fromJson(Json::parse(R"({"action":"getDisplays"})"));
    EXPECT_EQ(read.action, "getDisplays");
    EXPECT_FALSE(read.protocolVersion);
    EXPECT_EQ(json::dump(read.toJson()), R"({"action":"getDisplays"})");
}

TEST(IPCCommandV2, RoundTripsEveryFieldAndRefusesWrongTypes) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {R"({"protocolVersion":"1.1.0","action":"startRecording","requestId":"r","params":{"w":1280,"a":[true,null,"x",0.5]},"timeout":2.5})",
         R"({"action":"startRecording","params":{"a":[true,null,"x",0.5],"w":1280},"protocolVersion":"1.1.0","requestId":"r","timeout":2.5})"},
        {R"({"action":"s","params":{},"requestId":null,"timeout":null,"unknown":1})",
         R"({"action":"s","params":{}})"},
        {R"({})", nullptr},
        {R"({"action":7})", nullptr},
        {R"({"action":"s","protocolVersion":1})", nullptr},
        {R"({"action":"s","params":[1]})", nullptr},
        {R"({"action":"s","timeout":"1"})", nullptr},
    };
    for (const auto& c : cases) {
        if (!c.written) {
            EXPECT_THROW(IPCCommandV2::fromJson(Json::parse(c.text)), JsonError) << c.text;
            continue;
        }
        auto command = IPCCommandV2::fromJson(Json::parse(c.text));
        EXPECT_EQ(json::dump(command.toJson()), c.written) << c.text;
        EXPECT_EQ(json::dump(IPCCommandV2::fromJson(command.toJson()).toJson()), c.written) << c.text;
    }
}

TEST(IPCCommandV2, RefusesToWriteANonFiniteNumber) {
    AnyCodableMap params{{"x", std::numeric_limits<double>::infinity()}};
    EXPECT_THROW(IPCCommandV2::make("a", std::nullopt, std::nullopt, params).toJson(), JsonError);
    EXPECT_THROW(IPCCommandV2::make("a", std::nullopt, std::nullopt, std::nullopt, NAN).toJson(), JsonError);
}

TEST(IPCResponseV2, FailureWithACodeWritesTheStructuredError) {
    auto before = std::chrono::system_clock::now();
    auto response =
        IPCResponseV2::failure("getDisplays", std::nullopt, ErrorCode::displayNotFound, "main screen");
    EXPECT_GE(response.timestamp, before);
    auto object = response.toJson();
    EXPECT_EQ(object["protocolVersion"], "1.2.0");
    EXPECT_EQ(object["success"], false);
    EXPECT_EQ(object["action"], "getDisplays");
    EXPECT_FALSE(object.contains("requestId"));
    EXPECT_FALSE(object.contains("data"));
    ASSERT_TRUE(object["timestamp"].is_number());
    EXPECT_EQ(
        json::dump(object["error"]),
        R"({"code":4001,"details":"main screen","domain":"device","message":"Display not found","recoverable":false})");
}

TEST(IPCResponseV2, KeepsTheErrorsOwnMessageAndFlagButNotItsTimestamp) {
    auto error = IPCError(ErrorCode::frameDropped, "Lost", "frame 12", false);
    auto response = IPCResponseV2::failure("startRecording", "r9", error);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(*response.error, (IPCResponseV2::IPCErrorResponse{6001, "capture", "Lost", "frame 12", false}));
    EXPECT_EQ(response.requestId, "r9");
    EXPECT_FALSE(response.success);
    EXPECT_FALSE(response.data);
    EXPECT_FALSE(response.toJson()["error"].contains("timestamp"));
}

TEST(IPCResponseV2, SuccessWritesNoErrorAndTheGeneralFormStoresWhatItIsGiven) {
    auto ok = IPCResponseV2::makeSuccess("getStatus", "s1", AnyCodableMap{{"isRecording", false}});
    auto object = ok.toJson();
    EXPECT_EQ(object["success"], true);
    EXPECT_EQ(object["requestId"], "s1");
    EXPECT_EQ(json::dump(object["data"]), R"({"isRecording":false})");
    EXPECT_FALSE(object.contains("error"));
    EXPECT_FALSE(IPCResponseV2::makeSuccess("x").toJson().contains("data"));

    // No consistency check: a "success" with an error and data keeps both.
    IPCResponseV2 odd(true, "x", std::nullopt, AnyCodableMap{{"k", 1}}, IPCError(ErrorCode::internalError));
    EXPECT_TRUE(odd.success);
    EXPECT_TRUE(odd.data);
    ASSERT_TRUE(odd.error);
    EXPECT_EQ(odd.error->code, 1001);
    EXPECT_EQ(odd.protocolVersion, "1.2.0");
}

TEST(IPCResponseV2, ReadsAndWritesEveryKeyAndRefusesMissingOrMistypedOnes) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {R"({"protocolVersion":"1.2.0","success":false,"action":"a","requestId":"r","error":{"code":1234,"domain":"elsewhere","message":"m","recoverable":true,"extra":0},"timestamp":700000000.5})",
         R"({"action":"a","error":{"code":1234,"domain":"elsewhere","message":"m","recoverable":true},"protocolVersion":"1.2.0","requestId":"r","success":false,"timestamp":700000000.5})"},
        {R"({"protocolVersion":"0.9.0","success":true,"action":"a","data":{"n":[1,2.5,{"z":null}]},"error":null,"requestId":null,"timestamp":1,"more":"x"})",
         R"({"action":"a","data":{"n":[1,2.5,{"z":null}]},"protocolVersion":"0.9.0","success":true,"timestamp":1.0})"},
        {R"({"success":true,"action":"a","timestamp":1})", nullptr},
        {R"({"protocolVersion":"1.2.0","action":"a","timestamp":1})", nullptr},
        {R"({"protocolVersion":"1.2.0","success":"yes","action":"a","timestamp":1})", nullptr},
        {R"({"protocolVersion":"1.2.0","success":true,"timestamp":1})", nullptr},
        {R"({"protocolVersion":"1.2.0","success":true,"action":"a"})", nullptr},
        {R"({"protocolVersion":"1.2.0","success":true,"action":"a","timestamp":1,"data":[1]})", nullptr},
        {R"({"protocolVersion":"1.2.0","success":true,"action":"a","timestamp":1,"error":"bad"})", nullptr},
        {R"({"protocolVersion":"1.2.0","success":true,"action":"a","timestamp":1,"error":{"code":1,"domain":"d","message":"m"}})",
         nullptr},
        {R"({"protocolVersion":"1.2.0","success":true,"action":"a","timestamp":1,"error":{"code":1.5,"domain":"d","message":"m","recoverable":true}})",
         nullptr},
    };
    for (const auto& c : cases) {
        if (!c.written) {
            EXPECT_THROW(IPCResponseV2::fromJson(Json::parse(c.text)), JsonError) << c.text;
            continue;
        }
        auto response = IPCResponseV2::fromJson(Json::parse(c.text));
        EXPECT_EQ(json::dump(response.toJson()), c.written) << c.text;
        EXPECT_EQ(json::dump(IPCResponseV2::fromJson(response.toJson()).toJson()), c.written) << c.text;
    }
}

TEST(IPCResponseV2, RefusesToWriteNonFiniteData) {
    auto response = IPCResponseV2::makeSuccess("a", std::nullopt, AnyCodableMap{{"x", NAN}});
    EXPECT_THROW(response.toJson(), JsonError);
}

}  // namespace
