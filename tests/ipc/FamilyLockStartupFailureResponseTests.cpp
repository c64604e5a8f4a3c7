#include "IPC/FamilyLockStartupFailureResponse.h"
#include "Utilities/Storage/FamilyProcessLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace doziv::test {
namespace {

using Code = FamilyProcessLockFailureCode;

TEST(FamilyProcessLockResponseTest, StartupFailureResponses) {
    struct Case {
        std::exception_ptr error;
        std::string reason;
    };
    auto make = [](auto error) { return std::make_exception_ptr(error); };
    const std::vector<Case> cases = {
        {make(FamilyProcessLock::Failure(Code::alreadyOwned)), "app_family_busy"},
        {make(FamilyProcessLock::Failure(Code::unavailable, EACCES)), "app_family_storage_unavailable"},
        {make(FamilyProcessLock::Failure(Code::invalidLockFile)), "app_family_storage_unavailable"},
        {make(std::runtime_error("other")), "app_family_storage_unavailable"},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            auto response = familyLockStartupFailureResponse(error);
            EXPECT_EQ(response.protocolVersion, "1.2.0");
            EXPECT_FALSE(response.success);
            EXPECT_EQ(response.action, "init");
            ASSERT_TRUE(response.data);
            EXPECT_EQ(response.data->at("reason"), AnyCodable(c.reason));
            EXPECT_FALSE(response.requestId || response.errorCode || response.errorDomain ||
                         response.errorRecoverable);
        }
    }
    auto busy = familyLockStartupFailureResponse(FamilyProcessLock::Failure(Code::alreadyOwned));
    EXPECT_EQ(
        busy.encoded(),
        R"({"protocolVersion":"1.2.0","success":false,"action":"init","data":{"reason":"app_family_busy"},)"
        R"("error":"Another Doziv app or recorder command is running. Finish and quit it before starting this command."})");
    EXPECT_EQ(IPCResponse::fromJson(busy.toJson()), busy);
}

}  // namespace
}  // namespace doziv::test
